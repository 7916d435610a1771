// Display order of the to-dos: the three sort modes of the to-do lists (which order the steps inside
// a to-do too) with their tie-breaks, the schedule order, the manual base order with pinned to-dos
// first, and the pin orders a pin or a drag gives. Pure functions: sorting never changes dates, and
// reminder times take no part in it.

import { dayKey, todayKey } from './days'
import type { TodoListSortMode } from './records'
import { scheduleClock } from './schedule'

export const SORT_MODES: readonly TodoListSortMode[] = ['default', 'priority', 'schedule']

/** Help text shown next to the sort mode setting, one paragraph per element. */
export const SORT_MODE_HELP: readonly string[] = [
  '默认：保留原有顺序，可手动拖动。',
  '按优先级：置顶及完成状态分组不变，组内按高、中、低、无排列；同级可拖动。',
  '按安排时间：置顶优先；当天列表中，逾期待办按原截止时间从早到晚，其次是仍在进行的跨日时段，再按当天开始时间排列，全天待办放在定时待办后。本月整月和清单先按日期，本周及日历按每天分别排序。',
  '开始时间相同，再比较结束时间；时间相同可拖动调整。已完成待办按完成时间排列。子任务在同一父任务下排序，完成状态是否影响位置由「已完成子任务移到末尾」控制。',
  '提醒时间不参与排序；不会因为钟点变化每分钟重排，也不会自动修改日期。',
]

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

/** Fields the to-do orders read. */
export interface SortableTodo extends DoneAwareItem {
  isPinned?: boolean
  pinOrder?: number
  sortOrder?: number
  createdAt?: string
  priority?: number
}

export interface ScheduleOptions {
  /** The day the overdue and running groups are judged against; default today. */
  day?: string
  /** Compare by start day first (month, list and calendar views). */
  dateFirst?: boolean
}

export type Comparator<T> = (a: T, b: T) => number

export function normalizeSortMode(value: unknown): TodoListSortMode {
  return value === 'priority' || value === 'schedule' ? value : 'default'
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback
}

