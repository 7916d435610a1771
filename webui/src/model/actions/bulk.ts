// Changes to several selected to-dos at once: schedule, priority, a tag, completion, and clearing
// the completed ones into the trash. Each builds the undo offer of its change; refused input changes
// nothing and counts 0.
import { dayKey } from '../days'
import type { TodoRecord } from '../records'
import { buildSchedule, isValidTimedSchedule, moveScheduleToDay, type ScheduleFields } from '../schedule'
import { scheduleLabel } from '../schedule-texts'
import { applyCompletion } from './completion'
import { changedWith, nowText, todayOf, touchRecord, unchanged, type ActionContext, type ActionResult } from './context'
import { dismissMessagesOfTodos } from './fired-reminders'
import { fixOccurrenceDate } from './occurrences'
import { markSeriesEdited } from './series-edit'
import { outcome, resolveTodos, type BulkOutcome, type UndoOffer } from './trash'
import { copyTodo, undoTexts } from './undo'

type Counted = ActionResult<BulkOutcome<number>>

function refusedWith<T>(resolvedChanged: boolean, value: T): ActionResult<BulkOutcome<T>> {
  return resolvedChanged ? changedWith(outcome(value), true) : unchanged(outcome(value))
}

function refused(resolvedChanged: boolean): Counted {
  return refusedWith(resolvedChanged, 0)
}

function setSchedule(todo: TodoRecord, schedule: ScheduleFields): void {
  todo.dueDate = schedule.dueDate
  todo.dueEndDate = schedule.dueEndDate
  if (schedule.scheduleHasTime) todo.scheduleHasTime = true
  else delete todo.scheduleHasTime
}

/**
 * Gives the listed open to-dos one schedule. Without a timed flag, a timed to-do asked to start on a
 * day keeps its clock times and span on that day. An empty schedule also drops the reminder time.
 */
export function scheduleTodos(
  ctx: ActionContext,
  ids: readonly string[],
  start: string | null,
  end: string | null = null,
  timed?: boolean,
): Counted {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const resolved = resolveTodos(ctx, ids)
  if (timed === true && !isValidTimedSchedule(start, end)) return refused(resolved.changed)
  const startDay = dayKey(start)
  let last: ScheduleFields = buildSchedule(start, end, timed === true)
  const previous: TodoRecord[] = []
  for (const todo of resolved.value) {
    if (todo.deletedAt || todo.isDone) continue
    const keepsClock = timed === undefined && todo.scheduleHasTime === true && startDay !== '' && !end
    const schedule = keepsClock
      ? moveScheduleToDay(todo.dueDate, todo.dueEndDate, startDay, true)
      : buildSchedule(start, end, timed === true)
    last = schedule
    const same =
      todo.dueDate === schedule.dueDate &&
      (todo.dueEndDate ?? null) === schedule.dueEndDate &&
      (todo.scheduleHasTime === true) === schedule.scheduleHasTime
    const empty = schedule.dueDate === null
    if (same && !(empty && (todo.remindAt || todo.reminderFired))) continue
    previous.push(copyTodo(todo))
    fixOccurrenceDate(todo)
    setSchedule(todo, schedule)
    markSeriesEdited(todo)
    if (empty) {
      todo.remindAt = null
      todo.reminderFired = false
    }
    touchRecord(ctx, todo)
  }
  if (previous.length === 0) return refused(resolved.changed)
  const label = last.dueDate ? scheduleLabel(last.dueDate, last.dueEndDate, todayOf(ctx)) : null
  const undo: UndoOffer = { ...undoTexts.scheduled(previous.length, label), previous, removeIds: [] }
  return changedWith(outcome(previous.length, undo), resolved.changed)
}

/**
 * Moves an open to-do to today; a timed one keeps its clock times. A projected occurrence is made a
 * record first.
 */
export function scheduleTodoForToday(ctx: ActionContext, todoOrId: TodoRecord | string): ActionResult<BulkOutcome<boolean>> {
  if (!ctx.mutationsAllowed) return unchanged(outcome(false))
  const resolved = resolveTodos(ctx, [typeof todoOrId === 'string' ? todoOrId : todoOrId?.id])
  const todo = resolved.value[0]
  if (!todo || todo.deletedAt || todo.isDone) return refusedWith(resolved.changed, false)
  const today = todayOf(ctx)
  if (dayKey(todo.dueDate) === today && (!todo.dueEndDate || todo.scheduleHasTime === true)) return refusedWith(resolved.changed, false)
  const previous = copyTodo(todo)
  fixOccurrenceDate(todo)
  if (todo.scheduleHasTime === true && todo.dueDate) setSchedule(todo, moveScheduleToDay(todo.dueDate, todo.dueEndDate, today, true))
  else setSchedule(todo, { dueDate: `${today}T00:00:00`, dueEndDate: null, scheduleHasTime: false })
  touchRecord(ctx, todo)
  const undo: UndoOffer = { ...undoTexts.scheduledToday(todo.title), previous: [previous], removeIds: [] }
  return changedWith(outcome(true, undo), resolved.changed)
}

