// The schedule of a to-do: its three fields (start, optional end, whether it has a time of day), the
// day range they span, and building and moving a schedule. Invalid input gives an empty range or no
// schedule, never an exception.

import { addDaysToKey, dayKey, daysBetweenKeys, type DateInput } from './days'

/** The three schedule fields of a to-do. */
export interface ScheduleFields {
  dueDate: string | null
  dueEndDate: string | null
  scheduleHasTime: boolean
}

export interface DayRange {
  start: string
  end: string
}

/** Day range of a schedule; both "" without a valid start; a reversed range is swapped. */
export function scheduleRange(start: DateInput, end: DateInput): DayRange {
  const s = dayKey(start)
  if (!s) return { start: '', end: '' }
  const e = dayKey(end) || s
  return e < s ? { start: e, end: s } : { start: s, end: e }
}

/** HH:MM right after the first "T" of a timestamp when it is a valid clock, else "". */
export function scheduleClock(value: DateInput | unknown): string {
  if (typeof value !== 'string') return ''
  const t = value.indexOf('T')
  if (t < 0) return ''
  const m = /^(\d{2}):(\d{2})/.exec(value.slice(t + 1))
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return ''
  return `${m[1]}:${m[2]}`
}

export function hasSchedule(start: DateInput): boolean {
  return dayKey(start) !== ''
}

export function isMultiDay(start: DateInput, end: DateInput): boolean {
  const r = scheduleRange(start, end)
  return r.end > r.start
}

/** Whether the range has begun by `day`. */
export function rangeStartedBy(range: DayRange, day: string): boolean {
  return range.start !== '' && range.start <= day
}

/** Whether `day` lies inside the range. */
export function rangeCovers(range: DayRange, day: string): boolean {
  return range.start !== '' && range.start <= day && day <= range.end
}

export function hasStartedBy(start: DateInput, end: DateInput, day: string): boolean {
  return rangeStartedBy(scheduleRange(start, end), day)
}

export function coversDay(start: DateInput, end: DateInput, day: string): boolean {
  return rangeCovers(scheduleRange(start, end), day)
}

export function isOverdueRange(start: DateInput, end: DateInput, day: string): boolean {
  const r = scheduleRange(start, end)
  return r.start !== '' && r.end < day
}

function isTimedPoint(value: unknown): value is string {
  if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}T/.test(value)) return false
  return dayKey(value) === value.slice(0, 10) && scheduleClock(value) !== ''
}

function isAbsent(value: unknown): boolean {
  return value === null || value === undefined || value === ''
}

export function isValidTimedSchedule(start: DateInput, end: DateInput): boolean {
  if (!isTimedPoint(start)) return false
  if (isAbsent(end)) return true
  return isTimedPoint(end) && end.slice(0, 16) > start.slice(0, 16)
}

const NO_SCHEDULE: ScheduleFields = { dueDate: null, dueEndDate: null, scheduleHasTime: false }

function timedValue(value: string): string {
  return `${value.slice(0, 10)}T${scheduleClock(value)}:00`
}

export function buildSchedule(start: DateInput, end: DateInput, hasTime: boolean): ScheduleFields {
  if (isAbsent(start)) return { ...NO_SCHEDULE }
  if (hasTime) {
    if (!isValidTimedSchedule(start, end)) return { ...NO_SCHEDULE }
    const s = start as string
    return {
      dueDate: timedValue(s),
      dueEndDate: isAbsent(end) ? null : timedValue(end as string),
      scheduleHasTime: true,
    }
  }
  const r = scheduleRange(start, end)
  if (!r.start) return { ...NO_SCHEDULE }
  return {
    dueDate: `${r.start}T00:00:00`,
    dueEndDate: r.end > r.start ? `${r.end}T00:00:00` : null,
    scheduleHasTime: false,
  }
}

export function moveScheduleToDay(
  start: DateInput,
  end: DateInput,
  day: string,
  hasTime: boolean,
): ScheduleFields {
  const s = dayKey(start)
  const e = dayKey(end)
  const span = s && e ? Math.max(0, Math.round(daysBetweenKeys(s, e))) : 0
  const newEnd = e ? addDaysToKey(day, span) : ''
  if (hasTime) {
    const startClock = scheduleClock(start) || '00:00'
    const endClock = scheduleClock(end) || '00:00'
    return buildSchedule(`${day}T${startClock}`, e ? `${newEnd}T${endClock}` : null, true)
  }
  return buildSchedule(day, e ? newEnd : null, false)
}
