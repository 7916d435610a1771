// Moving around the board: switching scope, picking a day, paging weeks and months, locating a
// to-do, folding sections and week days, and the to-do in focus. They change the view state in
// place; the scope and the section flags are also written to the settings, and the callers save.
// Choosing what to view is allowed in a read-only store.
import { shiftCalendarAnchor } from '../calendar-grid'
import { dayKey, isDayKey } from '../days'
import type { TodoRecord } from '../records'
import { completionDay, type OverdueTodoMode, showsInTodayList, type TodoDateMode } from '../todo-days'
import { monthBounds, monthOf, weekOf } from './scope'
import { hasActiveTodoList, scopeSettingOf, type BoardScope, type BoardViewState, type ScopeSettings } from './view-state'

/**
 * Shows a scope from today: "custom" without an existing active list shows "today"; the picked
 * month day is cleared; outside "today" the list filter is "open"; outside "week" the week report
 * closes. Returns the scope shown.
 */
export function setBoardScope(view: BoardViewState, settings: ScopeSettings, scope: BoardScope, today: string): BoardScope {
  const next = scope === 'custom' && !hasActiveTodoList(settings) ? 'today' : scope
  view.monthSelectedDate = null
  view.viewToday = today
  view.boardScope = next
  if (next !== 'today') view.listFilter = 'open'
  if (next !== 'week') view.weekReportOpen = false
  settings.boardScope = scopeSettingOf(next)
  view.periodAnchor = today
  view.selectedDate = today
  return next
}

/**
 * Picks a day. In the month grid picking the picked day again un-picks it; the selected date is
 * then today when the month shown is the current one, else the first of that month.
 */
export function selectDate(view: BoardViewState, day: string, today: string): void {
  if (view.boardScope !== 'month') {
    view.selectedDate = day
    return
  }
  const picked = view.monthSelectedDate === day ? null : day
  view.monthSelectedDate = picked
  if (picked !== null) view.selectedDate = picked
  else if (monthOf(view.periodAnchor) === monthOf(today)) view.selectedDate = today
  else view.selectedDate = monthBounds(view.periodAnchor).start || view.periodAnchor
}

/** Pages the week or the month by whole steps; the today, unplanned and list scopes stay. */
export function movePeriod(view: BoardViewState, steps: number): void {
  view.monthSelectedDate = null
  if (view.boardScope !== 'week' && view.boardScope !== 'month') return
  const n = Math.trunc(Number(steps))
  if (!Number.isFinite(n)) return
  const anchor = shiftCalendarAnchor(view.periodAnchor, view.boardScope, n)
  if (!isDayKey(anchor)) return
  view.periodAnchor = anchor
  view.selectedDate = view.boardScope === 'week' ? weekOf(anchor)[0]! : anchor
}

export type LocatedScope = 'today' | 'month' | 'unplanned'

/**
 * Where a to-do is shown: in "today" when it is open and in today's list or was completed today,
 * in "unplanned" without a day, else in the month on its day (the completion day of a done one,
 * else its due day).
 */
export function locateScope(
  todo: TodoRecord,
  dateMode: TodoDateMode,
  overdueMode: OverdueTodoMode,
  today: string,
): { scope: LocatedScope; day: string } {
  const day = todo.isDone ? completionDay(todo, dateMode) : dayKey(todo.dueDate)
  if (day === '') return { scope: 'unplanned', day }
  if (todo.isDone ? day === today : showsInTodayList(todo, overdueMode, today)) return { scope: 'today', day }
  return { scope: 'month', day }
}

/**
 * Shows the to-do in the board (the category switch and clearing the filter are the caller's):
 * the scope chosen by `locateScope`, its section opened and the to-do focused.
 */
export function locateTodo(
  view: BoardViewState,
  settings: ScopeSettings,
  todo: TodoRecord,
  dateMode: TodoDateMode,
  overdueMode: OverdueTodoMode,
  today: string,
): void {
  const { scope, day } = locateScope(todo, dateMode, overdueMode, today)
  setBoardScope(view, settings, scope, today)
  if (scope === 'month') {
    view.periodAnchor = day
    view.selectedDate = day
    view.monthSelectedDate = day
  }
  view.completedExpanded = todo.isDone === true
  view.focusedTodoId = todo.id
  view.keyboardTodoId = todo.id
}

export function isWeekDayExpanded(view: Pick<BoardViewState, 'collapsedWeekDayKeys'>, key: string): boolean {
  return !view.collapsedWeekDayKeys.includes(key)
}

export function toggleWeekDayExpanded(view: Pick<BoardViewState, 'collapsedWeekDayKeys'>, key: string): void {
  const keys = view.collapsedWeekDayKeys
  const index = keys.indexOf(key)
  if (index >= 0) keys.splice(index, 1)
  else keys.push(key)
}

/** Without an id, or for the focused (keyboard) to-do, clears that focus. */
export function clearTodoFocus(view: Pick<BoardViewState, 'focusedTodoId' | 'keyboardTodoId'>, id?: string | null): void {
  if (id === undefined || id === null || view.focusedTodoId === id) view.focusedTodoId = null
  if (id === undefined || id === null || view.keyboardTodoId === id) view.keyboardTodoId = null
}

/** The day new to-dos of the main list get: none when unplanned, today in "today" and a list. */
export function composerDefaultDay(view: Pick<BoardViewState, 'boardScope' | 'selectedDate'>, today: string): string | null {
  if (view.boardScope === 'unplanned') return null
  if (view.boardScope === 'today' || view.boardScope === 'custom') return today
  return view.selectedDate
}
