// Reminders that fall due together are fired with the reminder messages merged once; what they
// leave behind (messages, fired flags, advanced reminders) is what firing them one by one leaves.

import { afterEach, describe, expect, it } from 'vitest'
import { toRaw } from 'vue'
import { reminderQueue } from '../../../src/model/reminders'
import { fireReminders, type FiringStore } from '../../../src/panel/reminders/fire-reminders'
import { readyPanel, resetPanel, todo, TODAY } from '../panel-fixture'

const at = (hour: number, minute = 0) => `${TODAY}T${String(hour).padStart(2, '0')}:${String(minute).padStart(2, '0')}:00`
const NOW = new Date(2025, 2, 10, 12, 0).getTime()

/** Due together at noon: a to-do's own reminder, a sub-task's, an extra one that repeats, and one delivered before. */
const account = () => ({
  todos: [
    todo('a', { title: '开会', remindAt: at(11, 30) }),
    todo('b', { title: '搬家', steps: [{ id: 's1', title: '打包', remindAt: at(11, 45), sortOrder: 1 }] }),
    todo('c', { title: '吃药', remindAt: at(13) }),
    todo('d', { title: '复盘', remindAt: at(11, 50) }),
  ],
  settings: {
    reminderMessages: [
      { id: `d|base|${new Date(2025, 2, 10, 11, 50).getTime()}`, todoId: 'd', scheduledAt: at(11, 50), firedAt: at(11, 50), kind: 'base', status: 'pending' },
    ],
  },
})
const extra = {
  id: 'r1', todoId: 'c', kind: 'advance', status: 'scheduled', label: '', remindAt: at(11, 40),
  createdAt: at(8), updatedAt: at(8), repeatIntervalMinutes: 30, repeatRemaining: 2, repeatUntilDone: false, cycleMode: null,
}

async function firedAccount(batched: boolean) {
  const fixture = await readyPanel(account())
  const app = fixture.app
  app.mutate('structural', (snapshot) => void snapshot.advancedReminders.push(structuredClone(extra) as never))
  const raw = toRaw(app.snapshot)
  const due = reminderQueue(raw.todos, raw.advancedReminders, NOW, null, raw.categories)
  const store: FiringStore = batched ? app : Object.assign(Object.create(app), { batchReminderMessages: <T>(run: () => T) => run() })
  const fired = fireReminders(store, due, NOW)
  const result = {
    fired: fired.map((item) => item.messageId),
    messages: [...app.pendingReminderMessages].map(({ id, kind, status, firedAt }) => ({ id, kind, status, firedAt })).sort((x, y) => x.id.localeCompare(y.id)),
    flags: app.snapshot.todos.map((t) => [t.reminderFired ?? false, t.steps.map((s) => s.reminderFired ?? false)]),
    reminders: app.snapshot.advancedReminders.map(({ todoId, status, remindAt }) => ({ todoId, status, remindAt })),
  }
  resetPanel()
  return result
}

afterEach(() => resetPanel())

describe('reminders fired together', () => {
  it('leave what firing them one by one leaves', async () => {
    const alone = await firedAccount(false)
    const together = await firedAccount(true)
    expect(together).toEqual(alone)
    expect(together.fired).toHaveLength(3)
    expect(together.messages.map((message) => message.kind).sort()).toEqual(['advance', 'base', 'base', 'step'])
  })
})
