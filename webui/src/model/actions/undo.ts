// The five-second undo of destructive and bulk actions on to-dos. An action records deep copies of
// the to-dos it is about to change (and, for some actions, the ids of to-dos it creates); undo puts
// those records back exactly and removes the created ones. There is one offer at a time; it is
// withdrawn after five seconds through an injectable timer. Framework-free; single-threaded (the
// page's event loop), the timer callback runs on the same loop.
import type { TodoRecord } from '../records'
import { changedWith, unchanged, type ActionContext, type ActionResult } from './context'

/** How long an offer stays open. */
export const UNDO_OFFER_MS = 5000

export const SCHEDULE_TODAY_UNDO_KIND = 'schedule-today'

/** What the user sees of the current offer. `kind` is set only for "schedule-today". */
export interface UndoNotice {
  title: string
  detail: string
  kind?: string
}

/** Puts back what the action changed; reports the change so the store can save it. */
export type UndoRestore = () => ActionResult<unknown>

// --- what an action records ---------------------------------------------------------------------

/**
 * The value exactly as its JSON form reads back (`JSON.parse(JSON.stringify(value))`) without
 * writing the text: keys with undefined or function values are left out, such array items become
 * null, numbers that are not finite become null, `toJSON` is honoured. Several times faster than the
 * round trip, which matters when a bulk action keeps copies of a thousand to-dos.
 */
export function jsonCopy(value: unknown): unknown {
  if (value === null) return null
  switch (typeof value) {
    case 'string':
    case 'boolean':
      return value
    case 'number':
      return Number.isFinite(value) ? (value === 0 ? 0 : value) : null
    case 'object':
      break
    default:
      return undefined
  }
  const source = value as Record<string, unknown> & { toJSON?: () => unknown }
  if (typeof source.toJSON === 'function') return jsonCopy(source.toJSON())
  if (Array.isArray(source)) {
    return source.map((item: unknown) => {
      const copy = jsonCopy(item)
      return copy === undefined ? null : copy
    })
  }
  const out: Record<string, unknown> = {}
  for (const key of Object.keys(source)) {
    const copy = jsonCopy(source[key])
    if (copy === undefined) continue
    // A plain assignment to this key would set the prototype instead of a property.
    if (key === '__proto__') Object.defineProperty(out, key, { value: copy, enumerable: true, writable: true, configurable: true })
    else out[key] = copy
  }
  return out
}

/** A deep copy through the JSON form, so later edits of the live record never reach it. */
export function copyTodo(todo: TodoRecord): TodoRecord {
  return jsonCopy(todo) as TodoRecord
}

export function copyTodos(todos: readonly TodoRecord[]): TodoRecord[] {
  return todos.map(copyTodo)
}

/** What undo needs: the records as they were, and the to-dos the action created. */
export interface UndoRecord {
  copies: TodoRecord[]
  createdIds: string[]
}

export interface RecordOptions {
  /** Also remember the to-dos that appear during the action (occurrences made by completing). */
  trackCreated?: boolean
}

/**
 * Runs an action while recording what it changes: copies are taken of the listed to-dos before it
 * runs, and only the copies of to-dos that differ afterwards (or are gone) are kept, so their count
 * is the number of to-dos the action changed.
 */
export function recordTodoChanges<T>(
  ctx: ActionContext,
  ids: Iterable<string>,
  action: () => T,
  options: RecordOptions = {},
): { value: T; record: UndoRecord } {
  const wanted = new Set(ids)
  const before = ctx.snapshot.todos.filter((todo) => wanted.has(todo.id))
  const texts = new Map(before.map((todo) => [todo.id, JSON.stringify(todo)]))
  const copies = before.map((todo) => JSON.parse(texts.get(todo.id)!) as TodoRecord)
  const knownIds = options.trackCreated ? new Set(ctx.snapshot.todos.map((todo) => todo.id)) : null

  const value = action()

  const live = new Map(ctx.snapshot.todos.map((todo) => [todo.id, todo]))
  const changedCopies = copies.filter((copy) => {
    const now = live.get(copy.id)
    return now === undefined || JSON.stringify(now) !== texts.get(copy.id)
  })
  const createdIds = knownIds ? ctx.snapshot.todos.filter((todo) => !knownIds.has(todo.id)).map((todo) => todo.id) : []
  return { value, record: { copies: changedCopies, createdIds } }
}

/**
 * Removes every to-do whose id is listed, then puts each copy back: over the live to-do with the
 * same id (in its place), or at the end when there is none. Each restore uses a fresh copy, so the
 * kept copies never become live records. A structural change (saved at once).
 */
