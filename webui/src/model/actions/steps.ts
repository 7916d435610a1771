// Actions on the steps of a to-do: adding (nested at most four levels), completing, editing,
// deleting, reordering, the completion time and the expanded state of the step list.
import { validateCompletionTime } from '../completion-time'
import { dayKey } from '../days'
import { blankStep } from '../defaults'
import { normalizeTimestamp } from '../normalize'
import { cleanTitle, differsFrom } from '../note-text'
import type { TodoRecord, TodoStep } from '../records'
import {
  isValidRepeatRule,
  nextCustomRuleKey,
  normalizeRepeatAheadCount,
  occurrenceDay,
  parseCustomRepeatRule,
  propagateOccurrenceEdit,
  type RepeatTodo,
} from '../repeat'
import { buildSchedule, isValidTimedSchedule } from '../schedule'
import { MAX_STEP_DEPTH, reorderSteps, stepAncestors, stepDepth, stepWithDescendants } from '../step-tree'
import { applyCompletion } from './completion'
import { changedWith, cleanTextPatch, findTodo, nowText, todayOf, touchRecord, unchanged, type ActionContext, type ActionResult } from './context'
import { dismissTodoMessages } from './fired-reminders'
import { resolveRepeatTodo } from './occurrences'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'

function resolve(ctx: ActionContext, todoOrId: TodoRecord | string): ActionResult<TodoRecord | undefined> {
  return resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
}

/** A refusal after a projected occurrence was already made a record still has to be saved. */
function nothingMore(resolved: ActionResult<unknown>): ActionResult {
  return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
}

function carryStepsToSeries(ctx: ActionContext, todo: TodoRecord): void {
  if (!todo.repeatSeriesId) return
  markSeriesEdited(todo)
  propagateSeriesEdit(ctx, todo, { steps: todo.steps })
}

/** Adds a step at the end, under a parent of depth below 5 when one is named. */
export function addTodoStep(
  ctx: ActionContext,
  todoOrId: TodoRecord | string,
  title: string,
  parentStepId?: string | null,
): ActionResult<TodoStep | undefined> {
  const clean = cleanTitle(title)
  if (!ctx.mutationsAllowed || clean === '') return unchanged(undefined)
  const resolved = resolve(ctx, todoOrId)
  const todo = resolved.value
  if (!todo) return unchanged(undefined)
  if (parentStepId) {
    const parent = todo.steps.find((s) => s.id === parentStepId)
    if (!parent || stepDepth(todo.steps, parent.id) >= MAX_STEP_DEPTH) {
      return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
    }
  }
  const step: TodoStep = {
    ...blankStep(clean),
    parentStepId: parentStepId || null,
    createdAt: nowText(ctx),
    completedAt: null,
    tagIds: [],
    repeatRule: null,
  }
  todo.steps.push(step)
  const ancestors = stepAncestors(todo.steps, step.id)
  if (todo.isDone || ancestors.some((id) => todo.steps.find((s) => s.id === id)?.isDone)) {
    applyCompletion(ctx, todo, false, step.id)
  }
  carryStepsToSeries(ctx, todo)
  touchRecord(ctx, todo)
  return changedWith(step)
}

/** Completes an open step (and what that finishes), reopens a done one. */
export function toggleTodoStep(ctx: ActionContext, todoOrId: TodoRecord | string, stepId: string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const resolved = resolve(ctx, todoOrId)
  const todo = resolved.value
  const step = todo?.steps.find((s) => s.id === stepId)
  if (!todo || !step || todo.deletedAt) return nothingMore(resolved)
  applyCompletion(ctx, todo, !step.isDone, step.id)
  return changedWith(undefined)
}

/** Removes a step with its descendants and dismisses their reminder messages. */
export function deleteTodoStep(ctx: ActionContext, todoOrId: TodoRecord | string, stepId: string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const resolved = resolve(ctx, todoOrId)
  const todo = resolved.value
  if (!todo || !todo.steps.some((s) => s.id === stepId)) return nothingMore(resolved)
  const ids = new Set(stepWithDescendants(todo.steps, stepId))
  dismissTodoMessages(ctx, todo.id, ids)
  todo.steps = todo.steps.filter((s) => !ids.has(s.id))
  carryStepsToSeries(ctx, todo)
  touchRecord(ctx, todo)
  return changedWith(undefined)
}

