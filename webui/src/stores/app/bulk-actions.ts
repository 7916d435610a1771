// The `app` store's actions on several to-dos at once, the to-do trash, duplication and the
// calendar and quadrant ordering. Each runs through the action wrapper; what the pure action hands
// back besides the snapshot change (an undo offer, closing the open to-do menu, withdrawing the
// offer) is carried out here, only when the action really changed something. Page thread only.

import { computed, type Ref } from 'vue'
import {
  clearCompletedQuestion,
  clearCompletedTodos,
  completeTodos as completeTodosAction,
  deleteTodo as deleteTodoAction,
  duplicateTodo as duplicateTodoAction,
  emptyTodoTrash as emptyTodoTrashAction,
  moveCalendarTodo as moveCalendarTodoAction,
  permanentlyDeleteTodo as permanentlyDeleteTodoAction,
  permanentlyDeleteTodos as permanentlyDeleteTodosAction,
  reorderCalendarSpecialTodo as reorderCalendarSpecialTodoAction,
  reorderQuadrantTodo as reorderQuadrantTodoAction,
  restoreTodo as restoreTodoAction,
  restoreTodos as restoreTodosAction,
  scheduleTodoForToday as scheduleTodoForTodayAction,
  scheduleTodos as scheduleTodosAction,
  setTodosPriority as setTodosPriorityAction,
  trashedTodoList,
  trashTodos as trashTodosAction,
  updateTodosTag as updateTodosTagAction,
  type ActionContext,
  type ActionResult,
  type BulkOutcome,
  type CalendarSpecialList,
  type DropPosition,
} from '../../model/actions'
import type { AppSnapshot, TodoRecord } from '../../model/records'
import { asStored, type ActionRunner } from './action-runner'
import type { OverlayState } from './overlay-flags'
import type { Undo } from './undo'
import type { ConfirmDialog } from './user-dialogs'

export interface BulkActionNeeds {
  snapshot: Ref<AppSnapshot>
  mutationsAllowed: Ref<boolean>
  runner: ActionRunner
  undo: Pick<Undo, 'clearUndo' | 'offerTodoRestore'>
  overlays: OverlayState
  /** The completed to-dos the board shows. */
  completedTodos: Readonly<Ref<readonly TodoRecord[]>>
  /** Asks the user before clearing the completed to-dos. */
  confirm: ConfirmDialog
}

export function createBulkActions({ snapshot, mutationsAllowed, runner, undo, overlays, completedTodos, confirm }: BulkActionNeeds) {
  const runPlain = runner.run

  function runBulk<T>(action: (ctx: ActionContext) => ActionResult<BulkOutcome<T>>): T {
    const { applied, result } = runner.runFull(action)
    const outcome = result.value
    if (applied && result.changed) {
      if (outcome.withdrawUndo) undo.clearUndo()
      if (outcome.closeMenu) overlays.openTodoMenuId = null
      if (outcome.undo) undo.offerTodoRestore(outcome.undo)
    }
    return asStored(outcome.value)
  }

  const trashedTodos = computed(() => trashedTodoList(snapshot.value.todos, snapshot.value.settings.todoListSortMode))

  /** Moves the completed to-dos the board shows to the trash, after the user agreed. */
  async function clearCompleted(): Promise<void> {
    if (!mutationsAllowed.value) return
    const shown = completedTodos.value
    const ids = shown.map((todo) => todo.id)
    if (ids.length === 0) return
    const question = clearCompletedQuestion(ids.length)
    if (!(await confirm(question.message, question.accept))) return
    runBulk((ctx) => clearCompletedTodos(ctx, ids))
  }

  return {
    trashedTodos,
    deleteTodo: (id: string): void => runBulk((ctx) => deleteTodoAction(ctx, id)),
    restoreTodo: (id: string): void => runPlain((ctx) => restoreTodoAction(ctx, id)),
    restoreTodos: (ids: readonly string[]): number => runPlain((ctx) => restoreTodosAction(ctx, ids)),
    permanentlyDeleteTodo: (id: string): void => runBulk((ctx) => permanentlyDeleteTodoAction(ctx, id)),
    permanentlyDeleteTodos: (ids: readonly string[]): number => runBulk((ctx) => permanentlyDeleteTodosAction(ctx, ids)),
    emptyTodoTrash: (): void => runBulk((ctx) => emptyTodoTrashAction(ctx)),
    duplicateTodo: (todo: TodoRecord): void => void runBulk((ctx) => duplicateTodoAction(ctx, todo)),
    scheduleTodos: (ids: readonly string[], start: string | null, end: string | null = null, timed?: boolean): number =>
      runBulk((ctx) => scheduleTodosAction(ctx, ids, start, end, timed)),
    scheduleTodoForToday: (todo: TodoRecord | string): boolean => runBulk((ctx) => scheduleTodoForTodayAction(ctx, todo)),
    setTodosPriority: (ids: readonly string[], priority: number): number => runBulk((ctx) => setTodosPriorityAction(ctx, ids, priority)),
    updateTodosTag: (ids: readonly string[], tagId: string, add: boolean): number =>
      runBulk((ctx) => updateTodosTagAction(ctx, ids, tagId, add)),
    completeTodos: (ids: readonly string[]): number => runBulk((ctx) => completeTodosAction(ctx, ids)),
    trashTodos: (ids: readonly string[]): number => runBulk((ctx) => trashTodosAction(ctx, ids)),
    clearCompleted,
    reorderQuadrantTodo: (id: string, targetId: string, displayedIds: readonly string[], position: DropPosition = 'after'): void =>
      runPlain((ctx) => reorderQuadrantTodoAction(ctx, id, targetId, displayedIds, position)),
    moveCalendarTodo: (
      id: string,
      day: string,
      targetId: string | null = null,
      position: DropPosition = 'after',
      carryOverdue = false,
      grabbedDay: string | null = null,
      shiftReminders = false,
    ): string =>
      runPlain((ctx) => moveCalendarTodoAction(ctx, id, day, { targetId, position, carryOverdue, grabbedDay, shiftReminders })),
    reorderCalendarSpecialTodo: (list: CalendarSpecialList, id: string, targetId: string, position: DropPosition = 'after'): string =>
      runPlain((ctx) => reorderCalendarSpecialTodoAction(ctx, list, id, targetId, position)),
  }
}
