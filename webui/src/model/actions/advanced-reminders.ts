// Extra reminders of a to-do: adding and deleting them, firing them (a fired reminder records a
// message in the inbox and, when it cycles, arms its next time), and the follow-up that keeps
// reminding until the to-do is done.
import { dayKey, newRecordId, toDate, toLocalTimestamp } from '../dates'
import type { AdvancedReminder, AdvancedReminderKind, TodoRecord } from '../records'
import { isSnoozeReminder, nextCycleSlot, nextReminderCalendarTime, occurrenceLastDay } from '../reminders'
import { AFTER_WEEK_RULE } from '../repeat'
import {
  changedWith,
  dropReminderPlan,
  findTodo,
  nowText,
  recordReminderPlan,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { recordReminderMessage } from './fired-reminders'
import { copyReminderToSeries, resolveRepeatTodo } from './occurrences'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'

/** Most reminders one to-do or step holds that are not dismissed. */
export const MAX_ADVANCED_REMINDERS = 8
/** Two reminders of one owner closer than this would fire as one. */
export const REMINDER_SPACING_MS = 30_000
export const DEFAULT_REMINDER_LABEL = '高级提醒'
export const FOLLOW_UP_UNTIL_DONE_LABEL = '未完成继续提醒'
const MAX_LABEL = 60
const MINUTE_MS = 60_000

/** The fields a caller gives for a new reminder. */
export interface AdvancedReminderFields {
  remindAt: unknown
  kind?: AdvancedReminderKind | string
  label?: unknown
  offsetMinutes?: unknown
  repeatIntervalMinutes?: unknown
  repeatRemaining?: unknown
  repeatUntilDone?: unknown
}

export type TimeInput = Date | string | number

export function instantOf(value: unknown): number {
  if (value === null || value === undefined || value === '') return NaN
  if (value instanceof Date) return value.getTime()
  return toDate(value).getTime()
}

function wholeIn(value: unknown, low: number, high: number): number | null {
  if (typeof value !== 'number' || !Number.isFinite(value)) return null
  return Math.min(high, Math.max(low, Math.trunc(value)))
}

export function intervalOf(reminder: { repeatIntervalMinutes?: unknown }): number | null {
  const minutes = reminder.repeatIntervalMinutes
  return typeof minutes === 'number' && Number.isFinite(minutes) && minutes > 0 ? minutes : null
}

export function repeatsByCalendar(owner: { repeatRule?: unknown }): boolean {
  return typeof owner.repeatRule === 'string' && owner.repeatRule !== '' && owner.repeatRule !== AFTER_WEEK_RULE
}

/** Whether some scheduled reminder falls within the spacing of the time. */
export function crowded(reminders: readonly AdvancedReminder[], at: number): boolean {
  return reminders.some((r) => r.status === 'scheduled' && Math.abs(instantOf(r.remindAt) - at) < REMINDER_SPACING_MS)
}

/** A new scheduled reminder record built from the caller's fields (the caller has checked the time). */
export function newReminderRecord(
  ctx: ActionContext,
  todoId: string,
  at: number,
  fields: AdvancedReminderFields,
  defaultLabel: string,
  offsetMinutes: number | null,
): AdvancedReminder {
  const stamp = nowText(ctx)
  const label = typeof fields.label === 'string' ? fields.label.trim().slice(0, MAX_LABEL) : ''
  return {
    id: newRecordId(),
    sourcePlanId: null,
    todoId,
    remindAt: toLocalTimestamp(at),
    kind: (fields.kind ?? 'custom') as AdvancedReminderKind,
    label: label || defaultLabel,
    offsetMinutes,
    repeatIntervalMinutes: wholeIn(fields.repeatIntervalMinutes, 5, 10_080),
    repeatRemaining: wholeIn(fields.repeatRemaining, 0, 19) ?? 0,
    repeatUntilDone: fields.repeatUntilDone === true,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: stamp,
    updatedAt: stamp,
  }
}

/** The to-do's reminders that are not dismissed, by time, then by creation. */
export function advancedRemindersForTodo(ctx: ActionContext, todoId: string): AdvancedReminder[] {
  return advancedRemindersInOrder(ctx.snapshot.advancedReminders.filter((r) => r.todoId === todoId && r.status !== 'dismissed'))
}

/** The reminders by time, then by creation, in a new list. */
export function advancedRemindersInOrder(reminders: readonly AdvancedReminder[]): AdvancedReminder[] {
  return [...reminders].sort((a, b) => compareText(a.remindAt, b.remindAt) || compareText(a.createdAt, b.createdAt))
}

function compareText(a: unknown, b: unknown): number {
  const x = String(a ?? '')
  const y = String(b ?? '')
  return x < y ? -1 : x > y ? 1 : 0
}

/** Adds a reminder to an open to-do; null when refused (past time, too many, too close to another). */
export function addAdvancedReminder(
  ctx: ActionContext,
  todoId: string,
  fields: AdvancedReminderFields,
): ActionResult<AdvancedReminder | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const resolved = resolveRepeatTodo(ctx, todoId)
  const refuse = (): ActionResult<AdvancedReminder | null> =>
    resolved.changed ? changedWith(null, true) : unchanged(null)
  const todo = resolved.value
  if (!todo || todo.deletedAt || todo.isDone) return refuse()
  const at = instantOf(fields.remindAt)
  if (!Number.isFinite(at) || at <= ctx.now.getTime()) return refuse()
  const own = ctx.snapshot.advancedReminders.filter((r) => r.todoId === todo.id)
  if (own.filter((r) => r.status !== 'dismissed').length >= MAX_ADVANCED_REMINDERS) return refuse()
  if (todo.remindAt && Math.abs(instantOf(todo.remindAt) - at) < REMINDER_SPACING_MS) return refuse()
  if (crowded(own, at)) return refuse()
  const reminder = newReminderRecord(
    ctx,
    todo.id,
    at,
    fields,
    DEFAULT_REMINDER_LABEL,
    fields.offsetMinutes === null || fields.offsetMinutes === undefined ? null : wholeIn(fields.offsetMinutes, 1, 525_600),
  )
  ctx.snapshot.advancedReminders.push(reminder)
  markSeriesEdited(todo)
  recordReminderPlan(ctx, reminder)
  copyReminderToSeries(ctx, todo)
  return changedWith(reminder, true)
}

