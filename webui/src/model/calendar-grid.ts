// The days a calendar shows: the weeks of a month or the days of a week, Monday first, and the
// anchor day of the next or previous page.

import { addDaysToKey, dayKeyFromNumber, dayNumber, daysInMonthOf, isDayKey, pad2, pad4, weekdayOfKey } from './days'

export function calendarGridDays(anchorDay: string, mode: string): string[] {
  if (!isDayKey(anchorDay)) return []
  if (mode === 'month') {
    const first = `${anchorDay.slice(0, 8)}01`
    const offset = (weekdayOfKey(first) + 6) % 7
    const daysInMonth = daysInMonthOf(Number(anchorDay.slice(0, 4)), Number(anchorDay.slice(5, 7)))
    const count = 7 * Math.ceil((offset + daysInMonth) / 7)
    const from = dayNumber(first) - offset
    return Array.from({ length: count }, (_, i) => dayKeyFromNumber(from + i))
  }
  const from = dayNumber(anchorDay) - ((weekdayOfKey(anchorDay) + 6) % 7)
  return Array.from({ length: 7 }, (_, i) => dayKeyFromNumber(from + i))
}

export function shiftCalendarAnchor(anchorDay: string, mode: string, n: number): string {
  if (!isDayKey(anchorDay) || !Number.isFinite(n)) return ''
  const steps = Math.trunc(n)
  if (mode === 'week') return addDaysToKey(anchorDay, 7 * steps)
  const months = Number(anchorDay.slice(0, 4)) * 12 + Number(anchorDay.slice(5, 7)) - 1 + steps
  const year = Math.floor(months / 12)
  if (year < 0 || year > 9999) return ''
  return `${pad4(year)}-${pad2((months % 12) + 1)}-01`
}
