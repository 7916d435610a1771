// The rich remark of a to-do or a step is stored apart from the snapshot; when it changes, the
// record still has to count as edited and the change has to reach the later occurrences.
import type { TodoStep } from '../records'
import { newContentVersion, occurrenceDay, propagateOccurrenceEdit, repeatContentFields, type RepeatTodo } from '../repeat'
import { changedWith, findTodo, touchRecord, unchanged, type ActionContext, type ActionResult } from './context'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'

function stepSeries(step: TodoStep): string {
  return (typeof step.repeatSeriesId === 'string' && step.repeatSeriesId) || step.id
}

function stepDay(step: TodoStep): string {
  return occurrenceDay(step as { repeatOccurrenceDate?: string | null; dueDate?: string | null })
}

/** Marks the to-do (or its step) as edited after its remark changed and carries the remark along its series. */
export function markTodoRemarkChanged(ctx: ActionContext, todoId: string, stepId?: string | null): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todo = findTodo(ctx, todoId)
  if (!todo || todo.deletedAt) return unchanged(undefined)
  const step = stepId ? todo.steps.find((s) => s.id === stepId) : undefined
  if (stepId && !step) return unchanged(undefined)
  markSeriesEdited(todo)
  if (!step) {
    propagateSeriesEdit(ctx, todo, { notes: todo.notes })
  } else if (!step.isDone) {
    if (todo.repeatSeriesId) propagateSeriesEdit(ctx, todo, { steps: todo.steps })
    if (step.repeatRule) {
      const series = stepSeries(step)
      const day = stepDay(step)
      const members = todo.steps.filter((s) => stepSeries(s) === series)
      const version = newContentVersion(members as Partial<RepeatTodo>[], day, ctx.now)
      const content: Record<string, unknown> = {}
      for (const field of repeatContentFields) if (field in step) content[field] = step[field]
      for (const other of members) {
        if (other !== step && (other.isDone || stepDay(other) < day)) continue
        if (other !== step) {
          Object.assign(other, propagateOccurrenceEdit(step as unknown as RepeatTodo, other as unknown as RepeatTodo, content))
        }
        other.repeatContentVersion = version
      }
    }
  }
  touchRecord(ctx, todo)
  return changedWith(undefined, true)
}
