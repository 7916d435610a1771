// Tagging and pinning one to-do.
import type { TodoRecord } from '../records'
import { nextPinOrder } from '../todo-order'
import { changedWith, touchRecord, unchanged, type ActionContext, type ActionResult } from './context'
import { resolveRepeatTodo } from './occurrences'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'

/** Adds the tag when the to-do lacks it, removes it when it has it. */
export function toggleTag(ctx: ActionContext, todoOrId: TodoRecord | string, tagId: string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todo = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id).value
  if (!todo) return unchanged(undefined)
  todo.tagIds = todo.tagIds.includes(tagId) ? todo.tagIds.filter((id) => id !== tagId) : [...todo.tagIds, tagId]
  if (todo.repeatSeriesId) {
    markSeriesEdited(todo)
    propagateSeriesEdit(ctx, todo, { tagIds: todo.tagIds })
  }
  touchRecord(ctx, todo)
  return changedWith(undefined)
}

/** Pins an open to-do above the pinned ones, or unpins it; the edit time stays. */
export function toggleTodoPin(ctx: ActionContext, todoOrId: TodoRecord | string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const resolved = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
  const todo = resolved.value
  if (!todo || todo.isDone) return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
  if (todo.isPinned) {
    todo.isPinned = false
    todo.pinOrder = 0
  } else {
    todo.pinOrder = nextPinOrder(ctx.snapshot.todos)
    todo.isPinned = true
  }
  return changedWith(undefined, true)
}
