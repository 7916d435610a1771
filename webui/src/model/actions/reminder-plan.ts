// Applying the reminder an editor chose for a to-do or a step in one go: its time, and the
// follow-up that repeats after it (which replaces any earlier follow-up of the same owner).
import { dayKey } from '../days'
import { newRecordId } from '../record-id'
import type { AdvancedReminder, TodoRecord } from '../records'
import { buildFollowUpReminder, type FollowUpSettings } from '../reminders'
import { instantOf } from './advanced-reminders'
import {
  changedWith,
  dropReminderPlan,
  merged,
  nowText,
  recordReminderPlan,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { copyReminderToSeries, resolveRepeatTodo } from './occurrences'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'
import { updateTodoStep } from './steps'
import { updateTodo } from './todos'

function sameTime(a: string | null | undefined, b: string | null | undefined): boolean {
  if ((a ?? null) === (b ?? null)) return true
  const x = instantOf(a)
  return Number.isFinite(x) && x === instantOf(b)
}

/**
 * Sets the reminder time of the to-do (or of one of its steps) and, with follow-up settings, its
 * follow-up; null settings remove the follow-up, absent ones keep it. A null time clears the owner's
 * scheduled reminders. With `fillDate`, an undated owner gets the reminder's day as its date.
 */
export function applyReminderPlan(
  ctx: ActionContext,
  todoOrId: TodoRecord | string,
  stepId: string | null | undefined,
  time: string | null,
  followUp?: Partial<FollowUpSettings> | null,
  fillDate = false,
): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  if (time !== null && !Number.isFinite(instantOf(time))) return unchanged(undefined)
  const resolved = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
  const nothing = (): ActionResult => (resolved.changed ? changedWith(undefined, true) : unchanged(undefined))
  const todo = resolved.value
  if (!todo || todo.deletedAt) return nothing()
  const step = stepId ? todo.steps.find((s) => s.id === stepId) : undefined
  if (stepId && !step) return nothing()
  const target = step ?? todo

  let follow: ReturnType<typeof buildFollowUpReminder> = null
  if (followUp) {
    if (time === null) return nothing()
    follow = buildFollowUpReminder(time, followUp)
    if (!follow) return nothing()
  }
  const replacing = followUp !== undefined || time === null
  if (replacing) {
    const drop = (r: AdvancedReminder): boolean => r.kind === 'follow_up' || (time === null && r.status === 'scheduled')
    if (step) {
      const list = step.advancedReminders ?? []
      for (const r of list) if (drop(r)) dropReminderPlan(ctx, r.id)
      step.advancedReminders = list.filter((r) => !drop(r))
    } else {
      const list = ctx.snapshot.advancedReminders
      for (let i = list.length - 1; i >= 0; i -= 1) {
        const r = list[i]!
        if (r.todoId !== todo.id || !drop(r)) continue
        dropReminderPlan(ctx, r.id)
        list.splice(i, 1)
      }
    }
    if (follow) {
      const stamp = nowText(ctx)
      const reminder: AdvancedReminder = {
        id: newRecordId(),
        sourcePlanId: null,
        todoId: todo.id,
        remindAt: follow.remindAt,
        kind: 'follow_up',
        label: follow.label,
        offsetMinutes: null,
        repeatIntervalMinutes: follow.repeatIntervalMinutes ?? null,
        cycleMode: follow.cycleMode,
        ...(follow.calendarRule !== undefined ? { calendarRule: follow.calendarRule } : {}),
        repeatRemaining: follow.repeatRemaining ?? 0,
        repeatUntilDone: follow.repeatUntilDone,
        status: 'scheduled',
        firedAt: null,
        dismissedAt: null,
        createdAt: stamp,
        updatedAt: stamp,
      }
      if (step) step.advancedReminders = [...(step.advancedReminders ?? []), reminder]
      else ctx.snapshot.advancedReminders.push(reminder)
      recordReminderPlan(ctx, reminder)
    }
    target.followUpIntervalMinutes = null
  }

  let edit: ActionResult = unchanged(undefined)
  if (!sameTime(time, target.remindAt)) {
    const patch: Record<string, unknown> = { remindAt: time }
    if (fillDate && time !== null && !target.dueDate) patch.dueDate = `${dayKey(time)}T00:00:00`
    edit = step ? updateTodoStep(ctx, todo, step.id, patch) : updateTodo(ctx, todo, patch)
  }
  if (replacing) {
    markSeriesEdited(todo)
    if (step) {
      if (todo.repeatSeriesId) propagateSeriesEdit(ctx, todo, { steps: todo.steps })
    } else {
      copyReminderToSeries(ctx, todo)
    }
  }
  if (!replacing && !edit.changed) return nothing()
  touchRecord(ctx, todo)
  return merged(undefined, changedWith(undefined, true), edit)
}
