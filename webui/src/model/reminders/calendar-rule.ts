// Calendar rules of cyclic reminders: up to six clock times a day, every day, on chosen weekdays, or
// on one day of chosen months (a number or the last day).

import { clockMinutes, isObject } from './time'
import type { ReminderCalendarRule } from './types'

const MAX_TIMES = 6
/** Days scanned for daily and weekly rules: a full week plus the rest of the first day. */
const WEEK_SCAN_DAYS = 8
/** Months scanned for monthly rules: eight years, enough for a rule that only fits February 29. */
const MONTH_SCAN = 97
/** Month lengths of a leap year, for judging whether a month day can occur at all. */
const LEAP_MONTH_DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

function isWholeIn(value: unknown, low: number, high: number): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= low && value <= high
}

/** Rule months, or null when the list is missing or empty (any month). Undefined: not a list. */
function ruleMonths(rule: Record<string, unknown>): number[] | null | undefined {
  const months = rule.months
  if (months === undefined || months === null) return null
  if (!Array.isArray(months)) return undefined
  if (!months.every((month) => isWholeIn(month, 1, 12))) return undefined
  return months.length === 0 ? null : (months as number[])
}

export function isValidReminderCalendarRule(rule: unknown): rule is ReminderCalendarRule {
  if (!isObject(rule)) return false
  const times = rule.times
  if (!Array.isArray(times) || times.length < 1 || times.length > MAX_TIMES) return false
  if (!times.every((time) => clockMinutes(time) !== null)) return false
  if (new Set(times).size !== times.length) return false
  switch (rule.frequency) {
    case 'daily':
      return true
    case 'weekly': {
      const weekdays = rule.weekdays
      return Array.isArray(weekdays) && weekdays.length > 0 && weekdays.every((day) => isWholeIn(day, 0, 6))
    }
    case 'monthly': {
      const months = ruleMonths(rule)
      if (months === undefined) return false
      const monthDay = rule.monthDay
      if (monthDay === 'last') return true
      if (!isWholeIn(monthDay, 1, 31)) return false
      return (months ?? [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]).some(
        (month) => LEAP_MONTH_DAYS[month - 1] >= monthDay,
      )
    }
    default:
      return false
  }
}

function sortedTimes(rule: ReminderCalendarRule): number[] {
  return [...new Set(rule.times.map((time) => clockMinutes(time) as number))].sort((a, b) => a - b)
}

function firstTimeOnDay(year: number, month: number, day: number, times: number[], from: number): number | null {
  for (const minutes of times) {
    const at = new Date(year, month, day, Math.floor(minutes / 60), minutes % 60).getTime()
    if (at >= from) return at
  }
  return null
}

/** The first time of the rule at or after `from` (milliseconds), or null. */
export function nextReminderCalendarTime(rule: unknown, from: number): number | null {
  if (!isValidReminderCalendarRule(rule) || !Number.isFinite(from)) return null
  const times = sortedTimes(rule)
  const start = new Date(from)
  const year = start.getFullYear()
  const month = start.getMonth()
  if (rule.frequency === 'monthly') {
    const months = ruleMonths(rule as unknown as Record<string, unknown>)
    for (let offset = 0; offset < MONTH_SCAN; offset += 1) {
      const first = new Date(year, month + offset, 1)
      const y = first.getFullYear()
      const m = first.getMonth()
      if (months && !months.includes(m + 1)) continue
      const length = new Date(y, m + 1, 0).getDate()
      const day = rule.monthDay === 'last' ? length : (rule.monthDay as number)
      if (day > length) continue
      const at = firstTimeOnDay(y, m, day, times, from)
      if (at !== null) return at
    }
    return null
  }
  const weekdays = rule.frequency === 'weekly' ? new Set(rule.weekdays) : null
  for (let offset = 0; offset < WEEK_SCAN_DAYS; offset += 1) {
    const day = new Date(year, month, start.getDate() + offset)
    if (weekdays && !weekdays.has(day.getDay())) continue
    const at = firstTimeOnDay(day.getFullYear(), day.getMonth(), day.getDate(), times, from)
    if (at !== null) return at
  }
  return null
}