export function restoreTodoCopies(
  ctx: ActionContext,
  copies: readonly TodoRecord[],
  removeIds: Iterable<string> = [],
): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todos = ctx.snapshot.todos
  const remove = new Set(removeIds)
  let changed = false
  if (remove.size > 0) {
    let kept = 0
    for (const todo of todos) {
      if (remove.has(todo.id)) continue
      todos[kept] = todo
      kept += 1
    }
    if (kept !== todos.length) {
      todos.length = kept
      changed = true
    }
  }
  const index = new Map(todos.map((todo, position) => [todo.id, position]))
  for (const copy of copyTodos(copies)) {
    const position = index.get(copy.id)
    if (position === undefined) {
      index.set(copy.id, todos.length)
      todos.push(copy)
    } else {
      todos[position] = copy
    }
    changed = true
  }
  return changed ? changedWith(undefined, true) : unchanged(undefined)
}

/** The usual restore of an offer: the recorded copies back, the created to-dos gone. */
export function restoreRecord(ctx: ActionContext, record: UndoRecord): UndoRestore {
  return () => restoreTodoCopies(ctx, record.copies, record.createdIds)
}

// --- the texts of the offers ----------------------------------------------------------------------

const PRIORITY_DETAILS = ['无优先级', '低优先级', '中优先级', '高优先级'] as const

export const undoTexts = {
  deleted: (todoTitle: string): UndoNotice => ({ title: '已移至回收站', detail: todoTitle }),
  duplicated: (copyTitle: string): UndoNotice => ({ title: '已创建副本', detail: copyTitle }),
  /** `scheduleLabel` of the new schedule, or null when the schedule was cleared. */
  scheduled: (count: number, label: string | null): UndoNotice => ({
    title: `已更新 ${count} 项日期`,
    detail: label === null ? '已移到待安排' : `安排到 ${label}`,
  }),
  scheduledToday: (todoTitle: string): UndoNotice => ({
    title: todoTitle,
    detail: '已设为今天',
    kind: SCHEDULE_TODAY_UNDO_KIND,
  }),
  priority: (count: number, priority: number): UndoNotice => ({
    title: `已更新 ${count} 项优先级`,
    detail: PRIORITY_DETAILS[Math.min(3, Math.max(0, Math.trunc(priority) || 0))]!,
  }),
  tagged: (added: boolean, tagName: string, count: number): UndoNotice => ({
    title: added ? '已添加标签' : '已移除标签',
    detail: `${tagName} · ${count} 项`,
  }),
  completed: (count: number): UndoNotice => ({ title: `已完成 ${count} 项待办`, detail: '可撤销本次批量操作' }),
  trashed: (count: number): UndoNotice => ({ title: `已将 ${count} 项移至回收站`, detail: '需要时可从回收站恢复' }),
  clearedCompleted: (count: number): UndoNotice => ({ title: `已清理 ${count} 项已完成待办`, detail: '事项暂存于回收站' }),
}

// --- the single offer -------------------------------------------------------------------------

export interface UndoTimer {
  set(callback: () => void, ms: number): unknown
  clear(handle: unknown): void
}

export const systemTimer: UndoTimer = {
  set: (callback, ms) => globalThis.setTimeout(callback, ms),
  clear: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
}

export interface UndoOffersOptions {
  timer?: UndoTimer
  /** Called whenever the shown offer changes (the store mirrors it into `undoNotice`). */
  onNotice?: (notice: UndoNotice | null) => void
}

export interface UndoOffers {
  readonly notice: UndoNotice | null
  /** Replaces any current offer; withdrawn after five seconds. */
  offerUndo(title: string, detail: string, restore: UndoRestore, kind?: string): void
  /** Withdraws the current offer without running it. */
  clearUndo(): void
  /** Clears the offer, then runs its restore; nothing happens without an offer. */
  undoLastAction(): ActionResult<unknown>
}

export function createUndoOffers(options: UndoOffersOptions = {}): UndoOffers {
  const timer = options.timer ?? systemTimer
  let notice: UndoNotice | null = null
  let restore: UndoRestore | null = null
  let handle: unknown = null
  let armed = false
  // Identifies the offer a timer belongs to, so a timer that fires after its offer was replaced
  // or withdrawn does nothing.
  let currentToken: object | null = null

  const show = (next: UndoNotice | null): void => {
    notice = next
    options.onNotice?.(next)
  }
  const stopTimer = (): void => {
    if (armed) timer.clear(handle)
    armed = false
    handle = null
  }
  const clearUndo = (): void => {
    stopTimer()
    currentToken = null
    restore = null
    if (notice !== null) show(null)
  }

  return {
    get notice() {
      return notice
    },
    offerUndo(title, detail, nextRestore, kind) {
      stopTimer()
      restore = nextRestore
      show(kind === undefined ? { title, detail } : { title, detail, kind })
      armed = true
      const token = {}
      currentToken = token
      handle = timer.set(() => {
        if (currentToken !== token) return
        armed = false
        handle = null
        clearUndo()
      }, UNDO_OFFER_MS)
    },
    clearUndo,
    undoLastAction() {
      const run = restore
      clearUndo()
      return run ? run() : unchanged(undefined)
    },
  }
}
