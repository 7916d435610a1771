// Reading reminder times. Stored times are local wall-clock texts; a text without a zone designator
// is local time, and a bare day key is local midnight of that day. Nothing here throws.

import { dayKey, toDate } from '../days'

// Instants of the time texts read so far. Each check of the reminder timer reads every reminder
// time of the account again, and reading one is the costly part; past the limit it starts over.
const PARSED_LIMIT = 50_000
const parsed = new Map<string, number | null>()
// Day keys of the other texts (bare day keys, times with a zone), which the date layer reads.
const otherDays = new Map<string, string>()

function readTime(value: unknown): number | null {
  // Anything longer than a bare day key is a date-time, which the built-in parser reads as local
  // time when it has no zone designator.
  const ms = typeof value === 'string' && value.length > 10 ? Date.parse(value) : toDate(value).getTime()
  return Number.isFinite(ms) ? ms : null
}

/** The instant of a time text, a Date or milliseconds; null when unreadable. */
export function parseTime(value: unknown): number | null {
  if (typeof value !== 'string') return readTime(value)
  const known = parsed.get(value)
  if (known !== undefined) return known
  if (parsed.size >= PARSED_LIMIT) parsed.clear()
  const ms = readTime(value)
  parsed.set(value, ms)
  return ms
}

/** Local midnight of the day holding the instant. */
export function startOfLocalDay(ms: number): number {
  const date = new Date(ms)
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
}

/** Valid clock HH:MM (00:00 to 23:59) in minutes of the day, or null. */
export function clockMinutes(value: unknown): number | null {
  if (typeof value !== 'string' || !/^\d{2}:\d{2}$/.test(value)) return null
  const hours = Number(value.slice(0, 2))
  const minutes = Number(value.slice(3, 5))
  return hours <= 23 && minutes <= 59 ? hours * 60 + minutes : null
}

/** A repeat rule that makes past occurrences (the legacy completion-based rule does not). */
export function repeatsBySchedule(owner: { repeatRule?: unknown } | null | undefined): boolean {
  const rule = owner?.repeatRule
  return typeof rule === 'string' && rule !== '' && rule !== 'after-week'
}

/** A record in a list of records (stored lists may hold nulls, numbers or arrays). */
export function isRecord<T>(value: T | null | undefined): value is T {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return isRecord(value)
}

const MONTH_DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

/** The number of the two digits at `i`, or -1. */
function twoDigits(text: string, i: number): number {
  const a = text.charCodeAt(i) - 48
  const b = text.charCodeAt(i + 1) - 48
  return a >= 0 && a <= 9 && b >= 0 && b <= 9 ? a * 10 + b : -1
}

/**
 * Whether the text is a local timestamp that names a real wall-clock time: YYYY-MM-DDTHH:MM with
 * optional seconds and milliseconds, no zone, no rollover such as February 30 or 24:00.
 */
function isPlainLocalStamp(text: string): boolean {
  const length = text.length
  if (length < 16 || text[4] !== '-' || text[7] !== '-' || text[10] !== 'T' || text[13] !== ':') return false
  const century = twoDigits(text, 0)
  const yearInCentury = twoDigits(text, 2)
  const month = twoDigits(text, 5)
  const day = twoDigits(text, 8)
  const hour = twoDigits(text, 11)
  const minute = twoDigits(text, 14)
  if (century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1) return false
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false
  const year = century * 100 + yearInCentury
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0)
  if (day > (month === 2 && !leap ? 28 : MONTH_DAYS[month - 1]!)) return false
  if (length === 16) return true
  if (text[16] !== ':' || length < 19) return false
  const second = twoDigits(text, 17)
  if (second < 0 || second > 59) return false
  if (length === 19) return true
  if (text[19] !== '.' || length > 23 || length < 21) return false
  for (let i = 20; i < length; i += 1) {
    const c = text.charCodeAt(i) - 48
    if (c < 0 || c > 9) return false
  }
  return true
}

/**
 * Day key of a reminder time. The reminder timer asks for thousands of these per wake-up, so a
 * plain local timestamp is answered from its text; anything else goes through the date layer.
 */
export function reminderDayKey(value: unknown): string {
  if (value === null || value === undefined || value === '') return ''
  if (typeof value !== 'string') return dayKey(value)
  if (isPlainLocalStamp(value)) return value.slice(0, 10)
  const known = otherDays.get(value)
  if (known !== undefined) return known
  if (otherDays.size >= PARSED_LIMIT) otherDays.clear()
  const day = dayKey(value)
  otherDays.set(value, day)
  return day
}