/** Removes a reminder and its plan; false when read-only or unknown. */
export function deleteAdvancedReminder(ctx: ActionContext, id: string): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const list = ctx.snapshot.advancedReminders
  const index = list.findIndex((r) => r.id === id)
  if (index < 0) return unchanged(false)
  const [reminder] = list.splice(index, 1)
  dropReminderPlan(ctx, id)
  const todo = findTodo(ctx, reminder!.todoId)
  if (todo) {
    markSeriesEdited(todo)
    copyReminderToSeries(ctx, todo)
  }
  return changedWith(true, true)
}

// --- cycles ----------------------------------------------------------------------------------

export interface CycleTime {
  /** Milliseconds. */
  at: number
  /** Repetitions passed to reach it. */
  slots: number
}

/** The next repetition of a cycling reminder strictly after the later of its time and now. */
export function nextCycle(reminder: AdvancedReminder, now: number): CycleTime | null {
  const interval = intervalOf(reminder)
  if (interval === null) return null
  const base = instantOf(reminder.remindAt)
  if (reminder.cycleMode && Number.isFinite(base)) {
    const slot = nextCycleSlot(reminder, reminder.remindAt, Math.max(base, now) + 1)
    return slot ? { at: slot.nextAt, slots: slot.slots } : null
  }
  const from = Number.isFinite(base) ? Math.max(base, now) : now
  return { at: from + interval * MINUTE_MS, slots: 1 }
}

/** The next time of a calendar rule after the later of the reminder's time and now, with the rule times passed. */
function nextCalendarTime(reminder: AdvancedReminder, now: number): CycleTime | null {
  const base = instantOf(reminder.remindAt)
  const from = Number.isFinite(base) ? Math.max(base, now) : now
  const at = nextReminderCalendarTime(reminder.calendarRule, from + 1)
  if (at === null) return null
  if (reminder.repeatUntilDone === true || !Number.isFinite(base)) return { at, slots: 1 }
  // Count the rule times between the reminder's own time and the next one; past the remaining
  // repetitions the count no longer matters.
  let slots = 0
  let cursor: number | null = base
  while (cursor !== null && cursor < at && slots <= reminder.repeatRemaining) {
    cursor = nextReminderCalendarTime(reminder.calendarRule, cursor + 1)
    slots += 1
  }
  return { at, slots }
}

/** Arms a fired cycling reminder for its next time; false when it stays fired. */
export function advanceCycle(reminder: AdvancedReminder, now: number): boolean {
  if (intervalOf(reminder) === null) return false
  const next = reminder.calendarRule != null ? nextCalendarTime(reminder, now) : nextCycle(reminder, now)
  if (!next) return false
  const untilDone = reminder.repeatUntilDone === true
  if (!untilDone && next.slots > reminder.repeatRemaining) return false
  if (!untilDone) reminder.repeatRemaining -= next.slots
  reminder.remindAt = toLocalTimestamp(next.at)
  reminder.status = 'scheduled'
  reminder.firedAt = null
  return true
}

/** Whether a follow-up time still belongs to the to-do's occurrence (always for a to-do that does not repeat by calendar). */
function withinOccurrence(todo: TodoRecord | undefined, at: number): boolean {
  if (!todo || !repeatsByCalendar(todo)) return true
  return dayKey(at) <= occurrenceLastDay(todo)
}

/**
 * Fires a scheduled reminder: records its message, marks it fired and arms its next repetition
 * (in place for cycles and "until done", as a copy for a counted repetition). Null when the
 * reminder is unknown or not scheduled.
 */
