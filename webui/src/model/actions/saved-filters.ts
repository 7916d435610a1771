// The to-do filter that narrows the main list (tags, priorities, reminders, and in the "today"
// scope the list filter), and the saved filters that store and restore it. The filter is view
// state: it lives beside the snapshot, is passed in, and is never saved itself.
import { newRecordId } from '../record-id'
import type { AdvancedReminder, SavedFilter, SavedFilterList, SavedFilterReminder, TodoRecord } from '../records'
import { changedWith, nowText, todayOf, unchanged, type ActionContext, type ActionResult } from './context'
import { cleanRecordName, nextSortOrder, sameRecordName } from './templates'

export const SAVED_FILTER_LIMIT = 20

export type BoardScope = 'today' | 'week' | 'month' | 'unplanned' | 'custom'

export interface TodoFilter {
  tagIds: string[]
  priorities: number[]
  reminder: SavedFilterReminder
}

/** The part of the board's view state these actions read and change. */
export interface TodoViewState {
  boardScope: BoardScope
  selectedDate: string
  listFilter: SavedFilterList
  todoFilter: TodoFilter
}

/** Switches the board to a scope; the board's own switch may be passed in its place. */
export type ScopeSwitch = (ctx: ActionContext, view: TodoViewState, scope: BoardScope) => void

const SCOPE_SETTING: Record<BoardScope, number> = { today: 0, week: 1, month: 2, unplanned: 3, custom: 4 }

export function initialTodoFilter(): TodoFilter {
  return { tagIds: [], priorities: [], reminder: 'all' }
}

function hasActiveList(ctx: ActionContext): boolean {
  const id = ctx.snapshot.settings.activeTodoListId
  return (
    typeof id === 'string' &&
    id !== '' &&
    ctx.snapshot.settings.todoLists.some((list) => (list as { id?: unknown } | null)?.id === id)
  )
}

/**
 * The scope switch on the state kept here: "custom" without an existing active list becomes
 * "today"; outside "today" the list filter is "open"; the selected date becomes today; the
 * scope's number is stored in the setting. Choosing what to view is allowed in a read-only store
 * too; the store's save refuses to write it there.
 */
export function switchBoardScope(ctx: ActionContext, view: TodoViewState, scope: BoardScope): void {
  const next = scope === 'custom' && !hasActiveList(ctx) ? 'today' : scope
  view.boardScope = next
  if (next !== 'today') view.listFilter = 'open'
  view.selectedDate = todayOf(ctx)
  ctx.snapshot.settings.boardScope = SCOPE_SETTING[next]
}

export function isTodoFilterActive(view: TodoViewState): boolean {
  return activeTodoFilterCount(view) > 0
}

export function activeTodoFilterCount(view: TodoViewState): number {
  const { todoFilter: filter } = view
  return (
    filter.tagIds.length +
    filter.priorities.length +
    (filter.reminder !== 'all' ? 1 : 0) +
    (view.boardScope === 'today' && view.listFilter !== 'open' ? 1 : 0)
  )
}

/** A test of whether a to-do passes the filter; reminders are read once, not per to-do. */
export function todoFilterPredicate(
  filter: TodoFilter,
  reminders: readonly AdvancedReminder[],
): (todo: Pick<TodoRecord, 'id' | 'tagIds' | 'priority' | 'remindAt'>) => boolean {
  const tags = new Set(filter.tagIds)
  const priorities = new Set(filter.priorities)
  const withReminders =
    filter.reminder === 'all' ? null : new Set(reminders.filter((r) => r.status !== 'dismissed').map((r) => r.todoId))
  return (todo) => {
    if (tags.size > 0 && !(todo.tagIds ?? []).some((id) => tags.has(id))) return false
    if (priorities.size > 0 && !priorities.has(todo.priority)) return false
    if (withReminders === null) return true
    const reminded = Boolean(todo.remindAt) || withReminders.has(todo.id)
    return filter.reminder === 'with' ? reminded : !reminded
  }
}

export function toggleTodoFilterTag(view: TodoViewState, tagId: string): void {
  const tags = view.todoFilter.tagIds
  const index = tags.indexOf(tagId)
  if (index >= 0) tags.splice(index, 1)
  else tags.push(tagId)
}

export function toggleTodoFilterPriority(view: TodoViewState, priority: number): void {
  const priorities = view.todoFilter.priorities
  const index = priorities.indexOf(priority)
  if (index >= 0) priorities.splice(index, 1)
  else priorities.push(priority)
}

export function clearTodoFilter(view: TodoViewState): void {
  view.listFilter = 'open'
  view.todoFilter = initialTodoFilter()
}

/** Stores the current filter under a name; null when refused. */
export function saveCurrentTodoFilter(ctx: ActionContext, view: TodoViewState, rawName: string): ActionResult<SavedFilter | null> {
  if (view.boardScope === 'custom' || !ctx.mutationsAllowed) return unchanged(null)
  const filters = ctx.snapshot.savedFilters
  if (filters.length >= SAVED_FILTER_LIMIT) return unchanged(null)
  const name = cleanRecordName(rawName)
  if (name === '' || filters.some((filter) => sameRecordName(filter.name, name))) return unchanged(null)
  const stamp = nowText(ctx)
  const filter: SavedFilter = {
    id: newRecordId(),
    name,
    scope: view.boardScope,
    listFilter: view.boardScope === 'today' ? view.listFilter : 'open',
    tagIds: [...view.todoFilter.tagIds],
    priorities: [...view.todoFilter.priorities],
    reminder: view.todoFilter.reminder,
    createdAt: stamp,
    updatedAt: stamp,
    sortOrder: nextSortOrder(filters),
  }
  filters.push(filter)
  return changedWith(filter, true)
}

/** Shows the board as the saved filter describes; allowed while the store is read-only. */
export function applySavedTodoFilter(
  ctx: ActionContext,
  view: TodoViewState,
  id: string,
  setScope: ScopeSwitch = switchBoardScope,
): ActionResult<boolean> {
  const filter = ctx.snapshot.savedFilters.find((entry) => entry.id === id)
  if (!filter) return unchanged(false)
  const before = ctx.snapshot.settings.boardScope
  setScope(ctx, view, filter.scope)
  view.listFilter = view.boardScope === 'today' ? filter.listFilter : 'open'
  view.todoFilter = { tagIds: [...filter.tagIds], priorities: [...filter.priorities], reminder: filter.reminder }
  return ctx.snapshot.settings.boardScope !== before ? changedWith(true) : unchanged(true)
}

export function deleteSavedTodoFilter(ctx: ActionContext, id: string): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const index = ctx.snapshot.savedFilters.findIndex((filter) => filter.id === id)
  if (index < 0) return unchanged(false)
  ctx.snapshot.savedFilters.splice(index, 1)
  return changedWith(true, true)
}
