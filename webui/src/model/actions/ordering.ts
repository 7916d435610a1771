// Manual ordering of to-dos by drag and drop in the quadrant view and the calendar, and moving a
// to-do to another calendar day. A reorder only moves a to-do among to-dos of the same done and pin
// state (and, by sort mode, the same priority or schedule) and hands the group's existing order
// values out again, so the order values of every other to-do stay valid.
import { dayKey, isDayKey } from '../days'
import type { TodoRecord } from '../records'
import { AFTER_WEEK_RULE, nextRepeatKey, occurrenceDay, occurrenceId, seriesTemplateForDay, shiftReminderToDay } from '../repeat'
import { scheduleRange } from '../schedule'
import { baseTodoOrder, normalizeSortMode, scheduleComparator } from '../todo-order'
import { carriesOverdueToToday, rescheduleTodo, showsOnDay } from '../todo-days'
import {
  changedWith,
  merged,
  reminderPlanMap,
  seriesMembers,
  suppressedOccurrences,
  todayOf,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import type { DropPosition } from './context'
import { createOccurrence, fixOccurrenceDate } from './occurrences'
import { retimeAdvancedReminders } from './reminder-times'
import { markSeriesEdited } from './series-edit'
import { resolveTodos } from './trash'

export const MOVE_READ_ONLY = '当前仅可查看，不能移动待办'
export const MOVE_INVALID_DAY = '目标日期无效'
export const MOVE_MISSING = '待办已不存在'
export const MOVE_DONE_TO_OTHER_DAY = '已完成待办不能跨日期改期'
export const REORDER_SAME_DAY_ONLY = '只能在同一日期内调整顺序，不能跨日期拖动'
export const REORDER_SAME_STATE_ONLY = '请在相同完成状态、置顶状态的待办之间排序'
export const REORDER_SAME_PRIORITY_ONLY = '按优先级排序时，只能调整相同优先级的待办'
export const REORDER_SAME_SCHEDULE_ON_DAY = '按安排时间排序时，只能调整时间相同的待办；调整日期请跨日期拖动'
export const REORDER_SAME_SCHEDULE = '按安排时间排序时，只能调整时间相同的待办'
export const REORDER_IN_LIST_ONLY = '只能在当前列表内调整顺序'

const EARLIEST_VERSION_INSTANT = '0001-01-01T00:00:00.000Z'
const SERIES_WALK_LIMIT = 366

function orderValue(todo: TodoRecord): number {
  const value = todo.isPinned ? todo.pinOrder : todo.sortOrder
  return Number.isFinite(value) ? value : 0
}

function setOrderValue(todo: TodoRecord, value: number): void {
  if (todo.isPinned) todo.pinOrder = value
  else todo.sortOrder = value
}

/** The list with `moved` taken out and put before or after `target`; null when the target is not in it. */
function movedWithin<T>(list: readonly T[], moved: T, target: T | null, position: DropPosition): T[] | null {
  const rest = list.filter((item) => item !== moved)
  if (target === null) return [...rest, moved]
  const at = rest.indexOf(target)
  if (at < 0) return null
  rest.splice(position === 'before' ? at : at + 1, 0, moved)
  return rest
}

function sameSequence<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index])
}

/** Gives the members, in their new order, the order values they held in their old order. */
function handOutValues(ctx: ActionContext, oldOrder: readonly TodoRecord[], newOrder: readonly TodoRecord[], values?: number[]): void {
  const taken = values ?? oldOrder.map(orderValue)
  newOrder.forEach((todo, index) => {
    setOrderValue(todo, taken[index]!)
    touchRecord(ctx, todo)
  })
}

function sortMode(ctx: ActionContext): 'default' | 'priority' | 'schedule' {
  return normalizeSortMode(ctx.snapshot.settings.todoListSortMode)
}

/** Whether `other` may share a reorder group with `moved` under the sort mode, judged on the day. */
function fitsMode(ctx: ActionContext, moved: TodoRecord, other: TodoRecord, day: string): boolean {
  const mode = sortMode(ctx)
  if (mode === 'priority') return other.priority === moved.priority
  if (mode === 'schedule') return moved.isPinned || scheduleComparator({ day })(moved, other) === 0
  return true
}

// --- quadrant view ------------------------------------------------------------------------------

