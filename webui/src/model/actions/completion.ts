// Completing and reopening a to-do or a step, with the cascade between a to-do and its nested
// steps: a finished subtree finishes its parent, the last open step finishes the to-do, and
// reopening reopens the ancestors. Also makes the next occurrence of a step that repeats.
import { dayKey, daysBetweenKeys, toLocalTimestamp } from '../days'
import type { TodoRecord, TodoStep } from '../records'
import { AFTER_WEEK_RULE, copyStepsForOccurrence, isOccurrenceEdited, nextRepeatKey, occurrenceDay } from '../repeat'
import { moveScheduleToDay } from '../schedule'
import { displaySteps, STEP_END_MARKER, stepAncestors, stepWithDescendants } from '../step-tree'
import { nowText, todayOf, touchRecord, type ActionContext } from './context'
import { dismissTodoMessages } from './fired-reminders'
import { createOccurrence } from './occurrences'

/** Sets a step's state; reports whether it changed. */
export function setStepDone(step: TodoStep, done: boolean, time: string): boolean {
  if ((step.isDone === true) === done) return false
  step.isDone = done
  step.completedAt = done ? time : null
  delete step.sortOrder
  if (!done) step.reminderFired = false
  return true
}

function hasProgress(item: { progressPercent?: unknown }): boolean {
  return typeof item.progressPercent === 'number' && item.progressPercent > 0
}

/**
 * Sets the to-do's state; completing dismisses its messages (unless the caller dismisses those of
 * many to-dos at once), an "after-week" rule makes or takes back the next occurrence.
 */
export function setTodoDone(ctx: ActionContext, todo: TodoRecord, done: boolean, time: string, dismiss = true): boolean {
  if (todo.isDone === done) return false
  if (done) {
    todo.isDone = true
    todo.completedAt = time
    if (todo.repeatRule === AFTER_WEEK_RULE) createOccurrence(ctx, todo)
    if (dismiss) dismissTodoMessages(ctx, todo.id)
  } else {
    todo.isDone = false
    todo.completedAt = null
    todo.reminderFired = false
    if (todo.repeatRule === AFTER_WEEK_RULE) {
      const todos = ctx.snapshot.todos
      const index = todos.findIndex(
        (other) =>
          other.repeatParentId === todo.id &&
          !other.isDone &&
          !other.deletedAt &&
          !hasProgress(other) &&
          !isOccurrenceEdited(other) &&
          !other.steps.some((step) => step.isDone || hasProgress(step)),
      )
      if (index >= 0) todos.splice(index, 1)
    }
  }
  return true
}

function stepSeries(step: TodoStep): string {
  return (typeof step.repeatSeriesId === 'string' && step.repeatSeriesId) || step.id
}

/** A calendar-repeating step whose next occurrence is not yet a step of the to-do. */
export function stepHasPendingOccurrence(todo: TodoRecord, step: TodoStep): boolean {
  if (!step.repeatRule || step.repeatRule === AFTER_WEEK_RULE) return false
  const day = occurrenceDay(step as { repeatOccurrenceDate?: string | null; dueDate?: string | null })
  if (!day) return false
  const next = nextRepeatKey(step.repeatRule, day)
  if (next === null) return false
  const series = stepSeries(step)
  return !todo.steps.some(
    (other) => stepSeries(other) === series && occurrenceDay(other as { repeatOccurrenceDate?: string | null }) === next,
  )
}

/** Appends the next occurrence of a repeating step (with copies of its descendants). */
export function createStepOccurrence(ctx: ActionContext, todo: TodoRecord, step: TodoStep, day?: string | null): TodoStep | null {
  const today = todayOf(ctx)
  const rule = step.repeatRule
  const target =
    day ??
    (rule
      ? nextRepeatKey(rule, rule === AFTER_WEEK_RULE ? today : occurrenceDay(step as { dueDate?: string | null }) || today)
      : null)
  if (!target || (rule !== AFTER_WEEK_RULE && target > today)) return null
  const series = stepSeries(step)
  step.repeatSeriesId = series
  const id = `step-occ:${series}:${target}`
  if (todo.steps.some((other) => other.id === id)) return null

  const ids = stepWithDescendants(todo.steps, step.id)
  const byId = new Map(todo.steps.map((s) => [s.id, s]))
  const subtree = ids.map((sid) => byId.get(sid)!).filter(Boolean)
  const fromDay = dayKey(step.dueDate) || today
  const shift = Math.round(daysBetweenKeys(fromDay, target)) || 0
  const copies = copyStepsForOccurrence(subtree, (_s, index) => (index === 0 ? id : `${id}:child:${index}`), shift)
  const head = copies[0]!
  Object.assign(head, {
    parentStepId: step.parentStepId ?? null,
    repeatSeriesId: series,
    repeatParentId: step.id,
    repeatOccurrenceDate: target,
    ...moveScheduleToDay(step.dueDate, step.dueEndDate, target, step.scheduleHasTime === true),
    createdAt: nowText(ctx),
  })
  if (!('dueEndDate' in step)) delete head.dueEndDate
  todo.steps.push(...copies)
  return head
}

