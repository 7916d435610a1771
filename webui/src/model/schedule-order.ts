// Order by schedule, shared by the to-do lists and the steps: overdue first, then timed stretches
// still running, then timed items by start; all-day and undated items tie. Each item's place is
// reduced once to a numeric key, so a long sort compares numbers. Pure functions: sorting never
// changes dates, and reminder times take no part in it.

import { dayKey, todayKey } from './days'
import { scheduleClock } from './schedule'
import type { Comparator } from './sort-modes'

/** Fields the schedule comparison reads. */
export interface SchedulableItem {
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
}

export interface DoneAwareItem extends SchedulableItem {
  isDone?: boolean
  completedAt?: string | null
}

export interface ScheduleOptions {
  /** The day the overdue and running groups are judged against; default today. */
  day?: string
  /** Compare by start day first (month, list and calendar views). */
  dateFirst?: boolean
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

function textOr(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/**
 * The schedule position of an item. Days and times are numbers (YYYYMMDD and YYYYMMDDHHMM), which
 * order exactly as their texts do and compare much faster in a long sort.
 */
export interface ScheduleKey {
  group: number
  day: number
  start: number
  end: number
}

/** The key day of an undated item: after every real day. */
export const NO_DAY = 99_999_999

const LOCAL_TIME_TEXT = /^\d{4}-\d{2}-\d{2}(?:T(?:[01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d{1,3})?)?)?$/
const DAY_KEY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

/** A schedule field read as a day number and a clock in minutes (-1 without a clock). */
interface DayAndClock {
  day: number
  clock: number
}

const NO_SCHEDULE: DayAndClock = { day: 0, clock: -1 }

/** A day key as the number YYYYMMDD; 0 when it is not a day key. */
export function scheduleDayNumber(key: string): number {
  const match = DAY_KEY_TEXT.exec(key)
  return match === null ? 0 : Number(match[1]) * 10_000 + Number(match[2]) * 100 + Number(match[3])
}

/**
 * The day and clock of a schedule field. A local wall-clock text of a real day names both in fixed
 * places, which is far cheaper than parsing a date (a long list reads thousands); anything else
 * goes through `dayKey` and `scheduleClock`.
 */
function scheduleDayAndClock(value: unknown): DayAndClock {
  if (value === null || value === undefined) return NO_SCHEDULE
  if (typeof value === 'string') {
    const fast = localTextDayAndClock(value)
    if (fast !== null) return fast
  }
  const clock = scheduleClock(value)
  return { day: scheduleDayNumber(dayKey(value)), clock: clock === '' ? -1 : Number(clock.slice(0, 2)) * 100 + Number(clock.slice(3, 5)) }
}

function digitAt(text: string, index: number): number {
  const code = text.charCodeAt(index) - 48
  return code >= 0 && code <= 9 ? code : -1
}

function twoDigits(text: string, index: number): number {
  const high = digitAt(text, index)
  const low = digitAt(text, index + 1)
  return high < 0 || low < 0 ? -1 : high * 10 + low
}

/**
 * Reads "YYYY-MM-DD" optionally followed by "THH:MM", ":SS" and a fraction, without allocating;
 * null when the text has another form or names no real day (the slow path decides those).
 */
function localTextDayAndClock(text: string): DayAndClock | null {
  if (!LOCAL_TIME_TEXT.test(text)) return null
  const year = twoDigits(text, 0) * 100 + twoDigits(text, 2)
  const month = twoDigits(text, 5)
  const day = twoDigits(text, 8)
  const leap = month === 2 && year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 1 : 0
  if (year < 1000 || month < 1 || month > 12 || day < 1 || day > DAYS_IN_MONTH[month - 1]! + leap) return null
  const clock = text.length > 10 ? twoDigits(text, 11) * 100 + twoDigits(text, 14) : -1
  return { day: year * 10_000 + month * 100 + day, clock }
}

/** Writes the schedule key of an item into `target` (a fresh key, or a sort copy) and returns it. */
export function writeScheduleKey<K extends ScheduleKey>(target: K, item: SchedulableItem, today: number, dateFirst: boolean): K {
  const start = scheduleDayAndClock(item.dueDate)
  const startDay = start.day
  if (startDay === 0) {
    target.group = 4
    target.day = NO_DAY
    target.start = 0
    target.end = 0
    return target
  }
  const finish = scheduleDayAndClock(item.dueEndDate)
  let endDay = finish.day || startDay
  if (endDay < startDay) endDay = startDay
  const timed = item.scheduleHasTime === true && start.clock >= 0
  let group: number
  if (dateFirst) group = timed ? 2 : 3
  else if (endDay < today) group = 0
  else if (timed && startDay < today) group = 1
  else group = timed ? 2 : 3
  target.group = group
  target.day = startDay
  target.start = startDay * 10_000 + (timed ? start.clock : 0)
  target.end = endDay * 10_000 + (timed ? (finish.clock >= 0 ? finish.clock : start.clock) : 2359)
  return target
}

function scheduleKeyOf(item: SchedulableItem, today: number, dateFirst: boolean): ScheduleKey {
  return writeScheduleKey({ group: 4, day: NO_DAY, start: 0, end: 0 }, item, today, dateFirst)
}

export function compareScheduleKeys(ka: ScheduleKey, kb: ScheduleKey, dateFirst: boolean): number {
  if (dateFirst) {
    if (ka.day !== kb.day) return ka.day - kb.day
  }
  if (ka.group !== kb.group) return ka.group - kb.group
  if (ka.group === 0 || ka.group === 1) return ka.end - kb.end
  if (ka.group === 2) return ka.start - kb.start || ka.end - kb.end
  return 0
}

/**
 * Compares by schedule: overdue first (by end), then timed stretches still running (by end), then
 * timed items (by start, then end); all-day and undated items tie. Keys are computed once per item.
 */
export function scheduleComparator(options: ScheduleOptions = {}): Comparator<SchedulableItem> {
  const today = scheduleDayNumber(options.day ?? todayKey())
  const dateFirst = options.dateFirst === true
  // Keyed weakly by the item, so the cache never keeps an item alive.
  const cache = new WeakMap<object, ScheduleKey>()
  const keyOf = (item: SchedulableItem): ScheduleKey => {
    if (item === null || typeof item !== 'object') return scheduleKeyOf({}, today, dateFirst)
    let key = cache.get(item)
    if (key === undefined) {
      key = scheduleKeyOf(item, today, dateFirst)
      cache.set(item, key)
    }
    return key
  }
  return (a, b) => compareScheduleKeys(keyOf(a), keyOf(b), dateFirst)
}

/** Open before done; done ones by completion time, newest first; open ones by `bySchedule`. */
export function doneAwareWith<T extends DoneAwareItem>(bySchedule: Comparator<T>): Comparator<T> {
  return (a, b) => {
    const aDone = a.isDone === true
    const bDone = b.isDone === true
    if (aDone !== bDone) return aDone ? 1 : -1
    if (aDone) return compareText(textOr(b.completedAt), textOr(a.completedAt))
    return bySchedule(a, b)
  }
}

/** Open before done; done ones by completion time, newest first; open ones by schedule. */
export function doneAwareScheduleComparator(options: ScheduleOptions = {}): Comparator<DoneAwareItem> {
  return doneAwareWith(scheduleComparator(options))
}

export function sameSchedulePosition(a: DoneAwareItem, b: DoneAwareItem, options: ScheduleOptions = {}): boolean {
  return doneAwareScheduleComparator(options)(a, b) === 0
}