/** Reorders a to-do among the to-dos shown in its quadrant, `displayedIds` in display order. */
export function reorderQuadrantTodo(
  ctx: ActionContext,
  id: string,
  targetId: string,
  displayedIds: readonly string[],
  position: DropPosition = 'after',
): ActionResult {
  if (!ctx.mutationsAllowed || id === targetId) return unchanged(undefined)
  const resolved = resolveTodos(ctx, [id, targetId])
  const byId = new Map(ctx.snapshot.todos.map((todo) => [todo.id, todo]))
  const moved = byId.get(id)
  const target = byId.get(targetId)
  const noChange = resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
  if (!moved || !target || moved.deletedAt || target.deletedAt || moved.isDone || target.isDone) return noChange
  if (moved.isPinned !== target.isPinned) return noChange
  const today = todayOf(ctx)
  if (!fitsMode(ctx, moved, target, today)) return noChange

  const group: TodoRecord[] = []
  for (const shownId of displayedIds) {
    const todo = byId.get(shownId)
    if (!todo || todo.deletedAt || todo.isDone || todo.isPinned !== moved.isPinned || group.includes(todo)) continue
    if (todo === moved || fitsMode(ctx, moved, todo, today)) group.push(todo)
  }
  if (!group.includes(moved)) group.push(moved)
  const reordered = movedWithin(group, moved, target, position)
  if (reordered === null) return noChange

  // Sorted, then made strictly monotonic, so that equal stored values still give a definite order.
  const values = group.map(orderValue).sort((a, b) => (moved.isPinned ? b - a : a - b))
  for (let i = 1; i < values.length; i += 1) {
    if (moved.isPinned ? values[i]! >= values[i - 1]! : values[i]! <= values[i - 1]!) {
      values[i] = values[i - 1]! + (moved.isPinned ? -1 : 1)
    }
  }
  handOutValues(ctx, group, reordered, values)
  return changedWith(undefined, resolved.changed)
}

// --- calendar -----------------------------------------------------------------------------------

export interface CalendarMoveOptions {
  targetId?: string | null
  position?: DropPosition
  /** The calendar carries overdue to-dos to today. */
  carryOverdue?: boolean
  /** The day of a multi-day to-do the drag picked it up at. */
  grabbedDay?: string | null
  /** Move the reminder times along with the schedule. */
  shiftReminders?: boolean
}

function showsOn(ctx: ActionContext, todo: TodoRecord, day: string, carryOverdue: boolean): boolean {
  const settings = ctx.snapshot.settings
  const carry = carryOverdue && carriesOverdueToToday(todo, settings)
  return showsOnDay(todo, day, settings.todoDateMode, carry, todayOf(ctx))
}

function versionInstant(version: string | null | undefined): string {
  const instant = typeof version === 'string' ? version.split('|')[1] : undefined
  return instant && !Number.isNaN(Date.parse(instant)) ? instant : EARLIEST_VERSION_INSTANT
}

/**
 * Makes sure the series keeps an occurrence after the one that leaves its day: the first later date
 * of the rule whose occurrence is not done, deleted or suppressed gets a record, also when that date
 * lies ahead (the series would otherwise have no next occurrence until the calendar pass reaches it),
 * and a content version that starts on that date.
 */
function keepNextOccurrence(ctx: ActionContext, todo: TodoRecord): void {
  const rule = todo.repeatRule
  const series = todo.repeatSeriesId
  const from = occurrenceDay(todo)
  if (!rule || rule === AFTER_WEEK_RULE || !series || !from) return
  const members = seriesMembers(ctx, todo)
  const template = seriesTemplateForDay(members, from) ?? todo
  const suppressed = new Set(suppressedOccurrences(ctx))
  const byDay = new Map<string, TodoRecord>()
  for (const member of members) if (member !== todo) byDay.set(occurrenceDay(member), member)
  let day = from
  for (let i = 0; i < SERIES_WALK_LIMIT; i += 1) {
    const next = nextRepeatKey(template.repeatRule ?? rule, day)
    if (next === null || next <= day) return
    day = next
    const existing = byDay.get(day)
    if (existing && (existing.isDone || existing.deletedAt)) continue
    if (suppressed.has(occurrenceId(series, day))) continue
    const record = existing ?? createOccurrence(ctx, template, day, true)
    if (record && !(record.repeatContentVersion ?? '').startsWith(day)) {
      record.repeatContentVersion = `${day}|${versionInstant(template.repeatContentVersion)}|calendar-baseline:${day}`
      touchRecord(ctx, record)
    }
    return
  }
}

