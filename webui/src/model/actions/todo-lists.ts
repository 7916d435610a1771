// The user's to-do lists as store actions: saving, choosing, pinning, ordering and deleting a
// list, moving a to-do to a list, and the getters for the list the board shows. The lists live in
// the setting `todoLists` (already normalised at load); choosing a list is view state too.
import { isCalendarDay } from '../days'
import {
  DEFAULT_TODO_LIST_COLOR,
  normalizeTodoLists,
  todoListAddDay,
  todoListNameError,
  type TodoList,
} from '../list-names'
import { newRecordId } from '../record-id'
import { DEFAULT_TODO_LIST_ID, type TodoRecord } from '../records'
import {
  changedWith,
  merged,
  todayOf,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { resolveRepeatTodo } from './occurrences'
import { clearTodoFilter, switchBoardScope, type ScopeSwitch, type TodoViewState } from './saved-filters'
import { updateTodo } from './todos'

export type TodoListInput = Partial<TodoList> & { name: string; color?: string }
export type ListPosition = 'before' | 'after'

const COLOR_SHAPE = /^#[0-9a-fA-F]{6}$/

function storedLists(ctx: ActionContext): TodoList[] {
  return ctx.snapshot.settings.todoLists as TodoList[]
}

function findList(ctx: ActionContext, id: unknown): TodoList | undefined {
  return typeof id === 'string' ? storedLists(ctx).find((list) => list?.id === id) : undefined
}

function orderOf(list: Partial<TodoList>, position: number): number {
  return typeof list.sortOrder === 'number' && Number.isFinite(list.sortOrder) ? list.sortOrder : position
}

/** The lists in display order: pinned first, then by `sortOrder` (else position), then position. */
export function orderedTodoLists(lists: unknown): TodoList[] {
  const normalized = normalizeTodoLists(lists)
  return normalized
    .map((list, position) => ({ list, position, order: orderOf(list, position) }))
    .sort((a, b) => Number(b.list.isPinned === true) - Number(a.list.isPinned === true) || a.order - b.order || a.position - b.position)
    .map((entry) => entry.list)
}

/** The list the board shows in the custom-list scope; null in other scopes. */
export function activeTodoList(ctx: ActionContext, view: Pick<TodoViewState, 'boardScope'>): TodoList | null {
  if (view.boardScope !== 'custom') return null
  return findList(ctx, ctx.snapshot.settings.activeTodoListId) ?? null
}

/** The active list is of the older kind and filters by a tag that no longer exists. */
export function activeTodoListTagMissing(ctx: ActionContext, view: Pick<TodoViewState, 'boardScope'>): boolean {
  const list = activeTodoList(ctx, view)
  if (!list || list.membershipVersion === 2 || !list.tagId) return false
  return !ctx.snapshot.tags.some((tag) => tag.id === list.tagId)
}

function inListRange(list: TodoList, day: string): boolean {
  return list.membershipVersion === 2 || (day >= list.startDate && day <= list.endDate)
}

/** The day new to-dos of the active list get; empty without an active list. */
export function todoListAddDate(ctx: ActionContext, view: Pick<TodoViewState, 'boardScope' | 'selectedDate'>): string {
  const list = activeTodoList(ctx, view)
  if (!list) return ''
  return inListRange(list, view.selectedDate) ? view.selectedDate : todoListAddDay(list, todayOf(ctx))
}

function nextListSortOrder(lists: readonly TodoList[]): number {
  let highest = -1
  lists.forEach((list, position) => {
    highest = Math.max(highest, orderOf(list, position))
  })
  return highest + 1
}

/**
 * Saves a list (new, or the one with the id) as a list of the newer kind and shows it. Null with
 * the name error as the notice when the name is refused.
 */
export function saveTodoList(
  ctx: ActionContext,
  view: TodoViewState,
  input: TodoListInput,
  id?: string | null,
  setScope: ScopeSwitch = switchBoardScope,
): ActionResult<TodoList | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const lists = storedLists(ctx)
  const existing = id ? findList(ctx, id) : undefined
  if (id && !existing) return unchanged(null)
  const draft = { ...input, membershipVersion: 2 as const, startDate: '', endDate: '', tagId: null }
  const error = todoListNameError(draft, lists, id ?? null)
  if (error !== '') return unchanged(null, error)
  const listId = existing?.id ?? newRecordId()
  const stored: TodoList = {
    ...(existing ?? { sortOrder: nextListSortOrder(lists) }),
    ...draft,
    id: listId,
    name: draft.name.trim(),
    color: typeof draft.color === 'string' && COLOR_SHAPE.test(draft.color) ? draft.color : DEFAULT_TODO_LIST_COLOR,
  }
  const next = existing ? lists.map((list) => (list === existing ? stored : list)) : [...lists, stored]
  ctx.snapshot.settings.todoLists = orderedTodoLists(next)
  const selected = selectTodoList(ctx, view, listId, setScope)
  return merged(findList(ctx, listId) ?? null, changedWith(undefined), selected)
}

