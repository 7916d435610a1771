// The board's lists for a scope: the open and the completed to-dos before the to-do filter, the
// undated ones, and the to-dos counted for the scope's progress. Pure functions over to-dos that
// are already kept to the active category; "today" is the view's today, passed in.
import { dayKey } from '../days'
import type { SavedFilterList, TodoListSortMode, TodoRecord } from '../records'
import { sortTodos, type Comparator, type ScheduleOptions } from '../todo-order'
import { type OverdueTodoMode, type TodoDateMode } from '../todo-days'
import { completionDayOf, rangeOf, showsInTodayOf } from './day-memo'
import { monthBounds, monthOf, weekOf, type ScopeDays } from './scope'
import { showsOnAnyDay } from './week-days'

export interface BoardListInput {
  view: ScopeDays & { listFilter: SavedFilterList }
  /** The scope's to-dos that no list hides from the date views. */
  visible: readonly TodoRecord[]
  /** The active list's to-dos (list scope); empty without a list or when its tag is gone. */
  listTodos: readonly TodoRecord[]
  sortMode: TodoListSortMode
  dateMode: TodoDateMode
  overdueMode: OverdueTodoMode
  /** The day context of the scope (`sortContext`). */
  context: ScheduleOptions
}

const isOpen = (todo: TodoRecord): boolean => !todo.isDone
const isDone = (todo: TodoRecord): boolean => todo.isDone
const undated = (todo: TodoRecord): boolean => !todo.dueDate

/** Whether the to-do's schedule range shares a day with first..last. */
function overlaps(todo: TodoRecord, first: string, last: string): boolean {
  const range = rangeOf(todo)
  return range.start !== '' && range.start <= last && range.end >= first
}

function completionText(todo: TodoRecord): string {
  return typeof todo.completedAt === 'string' ? todo.completedAt : ''
}

/** Later completion first. */
export const newestCompletionFirst: Comparator<TodoRecord> = (a, b) => {
  const at = completionText(a)
  const bt = completionText(b)
  return at === bt ? 0 : at < bt ? 1 : -1
}

/** The month's picked day, or its first and last day. */
function monthWindow(view: ScopeDays): { first: string; last: string } {
  if (view.monthSelectedDate) return { first: view.monthSelectedDate, last: view.monthSelectedDate }
  const bounds = monthBounds(view.periodAnchor)
  return { first: bounds.start, last: bounds.end }
}

/** The scope's open to-dos in display order, before the to-do filter. */
export function openBeforeFilter(input: BoardListInput): TodoRecord[] {
  const { view, visible, sortMode, context } = input
  // The view may be the store's observed state: its fields are read once, not once per to-do.
  const today = view.viewToday
  const { listFilter, selectedDate } = view
  const overdueMode = input.overdueMode
  let list: TodoRecord[]
  switch (view.boardScope) {
    case 'month': {
      const { first, last } = monthWindow(view)
      list = visible.filter((todo) => isOpen(todo) && overlaps(todo, first, last))
      break
    }
    case 'custom':
      list = input.listTodos.filter(isOpen)
      break
    case 'unplanned':
      list = visible.filter((todo) => isOpen(todo) && undated(todo))
      break
    case 'today':
      list = visible.filter((todo) => isOpen(todo) && inTodayFilter(todo, listFilter, overdueMode, today))
      break
    case 'week':
      list = visible.filter((todo) => isOpen(todo) && overlaps(todo, selectedDate, selectedDate))
      break
  }
  return sortTodos(list, sortMode, context)
}

/** Whether an open to-do is listed in the "today" scope under the list filter. */
function inTodayFilter(todo: TodoRecord, filter: SavedFilterList, overdueMode: OverdueTodoMode, today: string): boolean {
  if (filter === 'undated') return undated(todo)
  // Every other list needs a schedule that has started by today: a cheap test before the rules.
  const range = rangeOf(todo)
  if (range.start === '' || range.start > today) return false
  switch (filter) {
    case 'overdue':
      return range.end < today
    case 'today':
      return overlaps(todo, today, today)
    case 'open':
      return showsInTodayOf(todo, overdueMode, today)
  }
}

/** The scope's completed to-dos in display order (ties: newest completion first), before the filter. */
export function completedBeforeFilter(input: BoardListInput): TodoRecord[] {
  const { view, visible, dateMode, sortMode, context } = input
  const { viewToday, selectedDate } = view
  let list: TodoRecord[]
  switch (view.boardScope) {
    case 'month': {
      const { first, last } = monthWindow(view)
      list = visible.filter((todo) => {
        if (!todo.isDone) return false
        const day = completionDayOf(todo, dateMode)
        return day !== '' && day >= first && day <= last
      })
      break
    }
    case 'custom':
      list = input.listTodos.filter(isDone)
      break
    case 'unplanned':
      list = visible.filter((todo) => isDone(todo) && undated(todo) && dayKey(todo.completedAt) === viewToday)
      break
    case 'today':
      list = visible.filter((todo) => isDone(todo) && completionDayOf(todo, dateMode) === viewToday)
      break
    case 'week':
      list = visible.filter((todo) => isDone(todo) && completionDayOf(todo, dateMode) === selectedDate)
      break
  }
  return sortTodos(list, sortMode, { ...context, tieBreak: newestCompletionFirst })
}

/** The month's completed to-dos whatever day is picked (for the month's count). */
export function monthCompleted(visible: readonly TodoRecord[], anchor: string, dateMode: TodoDateMode): TodoRecord[] {
  const month = monthOf(anchor)
  return visible.filter((todo) => todo.isDone && monthOf(completionDayOf(todo, dateMode)) === month)
}

/** Open visible to-dos without a date, in display order. */
export function unplannedOf(visible: readonly TodoRecord[], sortMode: TodoListSortMode, context: ScheduleOptions): TodoRecord[] {
  return sortTodos(
    visible.filter((todo) => isOpen(todo) && undated(todo)),
    sortMode,
    context,
  )
}

export interface PeriodInput extends BoardListInput {
  /** Whether the week shown contains today (overdue to-dos are carried to today there). */
  current: boolean
}

/** The to-dos counted for the scope's progress. */
export function periodTodosOf(input: PeriodInput): TodoRecord[] {
  const { view, visible, dateMode, overdueMode } = input
  const today = view.viewToday
  switch (view.boardScope) {
    case 'custom':
      return [...input.listTodos]
    case 'unplanned':
      return visible.filter(undated)
    case 'today':
      return visible.filter((todo) =>
        todo.isDone ? completionDayOf(todo, dateMode) === today : showsInTodayOf(todo, overdueMode, today),
      )
    case 'week': {
      const days = weekOf(view.periodAnchor)
      const carry = { carry: input.current && overdueMode === 'show', today }
      return visible.filter((todo) => showsOnAnyDay(todo, days, dateMode, carry))
    }
    case 'month': {
      const { start, end } = monthBounds(view.periodAnchor)
      return visible.filter((todo) => {
        if (todo.isDone) {
          const day = completionDayOf(todo, dateMode)
          return day >= start && day <= end
        }
        return overlaps(todo, start, end)
      })
    }
  }
}

export interface PeriodProgress {
  total: number
  done: number
  /** done / total; 0 when there are none. */
  ratio: number
}

export function periodProgressOf(todos: readonly TodoRecord[]): PeriodProgress {
  const done = todos.filter(isDone).length
  return { total: todos.length, done, ratio: todos.length === 0 ? 0 : done / todos.length }
}