function shiftTodoReminders(ctx: ActionContext, todo: TodoRecord, before: { remindAt: string | null; dueDate: string | null }, grabbedDay: string | null): void {
  if (!before.remindAt) return
  const fromDay = dayKey(before.dueDate) || grabbedDay || todayOf(ctx)
  const toDay = dayKey(todo.dueDate)
  if (!toDay) return
  const shifted = shiftReminderToDay(before.remindAt, fromDay, toDay)
  if (shifted !== null) todo.remindAt = shifted
  todo.reminderFired = false
  todo.reminderAcknowledgedAt = null
  retimeAdvancedReminders(ctx, todo)
  const plans = reminderPlanMap(ctx)
  for (const reminder of ctx.snapshot.advancedReminders) {
    if (reminder.todoId !== todo.id || reminder.kind !== 'custom' || reminder.status !== 'scheduled') continue
    const moved = shiftReminderToDay(reminder.remindAt, fromDay, toDay)
    if (moved === null) continue
    reminder.remindAt = moved
    touchRecord(ctx, reminder as { updatedAt: string | null })
    const plan = plans[reminder.id]
    if (plan) plan.remindAt = moved
  }
}

/**
 * Moves a to-do to another calendar day, or reorders it within the day it is shown on. The value
 * (and notice) is the refusal text, or empty text on success.
 */
export function moveCalendarTodo(ctx: ActionContext, id: string, day: string, options: CalendarMoveOptions = {}): ActionResult<string> {
  const refuse = (text: string, resolvedChanged = false): ActionResult<string> =>
    resolvedChanged ? { changed: true, structural: true, notice: text, value: text } : unchanged(text, text)
  if (!ctx.mutationsAllowed) return refuse(MOVE_READ_ONLY)
  if (!isDayKey(day)) return refuse(MOVE_INVALID_DAY)
  const { targetId = null, position = 'after', carryOverdue = false, grabbedDay = null, shiftReminders = false } = options
  const resolved = resolveTodos(ctx, targetId ? [id, targetId] : [id])
  const todo = ctx.snapshot.todos.find((candidate) => candidate.id === id)
  if (!todo || todo.deletedAt) return refuse(MOVE_MISSING, resolved.changed)
  const target = targetId ? (ctx.snapshot.todos.find((candidate) => candidate.id === targetId) ?? null) : null
  const shown = showsOn(ctx, todo, day, carryOverdue)

  const toOtherDay = grabbedDay ? grabbedDay !== day : !shown
  if (toOtherDay) {
    if (todo.isDone) return refuse(MOVE_DONE_TO_OTHER_DAY, resolved.changed)
    const before = { remindAt: todo.remindAt, dueDate: todo.dueDate }
    fixOccurrenceDate(todo)
    keepNextOccurrence(ctx, todo)
    Object.assign(todo, rescheduleTodo(todo, day, grabbedDay))
    if (todo.scheduleHasTime !== true) delete todo.scheduleHasTime
    markSeriesEdited(todo)
    if (shiftReminders) shiftTodoReminders(ctx, todo, before, grabbedDay)
    touchRecord(ctx, todo)
    const moved = changedWith('', resolved.changed)
    const placeable =
      target !== null &&
      target !== todo &&
      !target.deletedAt &&
      !target.isDone &&
      target.isPinned === todo.isPinned &&
      fitsMode(ctx, todo, target, day)
    if (!placeable) return moved
    const placed = moveCalendarTodo(ctx, id, day, { targetId, position, carryOverdue, grabbedDay: day })
    return merged('', moved, { ...placed, notice: null })
  }

  if (!shown) return refuse(REORDER_SAME_DAY_ONLY, resolved.changed)
  if (target === null && targetId) return refuse(REORDER_SAME_STATE_ONLY, resolved.changed)
  if (target !== null) {
    if (target.deletedAt || target.categoryId !== todo.categoryId || target.isDone !== todo.isDone || target.isPinned !== todo.isPinned) {
      return refuse(REORDER_SAME_STATE_ONLY, resolved.changed)
    }
    const mode = sortMode(ctx)
    if (mode === 'priority' && target.priority !== todo.priority) return refuse(REORDER_SAME_PRIORITY_ONLY, resolved.changed)
    if (mode === 'schedule' && !fitsMode(ctx, todo, target, day)) return refuse(REORDER_SAME_SCHEDULE_ON_DAY, resolved.changed)
    if (!showsOn(ctx, target, day, carryOverdue)) return refuse(REORDER_SAME_DAY_ONLY, resolved.changed)
    if (target === todo) return resolved.changed ? changedWith('', true) : unchanged('')
  }

  const group = ctx.snapshot.todos
    .filter(
      (other) =>
        !other.deletedAt &&
        other.categoryId === todo.categoryId &&
        other.isDone === todo.isDone &&
        other.isPinned === todo.isPinned &&
        (other === todo || (fitsMode(ctx, todo, other, day) && showsOn(ctx, other, day, carryOverdue))),
    )
    .sort(baseTodoOrder)
  const reordered = movedWithin(group, todo, target, position)
  if (reordered === null || sameSequence(group, reordered)) return resolved.changed ? changedWith('', true) : unchanged('')
  handOutValues(ctx, group, reordered)
  return changedWith('', resolved.changed)
}

