// Manual ordering of the board's open list (and of one day's group in the week view) by drag and
// drop. A to-do moves only among to-dos of the same done and pin state (and, by sort mode, the same
// priority or schedule); in the "default" mode the whole scope list is renumbered so that to-dos
// the filter hides keep their places between the same neighbours.
import type { TodoRecord } from '../records'
import {
  baseTodoOrder,
  normalizeSortMode,
  reassignPinOrders,
  scheduleComparator,
  type ScheduleOptions,
} from '../todo-order'
import { changedWith, touchRecord, unchanged, type ActionContext, type ActionResult, type DropPosition } from './context'
import type { BoardScope } from './saved-filters'
import { resolveTodos } from './trash'

/** The board as a reorder sees it, taken from the store's view at the time of the drop. */
export interface ReorderView {
  scope: BoardScope
  /** The scope's to-dos, projected occurrences included. */
  viewTodos: readonly TodoRecord[]
  /** The open list shown (after the to-do filter). */
  openTodos: readonly TodoRecord[]
  /** The scope's open list before the to-do filter. */
  openBeforeFilter: readonly TodoRecord[]
  /** In the week scope: each day's shown open to-dos. */
  weekGroups: readonly { key: string; openTodos: readonly TodoRecord[] }[]
  /** The day context the list is sorted with. */
  context: ScheduleOptions
}

interface ShownList {
  list: readonly TodoRecord[]
  options: ScheduleOptions
}

/** The list both to-dos are dragged in: their common day group in the week, else the open list. */
function shownListOf(view: ReorderView, id: string, targetId: string): ShownList | null {
  if (view.scope !== 'week') return { list: view.openTodos, options: view.context }
  for (const group of view.weekGroups) {
    const ids = group.openTodos.map((todo) => todo.id)
    if (ids.includes(id) && ids.includes(targetId)) return { list: group.openTodos, options: { day: group.key } }
  }
  return null
}

function samePosition(ctx: ActionContext, moved: TodoRecord, other: TodoRecord, options: ScheduleOptions): boolean {
  const mode = normalizeSortMode(ctx.snapshot.settings.todoListSortMode)
  if (mode === 'priority') return moved.priority === other.priority
  if (mode === 'schedule') return moved.isPinned === true || scheduleComparator(options)(moved, other) === 0
  return true
}

export function canReorderTodo(ctx: ActionContext, view: ReorderView, id: string, targetId: string): boolean {
  if (typeof id !== 'string' || id === targetId) return false
  const moved = view.viewTodos.find((todo) => todo.id === id)
  const target = view.viewTodos.find((todo) => todo.id === targetId)
  if (!moved || !target) return false
  if (moved.isDone !== target.isDone || (moved.isPinned === true) !== (target.isPinned === true)) return false
  let options = view.context
  if (view.scope === 'week') {
    const shown = moved.isDone ? null : shownListOf(view, id, targetId)
    if (shown === null) return false
    options = shown.options
  }
  return samePosition(ctx, moved, target, options)
}

function orderValue(todo: TodoRecord): number {
  const value = todo.isPinned ? todo.pinOrder : todo.sortOrder
  return Number.isFinite(value) ? value : 0
}

/** Gives the to-do the order value; false when it had it already. */
function setOrderValue(ctx: ActionContext, todo: TodoRecord, value: number): boolean {
  if (orderValue(todo) === value) return false
  if (todo.isPinned) todo.pinOrder = value
  else todo.sortOrder = value
  touchRecord(ctx, todo)
  return true
}

/** The list with `moved` taken out and put before or after `target`. */
function movedNextTo(list: readonly TodoRecord[], moved: TodoRecord, target: TodoRecord, position: DropPosition): TodoRecord[] {
  const rest = list.filter((todo) => todo !== moved)
  const at = rest.indexOf(target)
  rest.splice(position === 'before' ? at : at + 1, 0, moved)
  return rest
}

export function reorderTodo(
  ctx: ActionContext,
  view: ReorderView,
  id: string,
  targetId: string,
  position: DropPosition = 'after',
): ActionResult {
  if (!ctx.mutationsAllowed || !canReorderTodo(ctx, view, id, targetId)) return unchanged(undefined)
  const shown = shownListOf(view, id, targetId)
  if (shown === null) return unchanged(undefined)
  // Projected occurrences in the list become records, so that their place can be stored.
  const resolved = resolveTodos(
    ctx,
    shown.list.map((todo) => todo.id),
  )
  const finish = (): ActionResult => (resolved.changed ? changedWith(undefined, true) : unchanged(undefined))
  const list = resolved.value
  const moved = list.find((todo) => todo.id === id)
  const target = list.find((todo) => todo.id === targetId)
  if (!moved || !target || moved.isPinned !== target.isPinned) return finish()

  if (normalizeSortMode(ctx.snapshot.settings.todoListSortMode) !== 'default') {
    const group = list.filter(
      (todo) => todo.isPinned === moved.isPinned && (todo === moved || samePosition(ctx, moved, todo, shown.options)),
    )
    const values = group.map(orderValue)
    let changed = false
    movedNextTo(group, moved, target, position).forEach((todo, index) => {
      changed = setOrderValue(ctx, todo, values[index]!) || changed
    })
    return changed ? changedWith(undefined, resolved.changed) : finish()
  }

  const reordered = movedNextTo(list, moved, target, position)
  if (moved.isPinned) {
    const orders = reassignPinOrders(reordered)
    let changed = false
    for (const todo of reordered) {
      const value = orders.get(todo.id)
      if (value !== undefined) changed = setOrderValue(ctx, todo, value) || changed
    }
    return changed ? changedWith(undefined, resolved.changed) : finish()
  }

  // The shown unpinned to-dos take, in their new order, the places they held in the whole list.
  const shownUnpinned = reordered.filter((todo) => !todo.isPinned)
  const shownIds = new Set(shownUnpinned.map((todo) => todo.id))
  const whole =
    view.scope === 'week'
      ? view.viewTodos.filter((todo) => !todo.isDone && !todo.deletedAt && !todo.isPinned).sort(baseTodoOrder)
      : view.openBeforeFilter.filter((todo) => !todo.deletedAt && !todo.isPinned)
  const records = new Map(ctx.snapshot.todos.map((todo) => [todo.id, todo]))
  let next = 0
  const result = whole.map((todo) => (shownIds.has(todo.id) ? shownUnpinned[next++]! : todo))
  for (const todo of shownUnpinned.slice(next)) result.push(todo)
  let changed = false
  result.forEach((entry, index) => {
    const todo = records.get(entry.id)
    if (todo) changed = setOrderValue(ctx, todo, index) || changed
  })
  return changed ? changedWith(undefined, resolved.changed) : finish()
}
