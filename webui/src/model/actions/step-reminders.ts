// Extra reminders of a step, kept on the step itself: adding, deleting and firing them, and the
// step's follow-up that reminds again until the step is done. Step reminders record no message
// when they fire; the scheduler shows them directly.
import { dayKey, toLocalTimestamp } from '../days'
import { newRecordId } from '../record-id'
import type { AdvancedReminder, TodoRecord, TodoStep } from '../records'
import { reminderDayKey } from '../reminders/time'
import {
  advanceCycle,
  crowded,
  followUpMinutes,
  FOLLOW_UP_UNTIL_DONE_LABEL,
  instantOf,
  intervalOf,
  MAX_ADVANCED_REMINDERS,
  newReminderRecord,
  nextCycle,
  type AdvancedReminderFields,
  type TimeInput,
} from './advanced-reminders'
import {
  changedWith,
  dropReminderPlan,
  findStep,
  recordReminderPlan,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { resolveRepeatTodo } from './occurrences'
import { markSeriesEdited } from './series-edit'

export const DEFAULT_STEP_REMINDER_LABEL = '子任务提醒'

interface StepTarget {
  todo: TodoRecord
  step: TodoStep
  /** Whether resolving made a projected occurrence a record. */
  created: boolean
}

function stepTarget(ctx: ActionContext, todoId: string, stepId: string): StepTarget | null {
  const resolved = resolveRepeatTodo(ctx, todoId)
  const todo = resolved.value
  const step = todo ? findStep(todo, stepId) : undefined
  return todo && step ? { todo, step, created: resolved.changed } : null
}

/** The day a repeating step's follow-ups belong to: that of its reminder, else of its due date. */
function stepReminderDay(step: TodoStep): string {
  return reminderDayKey(step.remindAt) || dayKey(step.dueDate)
}

/** Adds a reminder to an open step of an open to-do; null when refused. */
export function addStepAdvancedReminder(
  ctx: ActionContext,
  todoId: string,
  stepId: string,
  fields: AdvancedReminderFields,
): ActionResult<AdvancedReminder | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const target = stepTarget(ctx, todoId, stepId)
  const refuse = (): ActionResult<AdvancedReminder | null> => (target?.created ? changedWith(null, true) : unchanged(null))
  if (!target) return unchanged(null)
  const { todo, step } = target
  if (todo.deletedAt || todo.isDone || step.isDone) return refuse()
  const at = instantOf(fields.remindAt)
  if (!Number.isFinite(at) || at <= ctx.now.getTime()) return refuse()
  const own = step.advancedReminders ?? []
  if (own.filter((r) => r.status !== 'dismissed').length >= MAX_ADVANCED_REMINDERS) return refuse()
  if (crowded(own, at)) return refuse()
  const offset = typeof fields.offsetMinutes === 'number' && Number.isFinite(fields.offsetMinutes) ? fields.offsetMinutes : null
  const reminder = newReminderRecord(ctx, todo.id, at, fields, DEFAULT_STEP_REMINDER_LABEL, offset)
  recordReminderPlan(ctx, reminder)
  step.advancedReminders = [...own, reminder]
  markSeriesEdited(todo)
  touchRecord(ctx, todo)
  return changedWith(reminder, true)
}

/** Removes a step reminder together with the repetitions it spawned. */
export function deleteStepAdvancedReminder(ctx: ActionContext, todoId: string, stepId: string, id: string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const target = stepTarget(ctx, todoId, stepId)
  const list = target?.step.advancedReminders ?? []
  if (!target || !list.some((r) => r.id === id)) return target?.created ? changedWith(undefined, true) : unchanged(undefined)
  dropReminderPlan(ctx, id)
  target.step.advancedReminders = list.filter((r) => r.id !== id && r.sourcePlanId !== id)
  markSeriesEdited(target.todo)
  touchRecord(ctx, target.todo)
  return changedWith(undefined, true)
}

