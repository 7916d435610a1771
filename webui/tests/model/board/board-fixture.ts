// Shared set-up of the board tests: a view on Monday 2025-03-10 and list inputs built from it.
import { initialBoardView, sortContext, type BoardListInput, type BoardViewState } from '../../../src/model/board'
import type { TodoRecord } from '../../../src/model/records'

export { todo } from '../actions/fixture'

export const TODAY = '2025-03-10'

export function boardView(fields: Partial<BoardViewState> = {}): BoardViewState {
  return { ...initialBoardView(TODAY), ...fields }
}

export function listInput(
  view: BoardViewState,
  visible: TodoRecord[],
  fields: Partial<BoardListInput> = {},
): BoardListInput {
  return {
    view,
    visible,
    listTodos: [],
    sortMode: 'default',
    dateMode: 'record',
    overdueMode: 'show',
    context: sortContext(view),
    ...fields,
  }
}

export const ids = (todos: readonly { id: string }[]): string[] => todos.map((t) => t.id)

/** A day as a date-only due date. */
export const on = (day: string): string => `${day}T00:00:00`