/** Moves a step before or after a sibling, as the sort mode allows. */
export function reorderTodoStep(
  ctx: ActionContext,
  todoId: string,
  stepId: string,
  targetId: string,
  position: 'before' | 'after',
): ActionResult {
  if (!ctx.mutationsAllowed || stepId === targetId) return unchanged(undefined)
  const resolved = resolveRepeatTodo(ctx, todoId)
  const todo = resolved.value
  if (!todo || todo.deletedAt) return nothingMore(resolved)
  const { todoListSortMode, completedSubtasksLast } = ctx.snapshot.settings
  const order = reorderSteps(todo.steps, stepId, targetId, position, todoListSortMode, completedSubtasksLast === true)
  const same = order.length === todo.steps.length && order.every((s, i) => s === todo.steps[i])
  if (same) return nothingMore(resolved)
  todo.steps = order
  carryStepsToSeries(ctx, todo)
  touchRecord(ctx, todo)
  return changedWith(undefined)
}

export const STEP_TIME_READ_ONLY = '当前仅可查看'
export const STEP_TIME_NOT_DONE = '只能修改已完成任务的完成时间'

export function setStepCompletionTime(
  ctx: ActionContext,
  todoId: string,
  stepId: string,
  time: string,
): ActionResult<string | null> {
  if (!ctx.mutationsAllowed) return unchanged(STEP_TIME_READ_ONLY, STEP_TIME_READ_ONLY)
  const todo = findTodo(ctx, todoId)
  const step = todo?.steps.find((s) => s.id === stepId)
  if (!todo || todo.deletedAt || !step || !step.isDone) return unchanged(STEP_TIME_NOT_DONE, STEP_TIME_NOT_DONE)
  const invalid = validateCompletionTime(time, ctx.now)
  if (invalid !== null) return unchanged(invalid, invalid)
  step.completedAt = normalizeTimestamp(time)
  touchRecord(ctx, todo)
  return changedWith(null, true)
}

export function setTodoStepsExpanded(ctx: ActionContext, todoId: string, expanded: boolean): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const settings = ctx.snapshot.settings
  const list = Array.isArray(settings.expandedTodoIds) ? settings.expandedTodoIds : []
  const has = list.includes(todoId)
  if (has === expanded) return unchanged(undefined)
  settings.expandedTodoIds = expanded ? [...list, todoId] : list.filter((id) => id !== todoId)
  return changedWith(undefined)
}

const STEP_SCHEDULE_KEYS = ['dueDate', 'dueEndDate', 'scheduleHasTime'] as const
const STATE_ONLY_KEYS = new Set(['isDone', 'completedAt', 'reminderFired', 'repeatAheadCount', 'repeatRule'])

function stepSeriesKey(step: TodoStep): string {
  return (typeof step.repeatSeriesId === 'string' && step.repeatSeriesId) || step.id
}

