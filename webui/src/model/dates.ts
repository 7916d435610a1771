// Date layer of the task model: day keys, local timestamps, the schedule fields of a to-do and their
// texts, day membership in the views and the completion-time check. Every function is pure (apart from
// reading the local clock where "today" or "now" is a default) and never throws: bad input gives the
// empty text, a neutral value or the message text the UI shows.
//
// Day arithmetic is done on calendar day numbers (UTC-based), never by adding 24 hours, so that a day
// with a daylight-saving change still counts as one day.

/** A value the date functions accept: a Date, a day key, a timestamp text or an epoch number. */
export type DateInput = Date | string | number | null | undefined

/** The three schedule fields of a to-do. */
export interface ScheduleFields {
  dueDate: string | null
  dueEndDate: string | null
  scheduleHasTime: boolean
}

/** The fields of a to-do that the day rules read. */
export interface DatedTodo {
  id?: string
  isDone?: boolean
  completedAt?: string | null
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  deletedAt?: string | null
  repeatRule?: string | null
  repeatSeriesId?: string | null
  repeatParentId?: string | null
}

export type TodoDateMode = 'plan' | 'record'
export type OverdueTodoMode = 'show' | 'keep' | 'ask'

export const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'] as const

const DAY_KEY_SHAPE = /^(\d{4})-(\d{2})-(\d{2})$/
const MS_PER_DAY = 86_400_000

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n)
}

function pad4(n: number): string {
  return String(n).padStart(4, '0')
}

function isValidDate(d: Date): boolean {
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

/** 32 lowercase hex digits of a random version-4 UUID. */
export function newRecordId(): string {
  const c = globalThis.crypto
  if (typeof c?.randomUUID === 'function') return c.randomUUID().replace(/-/g, '')
  const bytes = new Uint8Array(16)
  c.getRandomValues(bytes)
  bytes[6] = (bytes[6]! & 0x0f) | 0x40
  bytes[8] = (bytes[8]! & 0x3f) | 0x80
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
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

// ---- text forms ----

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
  return isValidDate(d) ? `${keyOf(d)} ${clockOf(d)}` : unchanged(value)
}

export function formatDateWeekdayTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? `${keyOf(d)} ${WEEKDAY_NAMES[d.getDay()]} ${clockOf(d)}` : unchanged(value)
}

export function formatCompletionTime(value: DateInput): string {
  const d = toDate(value)
  return isValidDate(d) ? formatRecordedTime(d, '/') : '未记录'
}

/** Drops the leading zero of a one-digit hour: 08:30 → 8:30, 00:15 → 0:15, 10:05 unchanged. */
export function trimHourZero(text: string): string {
  return typeof text === 'string' ? text.replace(/\b0(\d:)/g, '$1') : ''
}

// ---- schedule ----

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

export function hasSchedule(start: DateInput): boolean {
  return dayKey(start) !== ''
}

export function isMultiDay(start: DateInput, end: DateInput): boolean {
  const r = scheduleRange(start, end)
  return r.end > r.start
}

export function hasStartedBy(start: DateInput, end: DateInput, day: string): boolean {
  const r = scheduleRange(start, end)
  return r.start !== '' && r.start <= day
}

