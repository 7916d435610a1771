// The frame every store action runs in: the snapshot it changes in place, the clock, whether
// changes are allowed, and the small result the store turns into a save. Actions never throw for
// refused input; a refusal leaves the snapshot untouched and reports `changed: false`.
import { dayKey, toLocalTimestamp } from '../days'
import { cleanNotes, cleanTitle } from '../note-text'
import type { AdvancedReminder, AppSnapshot, TagRecord, TitleReference, TodoRecord, TodoStep } from '../records'
import { normalizeReferences, shiftReferencesForEdit } from '../references'
import type { ReminderMessage } from '../reminders'

export interface ActionContext {
  snapshot: AppSnapshot
  /** The current time; actions read the clock only through this. */
  now: Date
  /** False while the store may only be viewed. */
  mutationsAllowed: boolean
  /**
   * Creates a tag for a name no tag has yet and returns it (the store's own tag action); without
   * it, tag names that match no tag are left out.
   */
  createTag?: (name: string) => TagRecord | null
  /**
   * The same snapshot read without being observed (the store's live one is reactive), for reads
   * that walk every record; changes always go through `snapshot`.
   */
  plainSnapshot?: AppSnapshot
  /**
   * The reminder messages merged once for reminders that fire together: the message actions read
   * and write this list instead of merging the messages of every record again for each of them.
   */
  messageBatch?: { messages: ReminderMessage[] }
}

export interface ActionResult<T = undefined> {
  /** Whether the snapshot changed. */
  changed: boolean
  /** A structural change is saved at once; others after the default delay. */
  structural: boolean
  /** Text to show next to the control that asked (a refusal reason), or null. */
  notice: string | null
  value: T
}

export function unchanged<T>(value: T, notice: string | null = null): ActionResult<T> {
  return { changed: false, structural: false, notice, value }
}

export function changedWith<T>(value: T, structural = false): ActionResult<T> {
  return { changed: true, structural, notice: null, value }
}

/** Combines the results of several steps of one action. */
export function merged<T>(value: T, ...parts: readonly ActionResult<unknown>[]): ActionResult<T> {
  return {
    changed: parts.some((part) => part.changed),
    structural: parts.some((part) => part.changed && part.structural),
    notice: parts.find((part) => part.notice !== null)?.notice ?? null,
    value,
  }
}

export function nowText(ctx: ActionContext): string {
  return toLocalTimestamp(ctx.now)
}

export function todayOf(ctx: ActionContext): string {
  return dayKey(ctx.now)
}

export function touchRecord(ctx: ActionContext, record: { updatedAt: string | null }): void {
  record.updatedAt = nowText(ctx)
}

export function findTodo(ctx: ActionContext, id: unknown): TodoRecord | undefined {
  if (typeof id !== 'string') return undefined
  const plain = ctx.plainSnapshot?.todos
  if (!plain) return ctx.snapshot.todos.find((todo) => todo.id === id)
  // Searched unobserved; the record handed back is the snapshot's own, so changes to it are seen.
  const index = plain.findIndex((todo) => todo.id === id)
  return index < 0 ? undefined : ctx.snapshot.todos[index]
}

export function findStep(todo: TodoRecord, id: unknown): TodoStep | undefined {
  return typeof id === 'string' ? todo.steps.find((step) => step.id === id) : undefined
}

/** Every to-do of the to-do's series (itself included); just itself when it is in none. */
export function seriesMembers(ctx: ActionContext, todo: TodoRecord): TodoRecord[] {
  const series = todo.repeatSeriesId
  if (!series) return [todo]
  return ctx.snapshot.todos.filter((other) => other === todo || other.repeatSeriesId === series || other.id === series)
}

// --- settings the actions keep ----------------------------------------------------------------

export type ReminderPlanMap = Record<string, Record<string, unknown>>

export function reminderPlanMap(ctx: ActionContext): ReminderPlanMap {
  const settings = ctx.snapshot.settings
  const current = settings.cloudReminderPlans
  if (current !== null && typeof current === 'object' && !Array.isArray(current)) return current as ReminderPlanMap
  const created: ReminderPlanMap = {}
  settings.cloudReminderPlans = created
  return created
}

/** The plan of a reminder: the reminder without its delivery state. */
export function recordReminderPlan(ctx: ActionContext, reminder: AdvancedReminder): void {
  const {
    id: _id,
    sourcePlanId: _source,
    status: _status,
    firedAt: _fired,
    dismissedAt: _dismissed,
    updatedAt: _updated,
    ...plan
  } = reminder
  reminderPlanMap(ctx)[reminder.id] = { ...plan }
}

export function dropReminderPlan(ctx: ActionContext, id: string): void {
  const plans = ctx.snapshot.settings.cloudReminderPlans as ReminderPlanMap | undefined
  if (plans && typeof plans === 'object' && Object.hasOwn(plans, id)) delete plans[id]
}

export function storedReminderMessages(ctx: ActionContext): ReminderMessage[] {
  const value = ctx.snapshot.settings.reminderMessages
  return Array.isArray(value) ? (value as ReminderMessage[]) : []
}

export function suppressedOccurrences(ctx: ActionContext): string[] {
  const value = ctx.snapshot.settings.repeatSuppressedOccurrences
  return Array.isArray(value) ? (value as string[]) : []
}

/** Where a dragged record lands relative to the record it is dropped on. */
export type DropPosition = 'before' | 'after'

/**
 * Cleans the title, its references and the notes of an edit patch in place, against the record's
 * current title: references given with the patch are checked against the new title, otherwise the
 * stored ones are shifted across the edit. No references are stored as an absent key.
 */
export function cleanTextPatch(
  next: Record<string, unknown>,
  current: { title: string; titleReferences?: TitleReference[] | null },
): void {
  if ('title' in next || 'titleReferences' in next) {
    const title = 'title' in next ? cleanTitle(next.title) : current.title
    next.title = title
    next.titleReferences =
      'titleReferences' in next
        ? normalizeReferences(title, next.titleReferences)
        : shiftReferencesForEdit(current.title, title, current.titleReferences ?? [])
    if ((next.titleReferences as unknown[]).length === 0) next.titleReferences = undefined
  }
  if ('notes' in next) next.notes = cleanNotes(next.notes)
}