export type CalendarSpecialList = 'unplanned' | 'overdue'

function inSpecialList(todo: TodoRecord, list: CalendarSpecialList, today: string): boolean {
  if (todo.deletedAt) return false
  if (list === 'unplanned') return !todo.dueDate && (!todo.isDone || dayKey(todo.completedAt) === today)
  if (todo.isDone || !todo.dueDate) return false
  const range = scheduleRange(todo.dueDate, todo.dueEndDate)
  return (range.end || range.start) < today
}

/** Reorders a to-do within the calendar's "unplanned" or overdue list. */
export function reorderCalendarSpecialTodo(
  ctx: ActionContext,
  list: CalendarSpecialList,
  id: string,
  targetId: string,
  position: DropPosition = 'after',
): ActionResult<string> {
  if (!ctx.mutationsAllowed) return unchanged(MOVE_READ_ONLY, MOVE_READ_ONLY)
  const today = todayOf(ctx)
  const byId = new Map(ctx.snapshot.todos.map((todo) => [todo.id, todo]))
  const todo = byId.get(id)
  const target = byId.get(targetId)
  if (!todo || !target || !inSpecialList(todo, list, today) || !inSpecialList(target, list, today)) {
    return unchanged(REORDER_IN_LIST_ONLY, REORDER_IN_LIST_ONLY)
  }
  if (todo.categoryId !== target.categoryId || todo.isDone !== target.isDone || todo.isPinned !== target.isPinned) {
    return unchanged(REORDER_SAME_STATE_ONLY, REORDER_SAME_STATE_ONLY)
  }
  const mode = sortMode(ctx)
  if (mode === 'priority' && todo.priority !== target.priority) return unchanged(REORDER_SAME_PRIORITY_ONLY, REORDER_SAME_PRIORITY_ONLY)
  if (mode === 'schedule' && !fitsMode(ctx, todo, target, today)) return unchanged(REORDER_SAME_SCHEDULE, REORDER_SAME_SCHEDULE)
  if (todo === target) return unchanged('')

  const group = ctx.snapshot.todos
    .filter(
      (other) =>
        !other.deletedAt && other.categoryId === todo.categoryId && other.isDone === todo.isDone && other.isPinned === todo.isPinned,
    )
    .sort(baseTodoOrder)
  const movable = group.filter((other) => other === todo || (inSpecialList(other, list, today) && fitsMode(ctx, todo, other, today)))
  const reordered = movedWithin(movable, todo, target, position)
  if (reordered === null) return unchanged(REORDER_IN_LIST_ONLY, REORDER_IN_LIST_ONLY)
  if (sameSequence(movable, reordered)) return unchanged('')

  const slots = new Set(movable)
  let next = 0
  const rebuilt = group.map((other) => (slots.has(other) ? reordered[next++]! : other))
  if (todo.isPinned) {
    handOutValues(ctx, rebuilt, rebuilt, group.map(orderValue).sort((a, b) => b - a))
  } else {
    handOutValues(ctx, rebuilt, rebuilt, rebuilt.map((_, index) => index))
  }
  return changedWith('')
}
