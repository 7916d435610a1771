// Cyclic (follow-up) reminders: the allowed intervals, the step from one repetition to the next and
// the next repetition slot at or after a moment. "calendar" cycles move by whole calendar days at the
// same clock time (so they keep their clock across daylight-saving changes); other modes by minutes.

import { nextReminderCalendarTime } from './calendar-rule'
import { parseTime } from './time'
import type { ReminderRecord } from './types'

const MINUTE_MS = 60_000
const DAY_MINUTES = 1440

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value))
}

/**
 * The interval a mode allows, in minutes: "interval" 5..1440 whole minutes, "calendar" whole days
 * 1..365 (stored as days × 1440), anything else 5..10080 whole minutes. Null without a number.
 */
export function normalizeCycleInterval(minutes: unknown, mode: unknown): number | null {
  let value: number
  if (typeof minutes === 'number') value = minutes
  else if (typeof minutes === 'string' && minutes.trim() !== '') value = Number(minutes)
  else return null
  if (!Number.isFinite(value)) return null
  if (mode === 'calendar') return clamp(Math.round(value / DAY_MINUTES), 1, 365) * DAY_MINUTES
  if (mode === 'interval') return clamp(Math.trunc(value), 5, DAY_MINUTES)
  return clamp(Math.trunc(value), 5, 10_080)
}

/** Whole days of a "calendar" interval (at least one). */
function intervalDays(interval: number): number {
  return Math.max(1, Math.round(interval / DAY_MINUTES))
}

/** The time `count` cycle steps after `time`. */
export function cycleStep(time: number, interval: number, mode: unknown, count = 1): number {
  if (mode === 'calendar') {
    const date = new Date(time)
    return new Date(
      date.getFullYear(),
      date.getMonth(),
      date.getDate() + count * intervalDays(interval),
      date.getHours(),
      date.getMinutes(),
      date.getSeconds(),
      date.getMilliseconds(),
    ).getTime()
  }
  return time + count * interval * MINUTE_MS
}

export function hasCycle(reminder: ReminderRecord): reminder is ReminderRecord & { repeatIntervalMinutes: number } {
  const interval = reminder.repeatIntervalMinutes
  return (
    typeof reminder.cycleMode === 'string' &&
    reminder.cycleMode !== '' &&
    typeof interval === 'number' &&
    Number.isFinite(interval) &&
    interval > 0
  )
}

export interface CycleSlot {
  /** Milliseconds. */
  nextAt: number
  /** Repetitions after the base: the base itself is slot 0. */
  slots: number
}

function calendarDayIndex(ms: number): number {
  const date = new Date(ms)
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000)
}

/** The first repetition of the reminder at or after `from`, counted from `base`; null when none. */
export function nextCycleSlot(reminder: ReminderRecord | null | undefined, base: unknown, from: number): CycleSlot | null {
  if (!reminder || typeof reminder !== 'object' || !Number.isFinite(from)) return null
  const baseAt = parseTime(base)
  if (baseAt === null) return null
  const rule = reminder.calendarRule
  if (rule !== undefined && rule !== null) {
    if (reminder.repeatUntilDone === true) {
      const at = nextReminderCalendarTime(rule, Math.max(baseAt, from))
      return at === null ? null : { nextAt: at, slots: 0 }
    }
    const remaining = typeof reminder.repeatRemaining === 'number' ? reminder.repeatRemaining : 0
    let at: number | null = baseAt
    for (let slot = 0; slot <= remaining && at !== null; slot += 1) {
      if (at >= from) return { nextAt: at, slots: slot }
      at = nextReminderCalendarTime(rule, at + 1)
    }
    return null
  }
  if (!hasCycle(reminder)) return null
  const interval = reminder.repeatIntervalMinutes
  const mode = reminder.cycleMode
  let count =
    mode === 'calendar'
      ? Math.floor((calendarDayIndex(from) - calendarDayIndex(baseAt)) / intervalDays(interval))
      : Math.floor((from - baseAt) / (interval * MINUTE_MS))
  count = Math.max(0, count)
  let at = cycleStep(baseAt, interval, mode, count)
  if (at < from) {
    count += 1
    at = cycleStep(baseAt, interval, mode, count)
  }
  return { nextAt: at, slots: count }
}

/** The first follow-up after the base: the next rule time with a calendar rule, else one step. */
export function firstFollowUpTime(base: unknown, interval: number, mode: unknown, calendarRule?: unknown): Date {
  const baseAt = parseTime(base)
  if (baseAt === null) return new Date(Number.NaN)
  if (calendarRule !== undefined && calendarRule !== null) {
    return new Date(nextReminderCalendarTime(calendarRule, baseAt + 1) ?? Number.NaN)
  }
  if (!Number.isFinite(interval) || interval <= 0) return new Date(Number.NaN)
  return new Date(cycleStep(baseAt, interval, mode))
}
