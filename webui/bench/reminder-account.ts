// An account of 10,000 to-dos for the reminder benchmarks: a third repeating, with steps, extra
// reminders (some cyclic) and a timeline note of 200 entries, around a fixed now.

import { toLocalTimestamp } from '../src/model/days'
import { TIMELINE_PREFIX } from '../src/model/note-text'
import type { ReminderRecord, ReminderTodo } from '../src/model/reminders'

export const TODO_COUNT = 10_000
export const NOW = new Date(2025, 2, 10, 10, 0).getTime()
export const QUIET = { enabled: true, start: '22:00', end: '07:00' }
const HOUR = 3_600_000

function dayStamp(now: number, offsetDays: number): string {
  const date = new Date(now)
  date.setDate(date.getDate() + offsetDays)
  return `${toLocalTimestamp(date).slice(0, 10)}T00:00:00`
}

export function buildAccount(now: number = NOW): { todos: ReminderTodo[]; reminders: ReminderRecord[] } {
  const todos: ReminderTodo[] = []
  const reminders: ReminderRecord[] = []
  for (let i = 0; i < TODO_COUNT; i += 1) {
    const offset = (i % 21) - 10
    const repeating = i % 3 === 0
    const todo: ReminderTodo = {
      id: `t${i}`,
      isDone: i % 7 === 0,
      deletedAt: null,
      dueDate: dayStamp(now, offset),
      dueEndDate: i % 11 === 0 ? dayStamp(now, offset + 2) : null,
      remindAt: toLocalTimestamp(now + (offset * 24 + (i % 13) - 6) * HOUR),
      reminderFired: i % 5 === 0,
      repeatRule: repeating ? (i % 2 === 0 ? 'daily' : 'weekly') : null,
      repeatOccurrenceDate: repeating ? dayStamp(now, offset).slice(0, 10) : null,
      steps:
        i % 10 === 0
          ? [
              { id: `t${i}s0`, isDone: false, remindAt: toLocalTimestamp(now - HOUR), reminderFired: false },
              {
                id: `t${i}s1`,
                isDone: false,
                remindAt: null,
                advancedReminders: [
                  { id: `t${i}s1r`, todoId: `t${i}`, status: 'scheduled', kind: 'custom', remindAt: toLocalTimestamp(now + 2 * HOUR) },
                ],
              },
            ]
          : [],
    }
    todos.push(todo)
    if (i % 5 === 0) {
      const cyclic = i % 10 === 0
      reminders.push({
        id: `r${i}`,
        todoId: todo.id,
        status: 'scheduled',
        kind: cyclic ? 'follow_up' : 'advance',
        label: '',
        remindAt: toLocalTimestamp(now - (i % 48) * HOUR),
        cycleMode: cyclic ? (i % 20 === 0 ? 'calendar' : 'interval') : null,
        repeatIntervalMinutes: cyclic ? (i % 20 === 0 ? 1440 : 30) : null,
        repeatRemaining: 5,
        repeatUntilDone: i % 30 === 0,
        calendarRule: i % 60 === 0 ? { frequency: 'daily', times: ['08:00', '20:00'] } : undefined,
      })
    }
  }
  return { todos, reminders }
}

/** A timeline note of 200 entries, half of them reminding before `now`. */
export function timelineNotes(now: number = NOW) {
  const entries = Array.from({ length: 200 }, (_, i) => ({
  id: `e${i}`,
  text: `entry ${i}`,
  createdAt: toLocalTimestamp(now - i * HOUR),
  remindAt: toLocalTimestamp(now + (i - 100) * HOUR),
}))
  return [{ id: 'n1', kind: 0, title: 'log', content: TIMELINE_PREFIX + JSON.stringify({ version: 1, entries }) }]
}

