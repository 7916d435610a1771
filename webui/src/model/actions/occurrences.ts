// Occurrences of repeating to-dos as records: one record per occurrence, all sharing the series
// id. Creates the record of an occurrence (with its steps and reminder plans copied), turns a
// projected occurrence into a record, and fills in the occurrences up to today.
import { addDays, addDaysToKey, dayKey, daysBetweenKeys, isDayKey, toDate, toLocalTimestamp } from '../days'
import { newRecordId } from '../record-id'
import type { AdvancedReminder, TodoRecord, TodoStep } from '../records'
import { advancedReminderTime, reminderPlansForTodo, type ReminderRecord } from '../reminders'
import {
  AFTER_WEEK_RULE,
  copyData,
  copyStepsForOccurrence,
  nextRepeatKey,
  occurrenceDay,
  occurrenceId,
  parseOccurrenceId,
  repeatOccurrences,
  seriesContentVersions,
  seriesKey,
  shiftReminderToDay,
} from '../repeat'
import { moveScheduleToDay } from '../schedule'
import {
  changedWith,
  findTodo,
  nowText,
  recordReminderPlan,
  reminderPlanMap,
  suppressedOccurrences,
  todayOf,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'

/** A to-do repeating by a calendar rule without an occurrence day takes its due day. */
export function fixOccurrenceDate(todo: TodoRecord): void {
  if (todo.repeatRule && todo.repeatRule !== AFTER_WEEK_RULE && !todo.repeatOccurrenceDate) {
    todo.repeatOccurrenceDate = dayKey(todo.dueDate) || null
  }
}

/** The day of the next occurrence; "after-week" counts from now, other rules from the occurrence day. */
export function nextOccurrenceDay(ctx: ActionContext, todo: TodoRecord): string | null {
  if (!todo.repeatRule) return null
  const from = todo.repeatRule === AFTER_WEEK_RULE ? todayOf(ctx) : occurrenceDay(todo) || todayOf(ctx)
  return nextRepeatKey(todo.repeatRule, from)
}

function parses(value: unknown): boolean {
  return typeof value === 'string' && value !== '' && !Number.isNaN(toDate(value).getTime())
}

function planId(plan: { id: string; sourcePlanId?: string | null }): string {
  if (plan.sourcePlanId) return plan.sourcePlanId
  const at = plan.id.lastIndexOf(':rem:')
  return at >= 0 ? plan.id.slice(at + ':rem:'.length) : plan.id
}

/** Gives the target the reminder plans of the source, timed for the target. */
export function copyReminderPlans(ctx: ActionContext, source: TodoRecord, target: TodoRecord): void {
  const reminders = ctx.snapshot.advancedReminders
  const plans = reminderPlansForTodo(source.id, reminders, reminderPlanMap(ctx))
  const fromDay = dayKey(source.dueDate) || todayOf(ctx)
  const toDay = dayKey(target.dueDate) || fromDay
  const stamp = nowText(ctx)
  for (const plan of plans) {
    const remindAt =
      plan.calendarRule != null
        ? advancedReminderTime(plan, target)
        : shiftReminderToDay(advancedReminderTime(plan, source), fromDay, toDay)
    if (!remindAt) continue
    const key = planId(plan)
    const id = `${target.id}:rem:${key}`
    if (reminders.some((r) => r.id === id)) continue
    const reminder = {
      ...copyData(plan),
      id,
      sourcePlanId: key,
      todoId: target.id,
      remindAt,
      status: 'scheduled',
      firedAt: null,
      dismissedAt: null,
      createdAt: stamp,
      updatedAt: stamp,
    } as AdvancedReminder
    reminders.push(reminder)
    recordReminderPlan(ctx, reminder)
  }
}

function stepReminderCopies(
  ctx: ActionContext,
  source: TodoRecord,
  sourceStep: TodoStep,
  copy: TodoStep,
  occurrence: TodoRecord,
  shift: number,
): AdvancedReminder[] {
  const plans = reminderPlansForTodo(source.id, (sourceStep.advancedReminders ?? []) as ReminderRecord[], reminderPlanMap(ctx))
  const stamp = nowText(ctx)
  return plans.map((plan, index) => {
    const relative = advancedReminderTime(plan, sourceStep)
    const shifted = relative ? shiftReminderToDay(relative, dayKey(relative), addDaysToKey(dayKey(relative), shift)) : null
    const remindAt = plan.calendarRule != null ? advancedReminderTime(plan, copy) : (shifted ?? relative)
    const reminder = {
      ...copyData(plan),
      id: `${copy.id}:rem:${index}`,
      todoId: occurrence.id,
      remindAt: remindAt ?? plan.remindAt ?? '',
      status: 'scheduled',
      firedAt: null,
      dismissedAt: null,
      createdAt: stamp,
      updatedAt: stamp,
    } as AdvancedReminder
    recordReminderPlan(ctx, reminder)
    return reminder
  })
}

/** Creates the record of an occurrence of the source's series; null when it may not or need not exist. */
export function createOccurrence(ctx: ActionContext, source: TodoRecord, day?: string | null, force = false): TodoRecord | null {
  fixOccurrenceDate(source)
  const target = day ?? nextOccurrenceDay(ctx, source)
  if (!target || !isDayKey(target)) return null
  const today = todayOf(ctx)
  if (suppressedOccurrences(ctx).includes(occurrenceId(source.repeatSeriesId || source.id, target))) return null
  if (!force && source.repeatRule !== AFTER_WEEK_RULE && target > today) return null

  const series = source.repeatSeriesId || newRecordId()
  const todos = ctx.snapshot.todos
  if (todos.some((todo) => (todo.repeatSeriesId === series || todo.id === series) && occurrenceDay(todo) === target)) return null
  if (source.repeatSeriesId !== series) source.repeatSeriesId = series

  const sourceDay = dayKey(source.dueDate)
  let remindAt: string | null = null
  if (parses(source.remindAt)) {
    if (sourceDay) remindAt = shiftReminderToDay(source.remindAt, sourceDay, target)
    else {
      const days = Math.max(1, Math.round(daysBetweenKeys(today, target)))
      remindAt = toLocalTimestamp(addDays(toDate(source.remindAt), days))
    }
  }
  const id = occurrenceId(series, target)
  const shift = sourceDay ? Math.round(daysBetweenKeys(sourceDay, target)) : 0
  const stamp = nowText(ctx)
  let bottom = 0
  for (const todo of todos) if (Number.isFinite(todo.sortOrder)) bottom = Math.max(bottom, todo.sortOrder + 1)

  const record: TodoRecord = {
    ...copyData(source),
    id,
    isDone: false,
    progressPercent: 0,
    completedAt: null,
    completionTimeChanges: [],
    ...moveScheduleToDay(source.dueDate, source.dueEndDate, target, source.scheduleHasTime === true),
    remindAt,
    reminderFired: false,
    repeatSeriesId: series,
    reminderAcknowledgedAt: null,
    repeatParentId: source.id,
    repeatOccurrenceDate: target,
    repeatOccurrenceEdited: false,
    steps: copyStepsForOccurrence(source.steps, (_step, index) => `${id}:step:${index}`, shift),
    createdAt: stamp,
    updatedAt: stamp,
    sortOrder: bottom,
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
  }
  if (!record.scheduleHasTime) delete record.scheduleHasTime
  todos.push(record)
  copyReminderPlans(ctx, source, record)
  record.steps.forEach((copy, index) => {
    const sourceStep = source.steps[index]
    if (sourceStep) copy.advancedReminders = stepReminderCopies(ctx, source, sourceStep, copy, record, shift)
  })
  return record
}

/** The record with the id; a projected occurrence id creates the occurrence from its source. */
export function resolveRepeatTodo(ctx: ActionContext, id: string): ActionResult<TodoRecord | undefined> {
  const existing = findTodo(ctx, id)
  if (existing) return unchanged(existing)
  const parsed = parseOccurrenceId(id)
  if (!ctx.mutationsAllowed || parsed === null) return unchanged(undefined)
  const projected = repeatOccurrences(ctx.snapshot.todos, parsed.day, parsed.day, todayOf(ctx), suppressedOccurrences(ctx)).find(
    (todo) => todo.id === id,
  ) as (TodoRecord & { repeatProjectionSourceId?: string }) | undefined
  const source = projected?.repeatProjectionSourceId ? findTodo(ctx, projected.repeatProjectionSourceId) : undefined
  if (!source) return unchanged(undefined)
  createOccurrence(ctx, source, parsed.day, true)
  const created = findTodo(ctx, id)
  return created ? changedWith(created, true) : unchanged(undefined)
}

function repeatsByCalendar(todo: TodoRecord): boolean {
  return Boolean(todo.repeatRule) && todo.repeatRule !== AFTER_WEEK_RULE && occurrenceDay(todo) !== ''
}

/** Most occurrences one series gets per calendar pass; the rest follow in the next slice. */
export const CALENDAR_PASS_LIMIT = 400

/**
 * Creates the records of every occurrence from the start day up to the earlier of the end day and
 * today. `value` is the number created; at `CALENDAR_PASS_LIMIT` or more the caller runs the pass
 * again shortly, so that a long gap is filled in slices.
 */
export function ensureCalendarRepeatOccurrences(ctx: ActionContext, end?: string, start?: string): ActionResult<number> {
  const today = todayOf(ctx)
  const last = end ?? today
  const first = start ?? today
  if (!ctx.mutationsAllowed || !isDayKey(last) || !isDayKey(first) || last < first) return unchanged(0)
  const limit = last < today ? last : today
  const suppressed = new Set(suppressedOccurrences(ctx))

  const groups = new Map<string, TodoRecord[]>()
  for (const todo of ctx.snapshot.todos) {
    if (!repeatsByCalendar(todo)) continue
    const key = seriesKey(todo)
    const group = groups.get(key)
    if (group) group.push(todo)
    else groups.set(key, [todo])
  }
  let created = 0
  for (const [key, members] of groups) {
    members.sort((a, b) => (occurrenceDay(a) < occurrenceDay(b) ? -1 : occurrenceDay(a) > occurrenceDay(b) ? 1 : 0))
    const byDay = new Map(members.map((member) => [occurrenceDay(member), member]))
    const content = seriesContentVersions(members)
    let cursor = members[0]!
    let cursorDay = occurrenceDay(cursor)
    // Skip over occurrences that exist or were removed.
    for (let i = 0; i < members.length + suppressed.size; i += 1) {
      const next = nextRepeatKey(content.forDay(cursorDay)?.repeatRule ?? cursor.repeatRule, cursorDay)
      if (next === null || next > limit) break
      const member = byDay.get(next)
      if (member) cursor = member
      else if (!suppressed.has(occurrenceId(key, next))) break
      cursorDay = next
    }
    let made = 0
    while (made < CALENDAR_PASS_LIMIT) {
      const template = content.forDay(cursorDay) ?? cursor
      const next = nextRepeatKey(template.repeatRule, cursorDay)
      if (next === null || next > limit) break
      const source = content.forDay(next) ?? template
      if (createOccurrence(ctx, source, next, true)) made += 1
      const member = findTodo(ctx, occurrenceId(key, next)) ?? byDay.get(next)
      if (member) cursor = member
      else if (!suppressed.has(occurrenceId(key, next))) break
      cursorDay = next
    }
    created += made
  }
  return created > 0 ? changedWith(created, true) : unchanged(0)
}

// --- reminders along a series ----------------------------------------------------------------

/** Removes (or, by default, dismisses) the reminders of a to-do and its steps. */
export function clearTodoReminders(ctx: ActionContext, todo: TodoRecord, remove = false): void {
  const list = ctx.snapshot.advancedReminders
  const plans = reminderPlanMap(ctx)
  const stamp = nowText(ctx)
  const dismiss = (reminder: AdvancedReminder): void => {
    if (reminder.status !== 'scheduled') return
    reminder.status = 'dismissed'
    reminder.dismissedAt = stamp
    reminder.updatedAt = stamp
  }
  if (remove) {
    for (let i = list.length - 1; i >= 0; i -= 1) {
      if (list[i]!.todoId !== todo.id) continue
      delete plans[list[i]!.id]
      list.splice(i, 1)
    }
    todo.remindAt = null
  } else {
    for (const reminder of list) {
      if (reminder.todoId !== todo.id) continue
      dismiss(reminder)
      delete plans[reminder.id]
    }
    for (const step of todo.steps) {
      if (!step.reminderFired) step.remindAt = null
      step.followUpIntervalMinutes = null
      step.advancedReminders?.forEach(dismiss)
    }
    if (!todo.reminderFired) todo.remindAt = null
  }
  todo.followUpIntervalMinutes = null
}

/** Carries the to-do's reminder to the later open occurrences of its series. */
export function copyReminderToSeries(ctx: ActionContext, todo: TodoRecord): void {
  if (!todo.repeatSeriesId || todo.isDone || todo.deletedAt) return
  const day = occurrenceDay(todo)
  const stamp = nowText(ctx)
  for (const member of ctx.snapshot.todos) {
    if (member === todo || member.repeatSeriesId !== todo.repeatSeriesId) continue
    if (member.deletedAt || member.isDone || occurrenceDay(member) < day) continue
    const remindAt = shiftReminderToDay(todo.remindAt, dayKey(todo.dueDate) || day, dayKey(member.dueDate) || occurrenceDay(member))
    const before = member.remindAt
    clearTodoReminders(ctx, member, true)
    member.remindAt = remindAt
    if (before !== remindAt) member.reminderFired = false
    member.followUpIntervalMinutes = todo.followUpIntervalMinutes ?? null
    copyReminderPlans(ctx, todo, member)
    member.updatedAt = stamp
  }
}
