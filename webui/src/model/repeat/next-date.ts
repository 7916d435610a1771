// The next occurrence day of every repeat rule, and the ahead count of a series.
import { addDaysToKey, type DateInput, dayKey, daysInMonthOf, isDayKey, parseDayKey, weekdayOfKey } from '../days'
import { isStatutoryWorkday } from '../workday-calendar'
import { customRuleOf, nextCustomRuleKey } from './custom-rule'

/** Day key of the next occurrence after a day key, or null for no (or an unknown) rule. */
export function nextRepeatKey(rule: unknown, fromKey: string): string | null {
  if (!isDayKey(fromKey) || typeof rule !== 'string') return null
  const custom = customRuleOf(rule)
  if (custom) return nextCustomRuleKey(custom, fromKey, false)
  let key = fromKey
  switch (rule) {
    case 'daily':
      return addDaysToKey(key, 1) || null
    case 'weekdays':
      // At most three steps reach a Monday to Friday.
      do key = addDaysToKey(key, 1)
      while (key !== '' && (weekdayOfKey(key) === 0 || weekdayOfKey(key) === 6))
      return key || null
    case 'statutory-workdays':
      // The longest statutory break is nine days; a month bounds the search in any case.
      for (let i = 0; i < 31; i += 1) {
        key = addDaysToKey(key, 1)
        if (key === '') return null
        if (isStatutoryWorkday(key)) return key
      }
      return null
    case 'weekly':
    case 'after-week':
      return addDaysToKey(key, 7) || null
    case 'monthly': {
      const months = Number(key.slice(0, 4)) * 12 + Number(key.slice(5, 7)) // next month, zero-based
      const year = Math.floor(months / 12)
      const month = (months % 12) + 1
      if (year > 9999) return null
      const day = Math.min(Number(key.slice(8, 10)), daysInMonthOf(year, month))
      return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`
    }
    default:
      return null
  }
}

/** The next occurrence after the date (local midnight), or null. */
export function nextRepeatDate(rule: unknown, date: DateInput): Date | null {
  const next = nextRepeatKey(rule, dayKey(date))
  return next === null ? null : parseDayKey(next)
}

/** Whole number 0 to 100; anything else is 0. */
export function normalizeRepeatAheadCount(value: unknown): number {
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 100 ? (value as number) : 0
}
