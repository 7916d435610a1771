// When one reminder time may be delivered: past occurrences of a repeating series stay silent,
// a reminder missed earlier today is still delivered but one from an earlier day is stale, and an
// extra reminder of a repeating to-do never runs into the next occurrence.
//
// The reminder timer evaluates these rules for every reminder of an account on each wake-up, so the
// exported functions share internal forms that take the moment's day boundaries computed once.

import { dayKey, toLocalTimestamp } from '../days'
import { nextRepeatDate } from '../repeat/next-date'
import { occurrenceDay } from '../repeat/series'
import { shiftReminderToDay } from '../repeat/step-copies'
import { hasCycle, nextCycleSlot } from './cycle'
import { deferInWindow, quietWindow, type QuietWindow } from './quiet-hours'
import { parseTime, reminderDayKey, repeatsBySchedule, startOfLocalDay } from './time'
import type { QuietHours, ReminderOwner, ReminderRecord } from './types'

/** One moment as the reminder rules see it: the instant, its day and that day's boundaries. */
export interface ReminderMoment {
  /** Milliseconds. */
  at: number
  day: string
  previousDay: string
  dayStart: number
  previousDayStart: number
  quiet: QuietWindow | null
}

export function reminderMoment(at: number, quiet: QuietHours | null | undefined): ReminderMoment {
  const dayStart = startOfLocalDay(at)
  const date = new Date(dayStart)
  const previousDayStart = new Date(date.getFullYear(), date.getMonth(), date.getDate() - 1).getTime()
  const day = dayKey(at)
  return { at, day, previousDay: dayKey(previousDayStart), dayStart, previousDayStart, quiet: quietWindow(quiet) }
}

/** The day a to-do's reminder belongs to: that of `remindAt`, else of `dueDate`. */
export function reminderDay(owner: ReminderOwner | null | undefined): string {
  if (!owner) return ''
  return reminderDayKey(owner.remindAt) || reminderDayKey(owner.dueDate)
}

function endDay(owner: ReminderOwner): string {
  return reminderDayKey(owner.dueEndDate) || reminderDayKey(owner.dueDate)
}

/** The later of the to-do's reminder day and its end day. */
export function occurrenceLastDay(todo: ReminderOwner | null | undefined): string {
  if (!todo) return ''
  const reminder = reminderDay(todo)
  const end = endDay(todo)
  return reminder > end ? reminder : end
}

export function isCurrentOn(owner: ReminderOwner | null | undefined, today: string): boolean {
  if (!owner || !repeatsBySchedule(owner)) return true
  return reminderDay(owner) >= today || endDay(owner) >= today
}

/** Whether the owner is not a past occurrence of a repeating series (now in milliseconds). */
export function isCurrentOccurrence(owner: ReminderOwner | null | undefined, now: number): boolean {
  return isCurrentOn(owner, dayKey(now))
}

/** `isReminderLive` for a parsed time. */
export function isLiveAt(at: number, since: ReminderMoment, owner?: ReminderOwner | null): boolean {
  // Deferring only moves a time later, so a time from today on needs no deferring.
  if (at > since.at || at >= since.dayStart) return true
  if (deferInWindow(at, since.quiet) >= since.dayStart) return true
  // A reminder set for the evening before a repeating occurrence that is due today.
  return (
    !!owner &&
    repeatsBySchedule(owner) &&
    at >= since.previousDayStart &&
    at < since.dayStart &&
    reminderDayKey(owner.dueDate) === since.day
  )
}

/** Whether a reminder at that time may still be delivered (since in milliseconds). */
export function isReminderLive(
  time: unknown,
  since: number,
  quiet: QuietHours | null | undefined,
  owner?: ReminderOwner | null,
): boolean {
  const at = parseTime(time)
  return at !== null && isLiveAt(at, reminderMoment(since, quiet), owner)
}

/** The owner's reminder moved onto its next occurrence day, in milliseconds; null without one. */
function nextOccurrenceLimit(owner: ReminderOwner): number | null {
  const dueDay = dayKey(owner.dueDate)
  const day = occurrenceDay(owner)
  if (!dueDay || !day) return null
  const next = nextRepeatDate(owner.repeatRule ?? null, day)
  if (!next) return null
  const moved = shiftReminderToDay(owner.remindAt || owner.dueDate, dueDay, dayKey(next))
  return parseTime(moved)
}

export interface DueTime {
  text: string
  /** Milliseconds. */
  at: number
}

/** `advancedReminderDueTime` at a prepared moment, with the instant of the answer. */
export function dueTimeAt(
  reminder: ReminderRecord | null | undefined,
  now: ReminderMoment,
  owner?: ReminderOwner | null,
): DueTime | null {
  if (!reminder || reminder.status !== 'scheduled') return null
  let limit = Number.POSITIVE_INFINITY
  if (reminder.calendarRule != null && owner && repeatsBySchedule(owner) && owner.dueDate) {
    const next = nextOccurrenceLimit(owner)
    if (next !== null) limit = next
  }
  if (now.at >= limit) return null
  const at = parseTime(reminder.remindAt)
  if (at === null) return null
  const beforeLimit = limit === Number.POSITIVE_INFINITY || deferInWindow(at, now.quiet) < limit
  if (beforeLimit && isLiveAt(at, now, owner)) return { text: reminder.remindAt as string, at }
  if (!beforeLimit || !hasCycle(reminder)) return null
  const slot = nextCycleSlot(reminder, at, now.dayStart)
  if (!slot) return null
  const remaining = typeof reminder.repeatRemaining === 'number' ? reminder.repeatRemaining : 0
  if (reminder.repeatUntilDone !== true && slot.slots > remaining) return null
  if (limit !== Number.POSITIVE_INFINITY && deferInWindow(slot.nextAt, now.quiet) >= limit) return null
  return { text: toLocalTimestamp(slot.nextAt), at: slot.nextAt }
}

/**
 * The time the reminder is due for at `now` (a local timestamp), or null: its own time while that
 * is live, else its next cyclic repetition from today on.
 */
export function advancedReminderDueTime(
  reminder: ReminderRecord | null | undefined,
  now: number,
  quiet: QuietHours | null | undefined,
  owner?: ReminderOwner | null,
): string | null {
  return dueTimeAt(reminder, reminderMoment(now, quiet), owner)?.text ?? null
}