export function coversDay(start: DateInput, end: DateInput, day: string): boolean {
  const r = scheduleRange(start, end)
  return r.start !== '' && r.start <= day && day <= r.end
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

export function rescheduleTodo(todo: DatedTodo, targetDay: string, grabbedDay?: string | null): ScheduleFields {
  const r = scheduleRange(todo.dueDate, todo.dueEndDate)
  let startDay = targetDay
  if (grabbedDay && todo.dueEndDate && r.start && r.start <= grabbedDay && grabbedDay <= r.end) {
    startDay = addDaysToKey(targetDay, -daysBetweenKeys(r.start, grabbedDay))
  }
  return moveScheduleToDay(todo.dueDate, todo.dueEndDate, startDay, todo.scheduleHasTime === true)
}

// ---- calendar grids ----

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

// ---- day membership and overdue to-dos ----

export function normalizeTodoDateMode(value: unknown): TodoDateMode {
  return value === 'plan' ? 'plan' : 'record'
}

export function completionDay(todo: DatedTodo, mode: unknown): string {
  const r = scheduleRange(todo.dueDate, todo.dueEndDate)
  const done = dayKey(todo.completedAt)
  if (!r.end) return done
  if (r.end > r.start && done && done <= r.end) return done
  if (normalizeTodoDateMode(mode) === 'plan') return r.end
  return done || r.end
}

export function countsOnDay(todo: DatedTodo, day: string, mode: unknown): boolean {
  return completionDay(todo, mode) === day
}

export function showsOnDay(
  todo: DatedTodo,
  day: string,
  mode: unknown,
  carryOverdue: boolean,
  today: string = todayKey(),
): boolean {
  if (todo.deletedAt) return false
  if (todo.isDone) return countsOnDay(todo, day, mode)
  const { dueDate: start, dueEndDate: end } = todo
  if (isMultiDay(start, end)) {
    if (coversDay(start, end, day)) return true
    return carryOverdue && day === today && hasStartedBy(start, end, today)
  }
  if (carryOverdue) {
    if (day === today) return hasStartedBy(start, end, today)
    if (day < today) return false
  }
  return coversDay(start, end, day)
}

export function normalizeOverdueMode(value: unknown): OverdueTodoMode {
  return value === 'keep' || value === 'ask' ? value : 'show'
}

export function scheduleSignature(todo: DatedTodo): string {
  return `${todo.dueDate ?? ''}|${todo.dueEndDate ?? ''}`
}

export function isOverdueTodo(todo: DatedTodo, today: string = todayKey()): boolean {
  return !todo.deletedAt && !todo.isDone && isOverdueRange(todo.dueDate, todo.dueEndDate, today)
}

export function canMoveOverdueToToday(todo: DatedTodo): boolean {
  return !todo.repeatRule && !todo.repeatSeriesId && !todo.repeatParentId
}

export function carriesOverdueToToday(
  _todo: DatedTodo | null | undefined,
  settings: { overdueTodoMode?: unknown } | null | undefined,
): boolean {
  return normalizeOverdueMode(settings?.overdueTodoMode) === 'show'
}

export function showsInTodayList(todo: DatedTodo, mode: unknown, day: string = todayKey()): boolean {
  return (
    coversDay(todo.dueDate, todo.dueEndDate, day) ||
    (normalizeOverdueMode(mode) === 'show' && isOverdueTodo(todo, day))
  )
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false
  const proto = Object.getPrototypeOf(value) as unknown
  return proto === Object.prototype || proto === null
}

export function pruneRetainedSchedules(
  map: unknown,
  todos: readonly DatedTodo[],
): Record<string, string> {
  if (!isPlainObject(map)) return {}
  const byId = new Map<string, DatedTodo>()
  for (const todo of todos ?? []) if (typeof todo?.id === 'string') byId.set(todo.id, todo)
  const kept: [string, string][] = []
  for (const [id, signature] of Object.entries(map)) {
    const todo = byId.get(id)
    if (typeof signature !== 'string' || !todo || todo.deletedAt || todo.isDone) continue
    if (scheduleSignature(todo) === signature) kept.push([id, signature])
  }
  return Object.fromEntries(kept)
}

// ---- completion time ----

export const COMPLETION_TIME_INVALID = '请选择有效的完成日期和时间'
export const COMPLETION_TIME_IN_FUTURE = '完成时间不能晚于现在，请调整日期或时间'

const COMPLETION_TIME_SHAPE =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:\d{2})?$/

export function validateCompletionTime(text: unknown, now: DateInput = new Date()): string | null {
  if (typeof text !== 'string') return COMPLETION_TIME_INVALID
  const m = COMPLETION_TIME_SHAPE.exec(text)
  if (!m) return COMPLETION_TIME_INVALID
  if (!isDayKey(`${m[1]}-${m[2]}-${m[3]}`)) return COMPLETION_TIME_INVALID
  if (Number(m[4]) > 23 || Number(m[5]) > 59 || Number(m[6] ?? 0) > 59) return COMPLETION_TIME_INVALID
  const at = new Date(text)
  if (!isValidDate(at)) return COMPLETION_TIME_INVALID
  const limit = toDate(now)
  if (isValidDate(limit) && at.getTime() > limit.getTime()) return COMPLETION_TIME_IN_FUTURE
  return null
}

export function composeCompletionTime(day: string, clock: string, previous: DateInput): string {
  const p = toDate(previous)
  if (typeof previous === 'string' && isValidDate(p) && keyOf(p) === day && clockOf(p) === clock) return previous
  return `${day}T${clock}:00`
}
