// One reminder check of the main window over a loaded account of 10,000 to-dos: the day keeper,
// the repeat occurrences, the queue and the next timer, as the loop runs them whenever it wakes, the
// window gains focus or the page becomes visible. Goal: under 10 ms. The fingerprint the loop
// watches is rebuilt after every change of a to-do, so it is measured too.
import { ref, toRaw } from 'vue'
import { bench, describe } from 'vitest'
import { createToasts } from '../src/panel/toasts'
import { reminderFingerprint } from '../src/panel/reminders/fingerprint'
import { useReminders } from '../src/panel/reminders/use-reminders'
import { loadedStore } from './loaded-store'
import { TIMELINE_PREFIX } from '../src/model/note-text'
import { nextReminderDelay, reminderCheck, reminderQueue } from '../src/model/reminders'
import { buildAccount, timelineNotes } from './reminder-account'

// The loop reads the real clock, so the account is laid out around it; what is due already is
// marked delivered, as a running program leaves it, so the checks measured find nothing new.
const now = Date.now()
const { todos, reminders } = buildAccount(now)
const notes = timelineNotes(now).map((note) => {
  const { version, entries } = JSON.parse(note.content.slice(TIMELINE_PREFIX.length)) as { version: number; entries: { remindAt: string }[] }
  const delivered = entries.map((entry) => ({ ...entry, reminderFired: new Date(entry.remindAt).getTime() <= now }))
  return { ...note, content: TIMELINE_PREFIX + JSON.stringify({ version, entries: delivered }) }
})
for (const due of reminderQueue(todos, reminders, now, { enabled: false }, notes)) {
  const source = due.reminderId
    ? [...(due.step?.advancedReminders ?? []), ...reminders].find((reminder) => reminder.id === due.reminderId)
    : null
  if (source) source.status = 'fired'
  else (due.step ?? due.todo!).reminderFired = true
}
const app = await loadedStore(
  {
    todos: todos.map((todo, n) => ({ title: `待办 ${n}`, createdAt: '2025-03-01T08:00:00.000', sortOrder: n, categoryId: 'list', ...todo })),
    advancedReminders: reminders,
    categories: [{ id: 'list', title: '待办', kind: 1, sortOrder: 0 }, ...notes.map((note) => ({ ...note, sortOrder: 1 }))],
    settings: { layoutPresetVersion: 1, quietHoursEnabled: true },
  },
  () => {},
  { reminder_desktop_ready: true },
)

const wiring = useReminders({
  active: () => true,
  collapsed: ref(false),
  toasts: createToasts(() => true),
  overdueReviewOpen: ref(false),
  runDayKeeper: () => {},
  expandPanel: async () => {},
  confirmSaved: async () => true,
})
// The check the wiring starts with runs first; the benchmark measures the ones after it.
await new Promise((resolve) => setTimeout(resolve, 100))

describe('a reminder check over 10,000 to-dos', () => {
  bench('checkReminders, nothing due', async () => {
    await wiring.loop.checkReminders()
  })
  bench('the due reminders and the next delay, two walks', () => {
    const { todos, advancedReminders, categories } = toRaw(app.snapshot)
    const checkedAt = Date.now()
    reminderQueue(todos, advancedReminders, checkedAt, null, categories)
    nextReminderDelay(todos, checkedAt, advancedReminders, null, categories)
  })
  bench('the due reminders and the next delivery, one walk', () => {
    const { todos, advancedReminders, categories } = toRaw(app.snapshot)
    reminderCheck(todos, advancedReminders, Date.now(), null, categories)
  })
  bench('reminder fingerprint', () => {
    const snapshot = toRaw(app.snapshot)
    reminderFingerprint(snapshot.todos, snapshot.advancedReminders, snapshot.categories)
  })
})
