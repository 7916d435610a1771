// Days and moments of the task model: the date values the rules accept, day keys (YYYY-MM-DD in
// local time), local timestamps, and day arithmetic. Pure functions (apart from reading the clock
// where "today" is the default) that never throw: bad input gives "" or an invalid Date or NaN.
//
// Day arithmetic is done on calendar day numbers (UTC-based), never by adding 24 hours, so that a day
// with a daylight-saving change still counts as one day.

/** A value the date functions accept: a Date, a day key, a timestamp text or an epoch number. */
export type DateInput = Date | string | number | null | undefined

const DAY_KEY_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/

const MS_PER_DAY = 86_400_000

/** A date part as at least two digits. */
export function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n)
}

/** A year as at least four digits. */
export function pad4(n: number): string {
  return String(n).padStart(4, '0')
}

export function isValidDate(d: Date): boolean {
  return !Number.isNaN(d.getTime())
}

/** Local date of a day key built from its three numbers; impossible days roll over. */
function localDate(year: number, month: number, day: number, hours = 0): Date {
  const d = new Date(2000, 0, 1, hours, 0, 0, 0)
  d.setFullYear(year, month - 1, day)
  return d
}

/** Reads any accepted value as a Date; an invalid Date when it is missing or unreadable. */
export function toDate(value: DateInput | unknown): Date {
  if (value instanceof Date) return new Date(value.getTime())
  if (typeof value === 'number') return new Date(Number.isFinite(value) ? value : Number.NaN)
  if (typeof value !== 'string' || value === '') return new Date(Number.NaN)
  const m = DAY_KEY_SHAPE.exec(value)
  // A bare day key means local midnight; the built-in parser would read it as UTC.
  if (m) return localDate(Number(m[1]), Number(m[2]), Number(m[3]))
  return new Date(value)
}

function keyOf(d: Date): string {
  return `${pad4(d.getFullYear())}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
}

/** Day key of a date, day key or timestamp in local time; "" when missing or invalid. */
export function dayKey(value: DateInput | unknown): string {
  const d = toDate(value)
  return isValidDate(d) ? keyOf(d) : ''
}

/** Local 00:00 of a day key; an impossible day rolls over into the next month. */
export function parseDayKey(key: string): Date {
  const m = typeof key === 'string' ? DAY_KEY_SHAPE.exec(key) : null
  if (!m) return new Date(Number.NaN)
  return localDate(Number(m[1]), Number(m[2]), Number(m[3]))
}

export function todayKey(): string {
  return dayKey(new Date())
}

/** A new date n calendar days later, same wall-clock time. */
export function addDays(date: DateInput, n: number): Date {
  const d = toDate(date)
  if (!isValidDate(d) || !Number.isFinite(n)) return new Date(Number.NaN)
  d.setDate(d.getDate() + Math.trunc(n))
  return d
}

/** Monday 00:00 of the week holding the date. */
export function startOfWeek(date: DateInput): Date {
  const d = toDate(date)
  if (!isValidDate(d)) return d
  d.setHours(0, 0, 0, 0)
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7))
  return d
}

/** Local wall-clock time as YYYY-MM-DDTHH:MM:SS.mmm without zone; "" for an invalid date. */
export function toLocalTimestamp(date: DateInput): string {
  const d = toDate(date)
  if (!isValidDate(d)) return ''
  return (
    `${keyOf(d)}T${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}.` +
    String(d.getMilliseconds()).padStart(3, '0')
  )
}

export function isDayKey(value: unknown): value is string {
  return typeof value === 'string' && DAY_KEY_SHAPE.test(value) && dayKey(parseDayKey(value)) === value
}

export function isCalendarDay(value: unknown): value is string {
  if (typeof value !== 'string') return false
  const m = DAY_KEY_SHAPE.exec(value)
  if (!m || value < '1900-01-01') return false
  return keyOf(localDate(Number(m[1]), Number(m[2]), Number(m[3]), 12)) === value
}

// ---- calendar day numbers (independent of zone and daylight saving) ----

/** Days since 1970-01-01 of a real day key, or NaN. */
export function dayNumber(key: string): number {
  const m = typeof key === 'string' ? DAY_KEY_SHAPE.exec(key) : null
  if (!m) return Number.NaN
  const t = new Date(0)
  t.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  return Math.round(t.getTime() / MS_PER_DAY)
}

/** Day key of a day number. */
export function dayKeyFromNumber(n: number): string {
  if (!Number.isFinite(n)) return ''
  const t = new Date(Math.round(n) * MS_PER_DAY)
  if (!isValidDate(t)) return ''
  return `${pad4(t.getUTCFullYear())}-${pad2(t.getUTCMonth() + 1)}-${pad2(t.getUTCDate())}`
}

/** The day key n calendar days after a day key ("" for an invalid key). */
export function addDaysToKey(key: string, n: number): string {
  if (!isDayKey(key) || !Number.isFinite(n)) return ''
  return dayKeyFromNumber(dayNumber(key) + Math.trunc(n))
}

/** Whole calendar days from day key a to day key b (NaN when either is not a day key). */
export function daysBetweenKeys(a: string, b: string): number {
  return dayNumber(b) - dayNumber(a)
}

/** Weekday of a day key, Sunday = 0 (NaN when invalid). */
export function weekdayOfKey(key: string): number {
  const n = dayNumber(key)
  return Number.isNaN(n) ? Number.NaN : (((n + 4) % 7) + 7) % 7
}

/** Number of days of a month (1 to 12) of a year. */
export function daysInMonthOf(year: number, month: number): number {
  const t = new Date(0)
  t.setUTCFullYear(year, month, 0)
  return t.getUTCDate()
}

export function dayKeysBetween(a: string, b: string): string[] {
  if (!isDayKey(a) || !isDayKey(b) || b < a) return []
  const first = dayNumber(a)
  const last = dayNumber(b)
  const out: string[] = []
  for (let n = first; n <= last; n += 1) out.push(dayKeyFromNumber(n))
  return out
}
