// The month grid of the date picker: which month it shows, which days it lists, which days may be
// chosen, how two clicks make a range, and the footer's label.

import { calendarGridDays, shiftCalendarAnchor } from '../calendar-grid'
import { addDaysToKey, isDayKey } from '../days'
import { dayLabel } from '../lunar'
import { scheduleLabel } from '../schedule-texts'

/** Optional first and last day that may be chosen ("" or an invalid key: no bound). */
export interface DayBounds {
  minDate?: string | null
  maxDate?: string | null
}

export function hasBounds(bounds: DayBounds): boolean {
  return isDayKey(bounds.minDate) || isDayKey(bounds.maxDate)
}

export function dayInBounds(day: string, bounds: DayBounds): boolean {
  if (!isDayKey(day)) return false
  return (!isDayKey(bounds.minDate) || day >= bounds.minDate) && (!isDayKey(bounds.maxDate) || day <= bounds.maxDate)
}

export function monthOfDay(day: string): string {
  return `${day.slice(0, 8)}01`
}

/** Whether any day of the month (given by any of its days) lies inside the bounds. */
export function monthInBounds(month: string, bounds: DayBounds): boolean {
  if (!isDayKey(month)) return false
  const first = monthOfDay(month)
  const last = addDaysToKey(shiftCalendarAnchor(first, 'month', 1), -1)
  return (!isDayKey(bounds.minDate) || last >= bounds.minDate) && (!isDayKey(bounds.maxDate) || first <= bounds.maxDate)
}

/** The month shown first: that of the start, else of the end, else of today, moved into the bounds. */
export function initialShownMonth(date: string, endDate: string, bounds: DayBounds, today: string): string {
  const from = isDayKey(date) ? date : isDayKey(endDate) ? endDate : today
  let month = monthOfDay(from)
  if (isDayKey(bounds.maxDate) && month > bounds.maxDate) month = monthOfDay(bounds.maxDate)
  if (isDayKey(bounds.minDate) && month < monthOfDay(bounds.minDate)) month = monthOfDay(bounds.minDate)
  return month
}

/** The month `step` months away, or "" when it lies wholly outside the bounds (or the calendar). */
export function neighbourMonth(month: string, step: number, bounds: DayBounds): string {
  const next = shiftCalendarAnchor(month, 'month', step)
  return next !== '' && monthInBounds(next, bounds) ? next : ''
}

const FULL_GRID_DAYS = 42

/** The month's days, Monday first: only the weeks it needs, or always six weeks. */
export function gridDays(month: string, trimEmptyWeeks: boolean): string[] {
  const days = calendarGridDays(month, 'month')
  if (trimEmptyWeeks || days.length === 0) return days
  const last = days[days.length - 1]
  return [...days, ...Array.from({ length: FULL_GRID_DAYS - days.length }, (_, i) => addDaysToKey(last, i + 1))]
}

/** A range being picked: its start, its end ("" for none) and whether the next click sets the end. */
export interface RangePick {
  date: string
  endDate: string
  awaitingEnd: boolean
}

/**
 * A click on `day` while picking a range. Without an awaited end the day starts a new range; the
 * next click ends it on a later day, makes a single day on the same day, or swaps on an earlier day.
 */
export function pickRangeDay(pick: RangePick, day: string): RangePick {
  if (!pick.awaitingEnd || !isDayKey(pick.date)) return { date: day, endDate: '', awaitingEnd: true }
  if (day > pick.date) return { date: pick.date, endDate: day, awaitingEnd: false }
  if (day === pick.date) return { date: day, endDate: '', awaitingEnd: false }
  return { date: day, endDate: pick.date, awaitingEnd: false }
}

/** The footer's text for a single day or for a range as it is being picked. */
export function pickerFooterLabel(pick: RangePick, allowRange: boolean, today: string): string {
  if (!allowRange) return dayLabel(isDayKey(pick.date) ? pick.date : null)
  if (!isDayKey(pick.date)) return '先选开始日期'
  if (pick.awaitingEnd) return `开始 ${pick.date} · 再选结束日期`
  const end = isDayKey(pick.endDate) ? pick.endDate : pick.date
  return `${scheduleLabel(pick.date, end, today)} · ${dayLabel(end)}`
}