/** Edits the fields of one step; a refused or empty edit changes nothing. */
export function updateTodoStep(
  ctx: ActionContext,
  todoOrId: TodoRecord | string,
  stepId: string,
  patch: Partial<TodoStep>,
): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const resolved = resolve(ctx, todoOrId)
  const todo = resolved.value
  const step = todo?.steps.find((s) => s.id === stepId)
  if (!todo || !step) return nothingMore(resolved)

  const next: Record<string, unknown> = { ...patch }
  delete next.id
  delete next.parentStepId
  if (STEP_SCHEDULE_KEYS.some((key) => key in next)) {
    const start = 'dueDate' in next ? (next.dueDate as string | null) : step.dueDate
    const end = 'dueEndDate' in next ? (next.dueEndDate as string | null) : 'dueDate' in next ? null : (step.dueEndDate ?? null)
    const timed = Boolean(start) && ('scheduleHasTime' in next ? next.scheduleHasTime === true : step.scheduleHasTime === true)
    if (timed && !isValidTimedSchedule(start, end)) return nothingMore(resolved)
    Object.assign(next, buildSchedule(start, end, timed))
  }
  let completion: { done: boolean; time: string } | null = null
  if (typeof next.isDone === 'boolean' && next.isDone !== step.isDone) {
    completion = { done: next.isDone, time: typeof next.completedAt === 'string' ? next.completedAt : nowText(ctx) }
    delete next.completedAt
  }
  delete next.isDone
  if ('dueDate' in next && step.repeatRule && !step.repeatOccurrenceDate) step.repeatOccurrenceDate = dayKey(step.dueDate) || null

  cleanTextPatch(next, step)
  if ('priority' in next) {
    const p = next.priority
    next.priority = typeof p === 'number' && Number.isFinite(p) ? Math.min(3, Math.max(0, Math.trunc(p))) : 0
  }
  if ('tagIds' in next) {
    const known = new Set(ctx.snapshot.tags.map((t) => t.id))
    next.tagIds = [...new Set(Array.isArray(next.tagIds) ? next.tagIds : [])].filter((id) => known.has(id as string))
  }
  if ('repeatAheadCount' in next) next.repeatAheadCount = normalizeRepeatAheadCount(next.repeatAheadCount)
  if ('remindAt' in next) next.reminderFired = false
  const ruleGiven = 'repeatRule' in next
  if (ruleGiven) next.repeatRule = isValidRepeatRule(next.repeatRule) ? next.repeatRule : null

  if (!completion && !differsFrom(step, next) && !ruleGiven) return nothingMore(resolved)

  const contentChanged = Object.keys(next).some((key) => !STATE_ONLY_KEYS.has(key) && differsFrom(step, { [key]: next[key] }))
  const oldRule = step.repeatRule ?? null
  Object.assign(step, next)
  if (!Array.isArray(step.titleReferences) || step.titleReferences.length === 0) delete step.titleReferences

  if (ruleGiven) {
    const series = stepSeriesKey(step)
    const rule = step.repeatRule ?? null
    if (rule) {
      step.repeatSeriesId = series
      const custom = rule !== oldRule ? parseCustomRepeatRule(rule) : null
      const day = custom ? nextCustomRuleKey(custom, todayOf(ctx), true) : null
      if (day) {
        Object.assign(step, buildSchedule(day, null, false))
        step.repeatOccurrenceDate = day
      }
      for (const other of todo.steps) if (stepSeriesKey(other) === series) other.repeatRule = rule
    } else {
      for (const other of todo.steps) {
        if (other !== step && stepSeriesKey(other) !== series) continue
        Object.assign(other, { repeatRule: null, repeatSeriesId: null, repeatParentId: null })
      }
    }
  }
  if (contentChanged) markSeriesEdited(todo)
  if (!step.isDone && step.repeatRule && contentChanged) {
    const series = stepSeriesKey(step)
    const day = occurrenceDay(step as { repeatOccurrenceDate?: string | null; dueDate?: string | null })
    for (const other of todo.steps) {
      if (other === step || other.isDone || stepSeriesKey(other) !== series) continue
      if (occurrenceDay(other as { repeatOccurrenceDate?: string | null }) < day) continue
      const carried = propagateOccurrenceEdit(step as unknown as RepeatTodo, other as unknown as RepeatTodo, next)
      Object.assign(other, carried)
    }
  }
  if ('repeatAheadCount' in next) {
    const series = stepSeriesKey(step)
    for (const other of todo.steps) if (stepSeriesKey(other) === series) other.repeatAheadCount = step.repeatAheadCount
  }
  if (todo.repeatSeriesId) propagateSeriesEdit(ctx, todo, { steps: todo.steps })
  if (completion && !todo.deletedAt) applyCompletion(ctx, todo, completion.done, step.id, completion.time)
  touchRecord(ctx, todo)
  return changedWith(undefined)
}