/** Numbers newly completed steps after the earlier ones in groups that keep a completed block. */
export function placeCompletedSteps(ctx: ActionContext, todo: TodoRecord, justDone: ReadonlySet<string>): void {
  const settings = ctx.snapshot.settings
  if (settings.completedSubtasksLast !== true) return
  const placed = (step: TodoStep): boolean =>
    step.isDone && Number.isSafeInteger(step.sortOrder) && (step.sortOrder as number) >= STEP_END_MARKER
  const groups = new Map<string | null, TodoStep[]>()
  for (const step of todo.steps) {
    const key = step.parentStepId ?? null
    const group = groups.get(key)
    if (group) group.push(step)
    else groups.set(key, [step])
  }
  const display = displaySteps(todo.steps, settings.todoListSortMode, true)
  const rank = new Map(display.map((step, index) => [step, index]))
  for (const group of groups.values()) {
    if (!group.some(placed)) continue
    const done = group.filter((step) => step.isDone).sort((a, b) => (rank.get(a) ?? 0) - (rank.get(b) ?? 0))
    const ordered = [...done.filter((s) => !justDone.has(s.id)), ...done.filter((s) => justDone.has(s.id))]
    ordered.forEach((step, index) => {
      step.sortOrder = STEP_END_MARKER + index
    })
  }
}

/**
 * Completes or reopens the to-do, or one step with its descendants, and carries the change along
 * the tree. Always touches the to-do. With `dismiss` false, completing the whole to-do leaves its
 * messages for the caller to dismiss.
 */
export function applyCompletion(
  ctx: ActionContext,
  todo: TodoRecord,
  done: boolean,
  stepId?: string | null,
  time: string = toLocalTimestamp(ctx.now),
  dismiss = true,
): void {
  const byId = new Map(todo.steps.map((s) => [s.id, s]))
  const step = stepId ? byId.get(stepId) : undefined
  const affected = step ? stepWithDescendants(todo.steps, step.id).map((id) => byId.get(id)!).filter(Boolean) : [...todo.steps]
  const ancestors = step ? stepAncestors(todo.steps, step.id).reverse().map((id) => byId.get(id)!).filter(Boolean) : []

  if (done) {
    const wasDone = step?.isDone === true
    const changed = new Set<string>()
    for (const s of affected) if (setStepDone(s, true, time)) changed.add(s.id)
    if (step && !todo.isDone) {
      if (!wasDone && step.repeatRule === AFTER_WEEK_RULE) createStepOccurrence(ctx, todo, step)
      for (const ancestor of ancestors) {
        const below = stepWithDescendants(todo.steps, ancestor.id)
          .filter((id) => id !== ancestor.id)
          .map((id) => byId.get(id) ?? todo.steps.find((s) => s.id === id))
          .filter((s): s is TodoStep => s !== undefined)
        if (below.some((s) => !s.isDone)) break
        if (!ancestor.repeatRule && below.some((s) => stepHasPendingOccurrence(todo, s))) break
        const ancestorChanged = setStepDone(ancestor, true, time)
        if (ancestorChanged) changed.add(ancestor.id)
        if (ancestorChanged && ancestor.repeatRule === AFTER_WEEK_RULE) createStepOccurrence(ctx, todo, ancestor)
      }
    }
    placeCompletedSteps(ctx, todo, changed)
    const repeats = Boolean(todo.repeatRule)
    if (
      !step ||
      (todo.steps.every((s) => s.isDone) && (repeats || !todo.steps.some((s) => stepHasPendingOccurrence(todo, s))))
    ) {
      setTodoDone(ctx, todo, true, time, dismiss)
    }
    if (!todo.isDone && changed.size > 0) dismissTodoMessages(ctx, todo.id, changed)
  } else {
    if (step && step.isDone && step.repeatRule === AFTER_WEEK_RULE) {
      const next = todo.steps.find((s) => s.repeatParentId === step.id && !s.isDone)
      if (next) {
        const ids = new Set(stepWithDescendants(todo.steps, next.id))
        const removable = todo.steps.filter((s) => ids.has(s.id))
        if (!removable.some((s) => s.isDone || hasProgress(s))) todo.steps = todo.steps.filter((s) => !ids.has(s.id))
      }
    }
    for (const s of [...affected, ...ancestors]) setStepDone(s, false, time)
    setTodoDone(ctx, todo, false, time)
  }
  touchRecord(ctx, todo)
}
