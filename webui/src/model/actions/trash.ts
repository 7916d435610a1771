// The to-do trash (soft delete, restore, permanent delete) and duplication. Also the shared parts of
// the actions that work on several to-dos at once: resolving a list of ids through one index, and the
// undo offer the store shows after a change.
import { newRecordId } from '../record-id'
import type { TodoRecord } from '../records'
import { copyData, copyStepsForOccurrence, occurrenceDay, occurrenceId } from '../repeat'
import { baseTodoOrder, compareTodosByMode } from '../todo-order'
import { changedWith, nowText, suppressedOccurrences, unchanged, type ActionContext, type ActionResult } from './context'
import { resolveRepeatTodo } from './occurrences'
import { copyTodo, type UndoNotice, undoTexts } from './undo'

/** What the store offers to take back: copies of the to-dos as they were, and to-dos to remove. */
export interface UndoOffer extends UndoNotice {
  previous: TodoRecord[]
  removeIds: string[]
}

/** The store's side effects that are not snapshot changes. */
export interface BulkOutcome<T> {
  value: T
  undo: UndoOffer | null
  /** The open to-do menu closes. */
  closeMenu?: boolean
  /** A pending undo offer is withdrawn. */
  withdrawUndo?: boolean
}

export function outcome<T>(value: T, undo: UndoOffer | null = null, extra: Partial<BulkOutcome<T>> = {}): BulkOutcome<T> {
  return { value, undo, ...extra }
}

/**
 * The records of the ids, projected occurrences created first. One index serves every id, so a long
 * selection costs one pass over the to-dos rather than one per id.
 */
export function resolveTodos(ctx: ActionContext, ids: readonly unknown[]): ActionResult<TodoRecord[]> {
  const byId = new Map<string, TodoRecord>()
  for (const todo of ctx.snapshot.todos) if (!byId.has(todo.id)) byId.set(todo.id, todo)
  const found: TodoRecord[] = []
  const seen = new Set<TodoRecord>()
  let created = false
  for (const id of ids) {
    if (typeof id !== 'string') continue
    let todo = byId.get(id)
    if (!todo) {
      const resolved = resolveRepeatTodo(ctx, id)
      todo = resolved.value
      created ||= resolved.changed
      if (todo) byId.set(id, todo)
    }
    if (todo && !seen.has(todo)) {
      seen.add(todo)
      found.push(todo)
    }
  }
  return created ? changedWith(found, true) : unchanged(found)
}

function resolveOne(ctx: ActionContext, id: unknown): ActionResult<TodoRecord | undefined> {
  const resolved = resolveTodos(ctx, [id])
  return { ...resolved, value: resolved.value[0] }
}

/** The result of a resolving step alone: occurrences it created still need a save. */
function onlyResolved<T>(resolved: ActionResult<unknown>, value: T): ActionResult<BulkOutcome<T>> {
  return resolved.changed ? changedWith(outcome(value), true) : unchanged(outcome(value))
}

const UNTITLED = '未命名待办'
const COPY_SUFFIX = ' 副本'
const COPY_TITLE_KEEP = 97

/** Moves one to-do to the trash. */
export function deleteTodo(ctx: ActionContext, id: string): ActionResult<BulkOutcome<undefined>> {
  if (!ctx.mutationsAllowed) return unchanged(outcome(undefined))
  const resolved = resolveOne(ctx, id)
  const todo = resolved.value
  if (!todo || todo.deletedAt) return onlyResolved(resolved, undefined)
  const previous = copyTodo(todo)
  todo.deletedAt = nowText(ctx)
  const undo: UndoOffer = { ...undoTexts.deleted(todo.title), previous: [previous], removeIds: [] }
  return changedWith(outcome(undefined, undo, { closeMenu: true }), resolved.changed)
}

/** Moves every listed to-do not yet in the trash there, all at the same time. */
export function trashTodos(ctx: ActionContext, ids: readonly string[]): ActionResult<BulkOutcome<number>> {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const resolved = resolveTodos(ctx, ids)
  const stamp = nowText(ctx)
  const previous: TodoRecord[] = []
  for (const todo of resolved.value) {
    if (todo.deletedAt) continue
    previous.push(copyTodo(todo))
    todo.deletedAt = stamp
  }
  if (previous.length === 0) return onlyResolved(resolved, 0)
  const undo: UndoOffer = { ...undoTexts.trashed(previous.length), previous, removeIds: [] }
  return changedWith(outcome(previous.length, undo, { closeMenu: true }), resolved.changed)
}

/** Takes the listed to-dos out of the trash; the value is how many. */
export function restoreTodos(ctx: ActionContext, ids: readonly string[]): ActionResult<number> {
  if (!ctx.mutationsAllowed) return unchanged(0)
  const wanted = new Set(ids)
  let count = 0
  for (const todo of ctx.snapshot.todos) {
    if (!wanted.has(todo.id) || !todo.deletedAt) continue
    todo.deletedAt = null
    count += 1
  }
  return count > 0 ? changedWith(count) : unchanged(0)
}

