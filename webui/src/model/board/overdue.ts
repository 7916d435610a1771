// The review of overdue to-dos: which open to-dos ended before today, which of them the user has
// not yet decided about for their current schedule, when to ask, and applying the answers (move
// to today, or keep on the old day under the schedule the user saw). Pure functions; the review
// action changes the snapshot in place like the other store actions.
import { scheduleTodos } from '../actions/bulk'
import { changedWith, todayOf, unchanged, type ActionContext, type ActionResult } from '../actions/context'
import type { AppSettings, TodoListSortMode, TodoRecord } from '../records'
import {
  canMoveOverdueToToday,
  normalizeOverdueMode,
  type OverdueTodoMode,
  pruneRetainedSchedules,
  scheduleSignature,
} from '../todo-days'
import { sortTodos } from '../todo-order'
import { isOverdueOf } from './day-memo'

/**
 * Overdue to-dos of the to-do list category (or without category) that no list hides from the
 * date views, in display order.
 */
export function historicalTodosOf(
  todos: readonly TodoRecord[],
  hidden: ReadonlySet<string>,
  listCategoryId: string | null,
  today: string,
  sortMode: TodoListSortMode,
): TodoRecord[] {
  const overdue = todos.filter(
    (todo) =>
      !hidden.has(todo.id) &&
      (!todo.categoryId || todo.categoryId === listCategoryId) &&
      isOverdueOf(todo, today),
  )
  return sortTodos(overdue, sortMode, { day: today })
}

function retainedMap(settings: Pick<AppSettings, 'overdueRetainedSchedules'>): Record<string, unknown> {
  const map = settings.overdueRetainedSchedules as unknown
  return map !== null && typeof map === 'object' && !Array.isArray(map) ? (map as Record<string, unknown>) : {}
}

/** Those whose current schedule is not the one the user chose to keep them under. */
export function pendingHistoricalOf(
  historical: readonly TodoRecord[],
  settings: Pick<AppSettings, 'overdueRetainedSchedules'>,
): TodoRecord[] {
  const retained = retainedMap(settings)
  return historical.filter((todo) => retained[todo.id] !== scheduleSignature(todo))
}

export function showsHistoricalPrompt(
  mode: OverdueTodoMode,
  pendingCount: number,
  settings: Record<string, unknown>,
  today: string,
): boolean {
  return mode === 'ask' && pendingCount > 0 && settings.overdueReviewDay !== today
}

export interface HistoricalDecision {
  id: string
  /** The schedule signature the user decided about. */
  scheduleKey: string
  moveToToday: boolean
}

export interface ReviewOutcome {
  moved: number
  retained: number
  skipped: number
}

/**
 * Applies the answers of the review to the overdue to-dos given. An answer about a schedule that
 * has changed since is skipped; repeating to-dos are kept rather than moved. The moved ones go to
 * today; every other reviewed one is remembered under its schedule, so it is not asked about
 * again until it is rescheduled.
 */
export function reviewHistoricalTodos(
  ctx: ActionContext,
  historical: readonly TodoRecord[],
  decisions: readonly HistoricalDecision[],
  mode?: unknown,
): ActionResult<ReviewOutcome> {
  const list = Array.isArray(decisions) ? decisions : []
  if (!ctx.mutationsAllowed) return unchanged({ moved: 0, retained: 0, skipped: list.length })
  const byId = new Map(historical.map((todo) => [todo.id, todo]))
  const reviewed = new Map<string, { todo: TodoRecord; move: boolean }>()
  for (const decision of list) {
    const todo = byId.get(decision?.id)
    if (!todo || reviewed.has(todo.id) || decision.scheduleKey !== scheduleSignature(todo)) continue
    reviewed.set(todo.id, { todo, move: decision.moveToToday === true && canMoveOverdueToToday(todo) })
  }
  const settings = ctx.snapshot.settings
  const retained = pruneRetainedSchedules(settings.overdueRetainedSchedules, ctx.snapshot.todos)
  const chosen: string[] = []
  for (const { todo, move } of reviewed.values()) {
    if (move) {
      chosen.push(todo.id)
      delete retained[todo.id]
    } else {
      retained[todo.id] = scheduleSignature(todo)
    }
  }
  const today = todayOf(ctx)
  const moved = chosen.length > 0 ? scheduleTodos(ctx, chosen, `${today}T00:00:00`).value.value : 0
  settings.overdueRetainedSchedules = retained
  settings.overdueReviewDay = today
  if (mode !== undefined && mode !== null) settings.overdueTodoMode = normalizeOverdueMode(mode)
  return changedWith({ moved, retained: reviewed.size - chosen.length, skipped: list.length - reviewed.size })
}

export function setOverdueTodoMode(ctx: ActionContext, mode: unknown): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  ctx.snapshot.settings.overdueTodoMode = normalizeOverdueMode(mode)
  return changedWith(undefined)
}

/** Asks again tomorrow at the earliest. */
export function postponeHistoricalReview(ctx: ActionContext): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  ctx.snapshot.settings.overdueReviewDay = todayOf(ctx)
  return changedWith(undefined)
}