/** Shows the list: the custom-list scope on the list's add day, with the to-do filter cleared. */
export function selectTodoList(
  ctx: ActionContext,
  view: TodoViewState,
  id: string,
  setScope: ScopeSwitch = switchBoardScope,
): ActionResult<boolean> {
  const list = findList(ctx, id)
  if (!list) return unchanged(false)
  ctx.snapshot.settings.activeTodoListId = list.id
  setScope(ctx, view, 'custom')
  view.selectedDate = todoListAddDay(list, todayOf(ctx))
  clearTodoFilter(view)
  return changedWith(true)
}

export function pinTodoList(ctx: ActionContext, id: string, pinned: boolean): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const target = findList(ctx, id)
  if (!target) return unchanged(undefined)
  // Fix the current order first, so that pinning moves only this list.
  storedLists(ctx).forEach((list, position) => {
    if (list && typeof list.sortOrder !== 'number') list.sortOrder = position
  })
  if (pinned) target.isPinned = true
  else delete target.isPinned
  return changedWith(undefined)
}

/** Moves a list before or after another list of the same pin group; false when refused. */
export function reorderTodoList(
  ctx: ActionContext,
  id: string,
  targetId: string,
  position: ListPosition = 'before',
): ActionResult<boolean> {
  if (!ctx.mutationsAllowed || id === targetId) return unchanged(false)
  const moving = findList(ctx, id)
  const target = findList(ctx, targetId)
  if (!moving || !target || (moving.isPinned === true) !== (target.isPinned === true)) return unchanged(false)
  const lists = storedLists(ctx)
  const group = lists
    .map((list, index) => ({ list, index, order: orderOf(list, index) }))
    .filter((entry) => (entry.list.isPinned === true) === (moving.isPinned === true) && entry.list !== moving)
    .sort((a, b) => a.order - b.order || a.index - b.index)
    .map((entry) => entry.list)
  const at = group.indexOf(target) + (position === 'after' ? 1 : 0)
  group.splice(at, 0, moving)
  group.forEach((list, order) => {
    list.sortOrder = order
  })
  return changedWith(true)
}

/** Picks the day new to-dos of the active list get, when the list allows that day. */
export function setTodoListAddDate(ctx: ActionContext, view: TodoViewState, day: string): void {
  const list = activeTodoList(ctx, view)
  if (!list || (day !== '' && !isCalendarDay(day)) || !inListRange(list, day)) return
  view.selectedDate = day
}

/** Deletes a list; its to-dos move to the default list. The default list cannot be deleted. */
export function deleteTodoList(
  ctx: ActionContext,
  view: TodoViewState,
  id: string,
  setScope: ScopeSwitch = switchBoardScope,
): ActionResult {
  if (!ctx.mutationsAllowed || id === DEFAULT_TODO_LIST_ID) return unchanged(undefined)
  let changed = false
  for (const todo of ctx.snapshot.todos) {
    if (todo.listId !== id) continue
    todo.listId = DEFAULT_TODO_LIST_ID
    touchRecord(ctx, todo)
    changed = true
  }
  const settings = ctx.snapshot.settings
  const lists = storedLists(ctx)
  const index = lists.findIndex((list) => list?.id === id)
  if (index >= 0) {
    lists.splice(index, 1)
    changed = true
  }
  if (settings.activeTodoListId === id) {
    settings.activeTodoListId = ''
    if (view.boardScope === 'custom') setScope(ctx, view, 'today')
    changed = true
  }
  return changed ? changedWith(undefined) : unchanged(undefined)
}

/** Moves a to-do to a list (or the default list); false when refused. */
export function setTodoList(ctx: ActionContext, todoOrId: TodoRecord | string, listId: string): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  if (listId !== DEFAULT_TODO_LIST_ID && !findList(ctx, listId)) return unchanged(false)
  const resolved = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
  const todo = resolved.value
  if (!todo || todo.deletedAt) return merged(false, resolved)
  return merged(true, resolved, updateTodo(ctx, todo, { listId }))
}