export function fireAdvancedReminder(
  ctx: ActionContext,
  id: string,
  time: TimeInput = ctx.now,
  scheduledAt?: string | null,
): ActionResult<AdvancedReminder | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const reminder = ctx.snapshot.advancedReminders.find((r) => r.id === id)
  const now = instantOf(time)
  if (!reminder || reminder.status !== 'scheduled' || !Number.isFinite(now)) return unchanged(null)
  const stamp = toLocalTimestamp(now)
  recordReminderMessage(ctx, {
    todoId: reminder.todoId,
    scheduledAt: scheduledAt || reminder.remindAt,
    kind: isSnoozeReminder(reminder) ? 'snooze' : reminder.kind,
    sourceReminderId: reminder.sourcePlanId || reminder.id,
    firedAt: stamp,
  })
  reminder.status = 'fired'
  reminder.firedAt = stamp
  reminder.updatedAt = stamp

  const todo = findTodo(ctx, reminder.todoId)
  const interval = intervalOf(reminder)
  if (reminder.cycleMode) {
    advanceCycle(reminder, now)
  } else if (reminder.repeatUntilDone === true && interval !== null) {
    const next = nextCycle(reminder, now)
    if (next && withinOccurrence(todo, next.at)) {
      reminder.remindAt = toLocalTimestamp(next.at)
      reminder.status = 'scheduled'
      reminder.firedAt = null
    }
  } else if (interval !== null && reminder.repeatRemaining > 0) {
    const next = nextCycle(reminder, now)
    const inDay = reminder.kind !== 'follow_up' || withinOccurrence(todo, next?.at ?? NaN)
    if (next && next.slots <= reminder.repeatRemaining && inDay) {
      ctx.snapshot.advancedReminders.push({
        ...reminder,
        sourcePlanId: reminder.sourcePlanId || reminder.id,
        id: newRecordId(),
        remindAt: toLocalTimestamp(next.at),
        repeatRemaining: reminder.repeatRemaining - next.slots,
        status: 'scheduled',
        firedAt: null,
        dismissedAt: null,
        updatedAt: stamp,
      })
    }
  }
  return changedWith(reminder, true)
}

// --- follow-up of to-dos ---------------------------------------------------------------------

/** Clamps a follow-up interval to 5..1440 minutes; what is not a number becomes 30. */
export function followUpMinutes(minutes: unknown, zeroIsDefault = false): number {
  if (typeof minutes !== 'number' || !Number.isFinite(minutes)) return 30
  const whole = Math.trunc(minutes)
  if (whole === 0 && zeroIsDefault) return 30
  return Math.min(1440, Math.max(5, whole))
}

function removeUntilDone(ctx: ActionContext, list: AdvancedReminder[], owner: (r: AdvancedReminder) => boolean): void {
  for (let i = list.length - 1; i >= 0; i -= 1) {
    const r = list[i]!
    if (!owner(r) || r.repeatUntilDone !== true) continue
    dropReminderPlan(ctx, r.id)
    list.splice(i, 1)
  }
}

/** Sets (or with null clears) the minutes after which an unfinished to-do reminds again. */
export function setTodoFollowUp(ctx: ActionContext, todoId: string, minutes: number | null): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todo = findTodo(ctx, todoId)
  if (!todo || todo.deletedAt) return unchanged(undefined)
  todo.followUpIntervalMinutes = minutes === null ? null : followUpMinutes(minutes)
  if (todo.repeatSeriesId) {
    markSeriesEdited(todo)
    propagateSeriesEdit(ctx, todo, { followUpIntervalMinutes: todo.followUpIntervalMinutes })
  }
  removeUntilDone(ctx, ctx.snapshot.advancedReminders, (r) => r.todoId === todo.id)
  if (todo.followUpIntervalMinutes !== null && todo.reminderFired && !todo.isDone) {
    armTodoFollowUp(ctx, todo.id, ctx.now)
  }
  touchRecord(ctx, todo)
  return changedWith(undefined, true)
}

/** Schedules the first "until done" follow-up one interval after the given time. */
export function armTodoFollowUp(ctx: ActionContext, todoId: string, from: TimeInput): ActionResult<AdvancedReminder | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const todo = findTodo(ctx, todoId)
  const interval = todo?.followUpIntervalMinutes
  if (!todo || todo.isDone || todo.deletedAt || !todo.remindAt) return unchanged(null)
  if (typeof interval !== 'number' || !Number.isFinite(interval) || interval <= 0) return unchanged(null)
  const list = ctx.snapshot.advancedReminders
  if (list.some((r) => r.todoId === todo.id && r.status === 'scheduled' && r.repeatUntilDone === true)) return unchanged(null)
  const at = instantOf(from) + interval * MINUTE_MS
  if (!Number.isFinite(at) || !withinOccurrence(todo, at)) return unchanged(null)
  const stamp = nowText(ctx)
  const reminder: AdvancedReminder = {
    id: newRecordId(),
    sourcePlanId: null,
    todoId: todo.id,
    remindAt: toLocalTimestamp(at),
    kind: 'follow_up',
    label: FOLLOW_UP_UNTIL_DONE_LABEL,
    offsetMinutes: null,
    repeatIntervalMinutes: interval,
    repeatRemaining: 0,
    repeatUntilDone: true,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: stamp,
    updatedAt: stamp,
  }
  list.push(reminder)
  return changedWith(reminder, true)
}