function textOr(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/**
 * The schedule position of an item. Days and times are numbers (YYYYMMDD and YYYYMMDDHHMM), which
 * order exactly as their texts do and compare much faster in a long sort.
 */
interface ScheduleKey {
  group: number
  day: number
  start: number
  end: number
}

const NO_DAY = 99_999_999

const LOCAL_TIME_TEXT = /^\d{4}-\d{2}-\d{2}(?:T(?:[01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d{1,3})?)?)?$/
const DAY_KEY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

/** A schedule field read as a day number and a clock in minutes (-1 without a clock). */
interface DayAndClock {
  day: number
  clock: number
}

const NO_SCHEDULE: DayAndClock = { day: 0, clock: -1 }

function dayNumberOf(key: string): number {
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
  return { day: dayNumberOf(dayKey(value)), clock: clock === '' ? -1 : Number(clock.slice(0, 2)) * 100 + Number(clock.slice(3, 5)) }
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
function writeScheduleKey<K extends ScheduleKey>(target: K, item: SchedulableItem, today: number, dateFirst: boolean): K {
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

function compareScheduleKeys(ka: ScheduleKey, kb: ScheduleKey, dateFirst: boolean): number {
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
  const today = dayNumberOf(options.day ?? todayKey())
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

function doneAwareWith<T extends DoneAwareItem>(bySchedule: Comparator<T>): Comparator<T> {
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

/** The manual order: pinned first (higher pin order first), then lower `sortOrder`, then older. */
export function baseTodoOrder(a: SortableTodo, b: SortableTodo): number {
  const aPinned = a.isPinned === true
  const bPinned = b.isPinned === true
  if (aPinned !== bPinned) return aPinned ? -1 : 1
  if (aPinned) return numberOr(b.pinOrder, 0) - numberOr(a.pinOrder, 0)
  return numberOr(a.sortOrder, 0) - numberOr(b.sortOrder, 0) || compareText(textOr(a.createdAt), textOr(b.createdAt))
}

function scheduleListComparator<T extends SortableTodo>(
  tieBreak: Comparator<T>,
  options: ScheduleOptions,
  bySchedule: Comparator<T> = scheduleComparator(options),
): Comparator<T> {
  const doneAware = doneAwareWith(bySchedule)
  return (a, b) => {
    const aDone = a.isDone === true
    const bDone = b.isDone === true
    if (aDone !== bDone) return aDone ? 1 : -1
    const aPinned = a.isPinned === true
    const bPinned = b.isPinned === true
    if (aPinned !== bPinned) return aPinned ? -1 : 1
    if (!aDone && aPinned) return tieBreak(a, b)
    return doneAware(a, b) || tieBreak(a, b)
  }
}

export function todoListComparator<T extends SortableTodo>(
  mode: unknown,
  tieBreak: Comparator<T> = baseTodoOrder,
  options: ScheduleOptions = {},
): Comparator<T> {
  if (normalizeSortMode(mode) === 'schedule') return scheduleListComparator(tieBreak, options)
  return (a, b) => compareTodosByMode(a, b, mode, tieBreak)
}

/**
 * "default" and "priority" do not separate done from open to-dos: callers sort those as separate
 * lists.
 */
export function compareTodosByMode<T extends SortableTodo>(
  a: T,
  b: T,
  mode: unknown,
  tieBreak: Comparator<T> = baseTodoOrder,
): number {
  const normalized = normalizeSortMode(mode)
  if (normalized === 'schedule') return scheduleListComparator(tieBreak, {})(a, b)
  if (normalized === 'priority') {
    const aPinned = a.isPinned === true
    const bPinned = b.isPinned === true
    if (aPinned !== bPinned) return aPinned ? -1 : 1
    return numberOr(b.priority, 0) - numberOr(a.priority, 0) || tieBreak(a, b)
  }
  return tieBreak(a, b)
}

export interface SortTodosOptions<T> extends ScheduleOptions {
  /** Decides ties; default the manual order. Receives the original records. */
  tieBreak?: Comparator<T>
}

/** A sort copy: the fields the orders read, its position, and (in schedule mode) its schedule key. */
interface TodoSortCopy extends SortableTodo, ScheduleKey {
  index: number
}

/**
 * The to-dos in display order. Sorts small copies of the fields it reads, so sorting reactive
 * records reads each field once instead of once per comparison; in schedule mode each copy also
 * carries its schedule key, computed once.
 */
export function sortTodos<T extends SortableTodo>(todos: readonly T[], mode: unknown, options: SortTodosOptions<T> = {}): T[] {
  const schedule = normalizeSortMode(mode) === 'schedule'
  const today = dayNumberOf(options.day ?? todayKey())
  const dateFirst = options.dateFirst === true
  const copies: TodoSortCopy[] = todos.map((todo, index) => {
    const copy: TodoSortCopy = {
      index,
      isDone: todo.isDone,
      completedAt: todo.completedAt,
      isPinned: todo.isPinned,
      pinOrder: todo.pinOrder,
      sortOrder: todo.sortOrder,
      createdAt: todo.createdAt,
      priority: todo.priority,
      group: 4,
      day: NO_DAY,
      start: 0,
      end: 0,
    }
    return schedule ? writeScheduleKey(copy, todo, today, dateFirst) : copy
  })
  const custom = options.tieBreak
  const tieBreak: Comparator<TodoSortCopy> = custom ? (a, b) => custom(todos[a.index]!, todos[b.index]!) : baseTodoOrder
  let compare: Comparator<TodoSortCopy>
  if (!schedule) compare = todoListComparator(mode, tieBreak, options)
  else if (custom) compare = scheduleListComparator(tieBreak, options, (a, b) => compareScheduleKeys(a, b, dateFirst))
  else compare = (a, b) => compareScheduleCopies(a, b, dateFirst)
  copies.sort(compare)
  return copies.map((copy) => todos[copy.index]!)
}

/**
 * The schedule-mode list order with the manual order as tie-break, in one function: the same
 * decisions as `todoListComparator("schedule")` over `baseTodoOrder`, without a call per rule, since
 * a long list makes many comparisons.
 */
function compareScheduleCopies(a: TodoSortCopy, b: TodoSortCopy, dateFirst: boolean): number {
  const aDone = a.isDone === true
  if (aDone !== (b.isDone === true)) return aDone ? 1 : -1
  const aPinned = a.isPinned === true
  if (aPinned !== (b.isPinned === true)) return aPinned ? -1 : 1
  if (aDone) {
    const aAt = textOr(a.completedAt)
    const bAt = textOr(b.completedAt)
    if (aAt !== bAt) return aAt < bAt ? 1 : -1
  } else if (!aPinned) {
    const bySchedule = compareScheduleKeys(a, b, dateFirst)
    if (bySchedule !== 0) return bySchedule
  }
  return baseTodoOrder(a, b)
}

/** The pin order a newly pinned to-do takes: above every pinned one. */
export function nextPinOrder(todos: readonly SortableTodo[]): number {
  let highest = 0
  for (const todo of todos) if (todo.isPinned === true) highest = Math.max(highest, numberOr(todo.pinOrder, 0))
  return Math.max(1, highest + 1)
}

/**
 * After a pinned to-do was moved, the set of pin orders stays the same: the pinned to-dos, in their
 * new order, take the existing values from highest to lowest. Returns the new pin order by id.
 */
export function reassignPinOrders(todos: readonly (SortableTodo & { id: string })[]): Map<string, number> {
  const pinned = todos.filter((todo) => todo.isPinned === true)
  const values = pinned.map((todo) => numberOr(todo.pinOrder, 0)).sort((a, b) => b - a)
  return new Map(pinned.map((todo, index) => [todo.id, values[index]!]))
}
