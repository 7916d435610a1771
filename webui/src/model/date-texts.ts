// Dates and times as the UI writes them: month and day, clock, date and time, recorded and completion
// times. An unreadable value gives "", the text as it was given, or "未记录" for a time never recorded.

import { dayKey, isValidDate, pad2, pad4, toDate, type DateInput } from './days'

export const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'] as const

function clockOf(d: Date): string {
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`
}

export function formatMonthDay(date: DateInput): string {
  const d = toDate(date)
  return isValidDate(d) ? `${d.getMonth() + 1}月${d.getDate()}日` : ''
}

export function formatMonthDayTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? `${formatMonthDay(d)} ${clockOf(d)}` : ''
}

export function formatRecordedTime(value: DateInput, separator = '-'): string {
  const d = toDate(value)
  if (!isValidDate(d)) return '未记录'
  return [pad4(d.getFullYear()), pad2(d.getMonth() + 1), pad2(d.getDate())].join(separator) + ` ${clockOf(d)}`
}

export function formatClock(date: DateInput = new Date()): string {
  const d = toDate(date)
  return isValidDate(d) ? clockOf(d) : ''
}

function unchanged(value: DateInput): string {
  return typeof value === 'string' ? value : ''
}

export function formatDateTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? `${dayKey(d)} ${clockOf(d)}` : unchanged(value)
}

export function formatDateWeekdayTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? `${dayKey(d)} ${WEEKDAY_NAMES[d.getDay()]} ${clockOf(d)}` : unchanged(value)
}

export function formatCompletionTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? formatRecordedTime(d, '/') : '未记录'
}

/** Drops the leading zero of a one-digit hour: 08:30 → 8:30, 00:15 → 0:15, 10:05 unchanged. */
export function trimHourZero(text: string): string {
  return typeof text === 'string' ? text.replace(/\b0(\d:)/g, '$1') : ''
}
