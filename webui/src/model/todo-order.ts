// Display order of the to-dos: the three sort modes of the to-do lists with their tie-breaks, the
// manual base order with pinned to-dos first, and the pin orders a pin or a drag gives. Pure
// functions: sorting never changes dates, and reminder times take no part in it.

import { todayKey } from './days'
import {
  compareScheduleKeys,
  doneAwareWith,
  NO_DAY,
  scheduleComparator,
  scheduleDayNumber,
  writeScheduleKey,
  type DoneAwareItem,
  type ScheduleKey,
  type ScheduleOptions,
} from './schedule-order'
import { normalizeSortMode, type Comparator } from './sort-modes'

/** Fields the to-do orders read. */
export interface SortableTodo extends DoneAwareItem {
  isPinned?: boolean
  pinOrder?: number
  sortOrder?: number
  createdAt?: string
  priority?: number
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
  const today = scheduleDayNumber(options.day ?? todayKey())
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
