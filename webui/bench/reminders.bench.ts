// The reminder timer runs the queue and the next delay over every to-do each time it wakes, so
// both must stay well under a frame for a large account: 10,000 to-dos, a third of them repeating,
// with steps, extra reminders (some cyclic) and a timeline note.
import { bench, describe } from 'vitest'
import { nextReminderDelay, reminderQueue } from '../src/model/reminders'
import { buildAccount, NOW, QUIET, timelineNotes } from './reminder-account'

const { todos, reminders } = buildAccount()
const notes = timelineNotes()

describe('reminders over 10,000 to-dos', () => {
  bench('reminderQueue', () => {
    reminderQueue(todos, reminders, NOW, QUIET, notes)
  })
  bench('nextReminderDelay', () => {
    nextReminderDelay(todos, NOW, reminders, QUIET, notes)
  })
})