function clampPriority(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(3, Math.max(0, Math.trunc(value))) : 0
}

export function setTodosPriority(ctx: ActionContext, ids: readonly string[], priority: number): Counted {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const value = clampPriority(priority)
  const resolved = resolveTodos(ctx, ids)
  const previous: TodoRecord[] = []
  for (const todo of resolved.value) {
    if (todo.deletedAt || todo.isDone || todo.priority === value) continue
    previous.push(copyTodo(todo))
    todo.priority = value
    markSeriesEdited(todo)
    touchRecord(ctx, todo)
  }
  if (previous.length === 0) return refused(resolved.changed)
  const undo: UndoOffer = { ...undoTexts.priority(previous.length, value), previous, removeIds: [] }
  return changedWith(outcome(previous.length, undo), resolved.changed)
}

/** Adds the tag to, or removes it from, the listed open to-dos. */
export function updateTodosTag(ctx: ActionContext, ids: readonly string[], tagId: string, add: boolean): Counted {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const tag = ctx.snapshot.tags.find((candidate) => candidate.id === tagId)
  if (!tag) return unchanged(outcome(0))
  const resolved = resolveTodos(ctx, ids)
  const previous: TodoRecord[] = []
  for (const todo of resolved.value) {
    if (todo.deletedAt || todo.isDone) continue
    const has = todo.tagIds.includes(tagId)
    if (has === add) continue
    previous.push(copyTodo(todo))
    todo.tagIds = add ? [...todo.tagIds, tagId] : todo.tagIds.filter((id) => id !== tagId)
    markSeriesEdited(todo)
    touchRecord(ctx, todo)
  }
  if (previous.length === 0) return refused(resolved.changed)
  const undo: UndoOffer = { ...undoTexts.tagged(add, tag.name, previous.length), previous, removeIds: [] }
  return changedWith(outcome(previous.length, undo), resolved.changed)
}

/** Completes the listed open to-dos; undo also removes the occurrences completing created. */
export function completeTodos(ctx: ActionContext, ids: readonly string[]): Counted {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const resolved = resolveTodos(ctx, ids)
  const before = new Set(ctx.snapshot.todos.map((todo) => todo.id))
  const previous: TodoRecord[] = []
  const time = nowText(ctx)
  const completed: string[] = []
  for (const todo of resolved.value) {
    if (todo.deletedAt || todo.isDone) continue
    previous.push(copyTodo(todo))
    applyCompletion(ctx, todo, true, null, time, false)
    completed.push(todo.id)
  }
  if (previous.length === 0) return refused(resolved.changed)
  dismissMessagesOfTodos(ctx, completed)
  const removeIds = ctx.snapshot.todos.filter((todo) => !before.has(todo.id)).map((todo) => todo.id)
  const undo: UndoOffer = { ...undoTexts.completed(previous.length), previous, removeIds }
  return changedWith(outcome(previous.length, undo), resolved.changed)
}

/** The question asked before clearing N completed to-dos, and its accept button. */
export function clearCompletedQuestion(count: number): { message: string; accept: string } {
  return { message: `将 ${count} 条已完成事项移到回收站，继续？`, accept: '清理' }
}

/**
 * Moves the completed to-dos the view shows (`ids`, after the user confirmed) to the trash. The store
 * takes the ids from its completed list and asks with `clearCompletedQuestion` first.
 */
export function clearCompletedTodos(ctx: ActionContext, ids: readonly string[]): Counted {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const wanted = new Set(ids)
  const stamp = nowText(ctx)
  const previous: TodoRecord[] = []
  for (const todo of ctx.snapshot.todos) {
    if (!wanted.has(todo.id) || todo.deletedAt || !todo.isDone) continue
    previous.push(copyTodo(todo))
    todo.deletedAt = stamp
  }
  if (previous.length === 0) return unchanged(outcome(0))
  const undo: UndoOffer = { ...undoTexts.clearedCompleted(previous.length), previous, removeIds: [] }
  return changedWith(outcome(previous.length, undo))
}