/** Marks a scheduled step reminder fired and arms its next repetition when it has one. */
export function fireStepAdvancedReminder(
  ctx: ActionContext,
  todoId: string,
  stepId: string,
  id: string,
  time: TimeInput = ctx.now,
): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todo = ctx.snapshot.todos.find((t) => t.id === todoId)
  const step = todo ? findStep(todo, stepId) : undefined
  const reminder = step?.advancedReminders?.find((r) => r.id === id)
  const now = instantOf(time)
  if (!todo || todo.isDone || todo.deletedAt || !step || step.isDone) return unchanged(undefined)
  if (!reminder || reminder.status !== 'scheduled' || !Number.isFinite(now)) return unchanged(undefined)
  const stamp = toLocalTimestamp(now)
  reminder.status = 'fired'
  reminder.firedAt = stamp
  reminder.updatedAt = stamp
  const untilDone = reminder.repeatUntilDone === true
  if (reminder.cycleMode) {
    advanceCycle(reminder, now)
  } else if (intervalOf(reminder) !== null && (untilDone || reminder.repeatRemaining > 0)) {
    const next = nextCycle(reminder, now)
    const counted = next !== null && (untilDone || next.slots <= reminder.repeatRemaining)
    const sameDay =
      next !== null && (!step.repeatRule || reminder.kind !== 'follow_up' || dayKey(next.at) === stepReminderDay(step))
    if (next && counted && sameDay) {
      step.advancedReminders = [
        ...(step.advancedReminders ?? []),
        {
          ...reminder,
          sourcePlanId: reminder.sourcePlanId || reminder.id,
          id: newRecordId(),
          status: 'scheduled',
          firedAt: null,
          remindAt: toLocalTimestamp(next.at),
          repeatRemaining: untilDone ? reminder.repeatRemaining : reminder.repeatRemaining - next.slots,
        },
      ]
    }
  }
  touchRecord(ctx, todo)
  return changedWith(undefined, true)
}

/** Sets (or with null clears) the minutes after which an unfinished step reminds again. */
export function setStepFollowUp(ctx: ActionContext, todoId: string, stepId: string, minutes: number | null): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const target = stepTarget(ctx, todoId, stepId)
  if (!target) return unchanged(undefined)
  const { todo, step } = target
  step.followUpIntervalMinutes = minutes === null ? null : followUpMinutes(minutes, true)
  markSeriesEdited(todo)
  const list = step.advancedReminders ?? []
  for (const r of list) if (r.repeatUntilDone === true) dropReminderPlan(ctx, r.id)
  step.advancedReminders = list.filter((r) => r.repeatUntilDone !== true)
  if (step.reminderFired) armStepFollowUp(ctx, todo.id, step.id)
  touchRecord(ctx, todo)
  return changedWith(undefined, true)
}

/** Schedules the step's first "until done" follow-up one interval after the given time. */
export function armStepFollowUp(
  ctx: ActionContext,
  todoId: string,
  stepId: string,
  from: TimeInput = ctx.now,
): ActionResult<AdvancedReminder | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const todo = ctx.snapshot.todos.find((t) => t.id === todoId)
  const step = todo ? findStep(todo, stepId) : undefined
  const interval = step?.followUpIntervalMinutes
  if (!todo || !step || step.isDone || !step.remindAt) return unchanged(null)
  if (typeof interval !== 'number' || !Number.isFinite(interval) || interval <= 0) return unchanged(null)
  if ((step.advancedReminders ?? []).some((r) => r.status === 'scheduled' && r.repeatUntilDone === true)) return unchanged(null)
  const at = instantOf(from) + interval * 60_000
  if (!Number.isFinite(at)) return unchanged(null)
  if (step.repeatRule && dayKey(at) !== stepReminderDay(step)) return unchanged(null)
  return addStepAdvancedReminder(ctx, todo.id, step.id, {
    remindAt: toLocalTimestamp(at),
    kind: 'follow_up',
    label: FOLLOW_UP_UNTIL_DONE_LABEL,
    repeatUntilDone: true,
    repeatIntervalMinutes: interval,
  })
}
