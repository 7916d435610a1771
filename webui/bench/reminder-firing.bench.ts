// Firing reminders over a loaded account of 10,000 to-dos: recording one reminder message (which
// merges the stored messages with those the records imply), and a check that finds twenty reminders
// due at once, as after waking from sleep. Each round fires reminder times not seen before.
import { bench, describe } from 'vitest'
import { toLocalTimestamp } from '../src/model/days'
import type { DueReminder } from '../src/model/reminders'
import { fireReminders } from '../src/panel/reminders/fire-reminders'
import { loadedStore } from './loaded-store'
import { buildAccount, NOW } from './reminder-account'

const { todos, reminders } = buildAccount(NOW)
const app = await loadedStore({
  todos: todos.map((todo, n) => ({ title: `待办 ${n}`, createdAt: '2025-03-01T08:00:00.000', sortOrder: n, categoryId: 'list', ...todo })),
  advancedReminders: reminders,
  categories: [{ id: 'list', title: '待办', kind: 1, sortOrder: 0 }],
  settings: { layoutPresetVersion: 1 },
})

let round = 0
/** A reminder time no message names yet. */
function freshTime(): string {
  round += 1
  return toLocalTimestamp(NOW - round * 1000)
}

describe('firing reminders over 10,000 to-dos', () => {
  bench('record one reminder message', () => {
    app.recordReminderMessage('t1', freshTime())
  })

  bench('fire twenty due reminders', () => {
    const due: DueReminder[] = Array.from({ length: 20 }, (_, n) => {
      const todo = app.snapshot.todos[n * 7 + 1]!
      return { todo, step: null, reminderId: null, label: '到点提醒', remindAt: freshTime(), timeline: null }
    })
    fireReminders(app, due, NOW)
  })
})
