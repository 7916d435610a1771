// What the main panel's board shows (scope, dates, sections, the to-do in focus, the page flags of
// the week report and the usage guide) together with the to-do filter that narrows its lists. Plain
// view state, made first so that every area of the store reading or switching the view is handed
// the same object. It lives as long as the window. Page thread only.

import { reactive } from 'vue'
import { initialTodoFilter, type TodoFilter } from '../../model/actions'
import { initialBoardView, type BoardViewState } from '../../model/board'

export interface BoardState extends BoardViewState {
  todoFilter: TodoFilter
}

export function createBoardState(today: string): BoardState {
  return reactive({ ...initialBoardView(today), todoFilter: initialTodoFilter() })
}

/** Takes today anew for the lists (a scope switch and the occurrence passes do). */
export function refreshViewToday(view: BoardState, today: string): void {
  view.viewToday = today
}
