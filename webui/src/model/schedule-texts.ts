// The texts of a schedule: the label of a to-do's days, the lines a list row and the board show,
// and the time shown on one day of a range.

import { formatMonthDay, trimHourZero } from './date-texts'
import { dayKey, parseDayKey, todayKey, type DateInput } from './days'
import { scheduleClock, scheduleRange } from './schedule'

const DAY_KEY_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/

function shortDayLabel(key: string): string {
  const m = DAY_KEY_SHAPE.exec(key)
  return m ? `${Number(m[2])}.${Number(m[3])}` : ''
}

function fullDayLabel(key: string): string {
  return key.replace(/-/g, '.')
}

function monthDayOfKey(key: string): string {
  return formatMonthDay(parseDayKey(key))
}

function clockText(value: DateInput): string {
  return trimHourZero(scheduleClock(value))
}

export function scheduleLabel(start: DateInput, end: DateInput, today: string = todayKey()): string {
  const r = scheduleRange(start, end)
  if (!r.start) return '待安排'
  if (r.start === r.end) return r.start === today ? '今天' : monthDayOfKey(r.start)
  return `${monthDayOfKey(r.start)}—${monthDayOfKey(r.end)}`
}

export function shortScheduleLabel(start: DateInput, end: DateInput, today: string = todayKey()): string {
  const r = scheduleRange(start, end)
  if (!r.start) return ''
  if (r.start === r.end) return r.start === today ? '今天' : shortDayLabel(r.start)
  return `${shortDayLabel(r.start)}-${shortDayLabel(r.end)}`
}

export function scheduleDateText(start: DateInput, end: DateInput, overdue = false): string {
  const r = scheduleRange(start, end)
  if (!r.start) return '未安排日期'
  const days = r.start === r.end ? fullDayLabel(r.start) : `${fullDayLabel(r.start)} - ${fullDayLabel(r.end)}`
  return overdue ? `${days}，已过期` : days
}

export function scheduleFullText(start: DateInput, end: DateInput, hasTime: boolean): string {
  if (!hasTime) return scheduleLabel(start, end)
  const s = dayKey(start)
  if (!s) return '待安排'
  let text = `${fullDayLabel(s)} ${clockText(start)}`
  const e = dayKey(end)
  if (e) text += e === s ? ` - ${clockText(end)}` : ` - ${fullDayLabel(e)} ${clockText(end)}`
  return text
}

export function scheduleLines(
  start: DateInput,
  end: DateInput,
  hasTime: boolean,
  today: string = todayKey(),
): string[] {
  const s = dayKey(start)
  if (!hasTime || !s) {
    const label = shortScheduleLabel(start, end, today)
    return label ? [label] : []
  }
  const dayLabel = s === today ? '今天' : shortDayLabel(s)
  const e = dayKey(end)
  if (e === s) return [dayLabel, `${clockText(start)} - ${clockText(end)}`]
  if (e) return [`${shortDayLabel(s)} ${clockText(start)}`, `- ${shortDayLabel(e)} ${clockText(end)}`]
  return [`${dayLabel} ${clockText(start)}`]
}

export function scheduleBoardLines(
  start: DateInput,
  end: DateInput,
  hasTime: boolean,
  today: string = todayKey(),
  keepRange = false,
): string[] {
  const r = scheduleRange(start, end)
  if (!r.start) return []
  if (r.start === r.end) {
    if (r.start < today) return hasTime ? scheduleLines(start, end, true, today) : [shortDayLabel(r.start)]
    if (r.start === today) {
      if (!hasTime) return ['今天']
      return dayKey(end) ? [`${clockText(start)}-${clockText(end)}`] : [clockText(start)]
    }
    return scheduleLines(start, end, hasTime, today)
  }
  if (hasTime && !keepRange) return scheduleLines(start, end, true, today)
  return [`${shortDayLabel(r.start)}-${shortDayLabel(r.end)}`]
}

export function scheduleClockForDay(start: DateInput, end: DateInput, day: string): string {
  const s = dayKey(start)
  if (!s) return ''
  const e = dayKey(end)
  if (!e) return clockText(start)
  if (e === s) return `${clockText(start)} - ${clockText(end)}`
  return day === s ? clockText(start) : ''
}