export function restoreTodo(ctx: ActionContext, id: string): ActionResult {
  const result = restoreTodos(ctx, [id])
  return { ...result, value: undefined }
}

/**
 * Removes the listed to-dos for good. An occurrence of a series is recorded as suppressed, so that
 * the series does not make it again on that day. Any pending undo offer is withdrawn: it could bring
 * back a copy of a record that no longer exists.
 */
export function permanentlyDeleteTodos(ctx: ActionContext, ids: readonly string[]): ActionResult<BulkOutcome<number>> {
  if (!ctx.mutationsAllowed) return unchanged(outcome(0))
  const wanted = new Set(ids)
  const removed = ctx.snapshot.todos.filter((todo) => wanted.has(todo.id))
  if (removed.length === 0) return unchanged(outcome(0))
  const suppressed = suppressedOccurrences(ctx)
  const known = new Set(suppressed)
  for (const todo of removed) {
    const day = occurrenceDay(todo)
    if (!todo.repeatSeriesId || !day) continue
    const key = occurrenceId(todo.repeatSeriesId, day)
    if (known.has(key)) continue
    known.add(key)
    suppressed.push(key)
  }
  ctx.snapshot.settings.repeatSuppressedOccurrences = suppressed
  ctx.snapshot.todos = ctx.snapshot.todos.filter((todo) => !wanted.has(todo.id))
  return changedWith(outcome(removed.length, null, { withdrawUndo: true }), true)
}

export function permanentlyDeleteTodo(ctx: ActionContext, id: string): ActionResult<BulkOutcome<undefined>> {
  const result = permanentlyDeleteTodos(ctx, [id])
  return { ...result, value: { ...result.value, value: undefined } }
}

export function emptyTodoTrash(ctx: ActionContext): ActionResult<BulkOutcome<undefined>> {
  const ids = ctx.snapshot.todos.filter((todo) => todo.deletedAt).map((todo) => todo.id)
  const result = permanentlyDeleteTodos(ctx, ids)
  return { ...result, value: { ...result.value, value: undefined } }
}

function copyTitle(title: string): string {
  const base = title === '' ? UNTITLED : [...title].slice(0, COPY_TITLE_KEEP).join('')
  return base + COPY_SUFFIX
}

/** Appends an open copy of the to-do, with fresh ids for it, its series and its steps. */
export function duplicateTodo(ctx: ActionContext, source: TodoRecord): ActionResult<BulkOutcome<TodoRecord | null>> {
  if (!ctx.mutationsAllowed) return unchanged(outcome(null))
  const stamp = nowText(ctx)
  const repeats = Boolean(source.repeatRule)
  const copy: TodoRecord = {
    ...copyData(source),
    id: newRecordId(),
    title: copyTitle(source.title),
    isDone: false,
    progressPercent: 0,
    completedAt: null,
    completionTimeChanges: [],
    createdAt: stamp,
    updatedAt: stamp,
    sortOrder: (Number.isFinite(source.sortOrder) ? source.sortOrder : 0) + 1,
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
    reminderFired: false,
    repeatSeriesId: repeats ? newRecordId() : null,
    repeatParentId: null,
    repeatOccurrenceDate: repeats ? occurrenceDay({ dueDate: source.dueDate }) || null : null,
    steps: copyStepsForOccurrence(source.steps, () => newRecordId()),
  }
  // A longer title than the limit would carry references past its end.
  if (copy.titleReferences) {
    copy.titleReferences = copy.titleReferences.filter((reference) => reference.to <= copy.title.length - COPY_SUFFIX.length)
    if (copy.titleReferences.length === 0) delete copy.titleReferences
  }
  ctx.snapshot.todos.push(copy)
  const undo: UndoOffer = { ...undoTexts.duplicated(copy.title), previous: [], removeIds: [copy.id] }
  return changedWith(outcome(copy, undo))
}

function deletedTime(todo: TodoRecord): string {
  return typeof todo.deletedAt === 'string' ? todo.deletedAt : ''
}

/**
 * The to-dos in the trash, in the order of the sort mode ("schedule" orders like "default" here),
 * ties broken by the time they were trashed, newest first.
 */
export function trashedTodoList(todos: readonly TodoRecord[], mode: unknown): TodoRecord[] {
  const effective = mode === 'schedule' ? 'default' : mode
  const tieBreak = (a: TodoRecord, b: TodoRecord): number => {
    const base = baseTodoOrder(a, b)
    if (base !== 0) return base
    const at = deletedTime(a)
    const bt = deletedTime(b)
    return at < bt ? 1 : at > bt ? -1 : 0
  }
  return todos.filter((todo) => todo.deletedAt).sort((a, b) => compareTodosByMode(a, b, effective, tieBreak))
}
