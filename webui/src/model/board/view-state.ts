// What the main panel's board shows: the scope (today, week, month, unplanned, a to-do list) with
// its dates, the list filters, the open/closed sections and the to-do in focus. This state lives
// beside the snapshot for as long as the window; only the scope and the two section flags are
// also kept in the settings, read back here when a snapshot is shown. Framework-free.
import type { TodoViewState } from '../actions/saved-filters'
import type { AppSettings, SavedFilterList } from '../records'

export type { BoardScope } from '../actions/saved-filters'
import type { BoardScope } from '../actions/saved-filters'

/** The to-do filter itself is kept with the saved filters; the board reads it from there. */
export interface BoardViewState extends Omit<TodoViewState, 'todoFilter'> {
  boardScope: BoardScope
  /** The day the week view and new to-dos use. */
  selectedDate: string
  /** The day picked in the month grid, or none. */
  monthSelectedDate: string | null
  /** A day inside the week or month shown. */
  periodAnchor: string
  listFilter: SavedFilterList
  openSectionExpanded: boolean
  completedExpanded: boolean
  /** Week days whose group is folded. */
  collapsedWeekDayKeys: string[]
  historicalReviewRequested: boolean
  /** The to-do to scroll to. */
  focusedTodoId: string | null
  /** The to-do the keyboard works on. */
  keyboardTodoId: string | null
  weekReportOpen: boolean
  usageGuideOpen: boolean
  /**
   * Today as the lists see it. Refreshed only by a scope switch and the occurrence passes, so a
   * list does not change under the user at midnight.
   */
  viewToday: string
}

export function initialBoardView(today: string): BoardViewState {
  return {
    boardScope: 'today',
    selectedDate: today,
    monthSelectedDate: null,
    periodAnchor: today,
    listFilter: 'open',
    openSectionExpanded: true,
    completedExpanded: true,
    collapsedWeekDayKeys: [],
    historicalReviewRequested: false,
    focusedTodoId: null,
    keyboardTodoId: null,
    weekReportOpen: false,
    usageGuideOpen: false,
    viewToday: today,
  }
}

/** The settings the scope is kept in. */
export type ScopeSettings = Pick<AppSettings, 'boardScope' | 'todoLists'> & { activeTodoListId?: unknown }

const SCOPE_NUMBER: Readonly<Record<BoardScope, number>> = { today: 0, week: 1, month: 2, unplanned: 3, custom: 4 }

/** The number the settings keep for a scope. */
export function scopeSettingOf(scope: BoardScope): number {
  return SCOPE_NUMBER[scope]
}

/** Whether the setting `activeTodoListId` names an existing to-do list. */
export function hasActiveTodoList(settings: ScopeSettings): boolean {
  const id = settings.activeTodoListId
  return (
    typeof id === 'string' &&
    id !== '' &&
    Array.isArray(settings.todoLists) &&
    settings.todoLists.some((list) => (list as { id?: unknown } | null)?.id === id)
  )
}

/** The scope a stored number names; the list scope only while its list exists. */
export function scopeFromSetting(settings: ScopeSettings): BoardScope {
  switch (settings.boardScope) {
    case 1:
      return 'week'
    case 2:
      return 'month'
    case 3:
      return 'unplanned'
    case 4:
      return hasActiveTodoList(settings) ? 'custom' : 'today'
    default:
      return 'today'
  }
}

/** Puts back the scope and the section flags the settings keep. */
export function restoreBoardSettings(view: BoardViewState, settings: AppSettings): void {
  view.boardScope = scopeFromSetting(settings)
  view.openSectionExpanded = settings.openSectionExpanded !== false
  view.completedExpanded = settings.completedSectionExpanded !== false
}
