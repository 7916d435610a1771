// Actions on one to-do: adding it, editing any field, completing and reopening, progress and the
// completion time. Each works on the snapshot in place and reports what it changed.
import { validateCompletionTime } from '../completion-time'
import { dayKey } from '../days'
import { blankStep } from '../defaults'
import { normalizeTimestamp } from '../normalize'
import { cleanNotes, cleanTitle, differsFrom } from '../note-text'
import { validateProgressInput } from '../progress'
import { newRecordId } from '../record-id'
import { CATEGORY_KIND_LIST, DEFAULT_TODO_LIST_ID, type TitleReference, type TodoRecord, type TodoStep } from '../records'
import { shiftReferencesForTrim } from '../references'
import {
  customRuleMatchesDay,
  isOccurrenceEdited,
  isValidRepeatRule,
  nextCustomRuleKey,
  nextRepeatKey,
  normalizeRepeatAheadCount,
  occurrenceDay,
  occurrenceId,
  parseCustomRepeatRule,
} from '../repeat'
import { buildSchedule, isValidTimedSchedule, moveScheduleToDay } from '../schedule'
import { applyCompletion } from './completion'
import {
  changedWith,
  cleanTextPatch,
  findTodo,
  nowText,
  seriesMembers,
  todayOf,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { clearTodoReminders, copyReminderToSeries, fixOccurrenceDate, resolveRepeatTodo } from './occurrences'
import { retimeAdvancedReminders } from './reminder-times'
import { markSeriesEdited, propagateSeriesEdit } from './series-edit'
import { toggleTodoStep } from './steps'

export const TITLE_STEP_LIMIT = 100
export const COMPLETION_HISTORY_LIMIT = 20

export interface NewTodoRequest {
  title: string
  titleReferences?: TitleReference[] | null
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  remindAt?: string | null
  notes?: string
  priority?: number
  tagIds?: string[]
  tagNames?: string[]
  listId?: string | null
  repeatRule?: string | null
  stepTitles?: string[]
  requestId?: string
}

function clampPriority(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(3, Math.max(0, Math.trunc(value))) : 0
}

function listCategoryId(ctx: ActionContext): string | null {
  return ctx.snapshot.categories.find((c) => c.kind === CATEGORY_KIND_LIST && !c.deletedAt)?.id ?? null
}

function resolveTags(ctx: ActionContext, ids: readonly string[] | undefined, names: readonly string[] | undefined): string[] {
  const tags = ctx.snapshot.tags
  const result: string[] = []
  const add = (id: string): void => {
    if (!result.includes(id)) result.push(id)
  }
  for (const id of ids ?? []) if (tags.some((tag) => tag.id === id)) add(id)
  const seen = new Set<string>()
  for (const raw of names ?? []) {
    const name = typeof raw === 'string' ? raw.trim() : ''
    const key = name.toLowerCase()
    if (name === '' || seen.has(key)) continue
    seen.add(key)
    const existing = tags.find((tag) => tag.name.toLowerCase() === key) ?? ctx.createTag?.(name) ?? null
    if (existing) add(existing.id)
  }
  return result
}

/** A request's id names the new to-do (an editor draft keeps its id), unless a to-do has it already. */
function requestedId(ctx: ActionContext, id: unknown): string | null {
  if (typeof id !== 'string' || id === '') return null
  return ctx.snapshot.todos.some((todo) => todo.id === id) ? null : id
}

/** Adds a to-do from a full request; null when refused. */
export function addTodoWithDetails(
  ctx: ActionContext,
  request: NewTodoRequest,
  keepRequestedDay = false,
): ActionResult<TodoRecord | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  if (request.scheduleHasTime && !isValidTimedSchedule(request.dueDate, request.dueEndDate ?? null)) return unchanged(null)
  const rawTitle = typeof request.title === 'string' ? request.title : ''
  const title = cleanTitle(rawTitle)
  const categoryId = listCategoryId(ctx)
  if (title === '' || categoryId === null) return unchanged(null)

  const tagIds = resolveTags(ctx, request.tagIds, request.tagNames)
  let lowest = 0
  for (const todo of (ctx.plainSnapshot ?? ctx.snapshot).todos) if (Number.isFinite(todo.sortOrder)) lowest = Math.min(lowest, todo.sortOrder)
  const validRule = isValidRepeatRule(request.repeatRule) ? request.repeatRule : null
  const stamp = nowText(ctx)
  const references = shiftReferencesForTrim(rawTitle, rawTitle.trim(), request.titleReferences ?? []).filter(
    (reference) => reference.to <= title.length,
  )
  const steps = (request.stepTitles ?? [])
    .map((text) => cleanTitle(text))
    .filter((text) => text !== '')
    .slice(0, TITLE_STEP_LIMIT)
    .map((text) => blankStep(text))
  const todo: TodoRecord = {
    id: requestedId(ctx, request.requestId) ?? newRecordId(),
    title,
    ...(references.length > 0 ? { titleReferences: references } : {}),
    isDone: false,
    progressPercent: 0,
    createdAt: stamp,
    completedAt: null,
    updatedAt: stamp,
    completionTimeChanges: [],
    ...buildSchedule(request.dueDate ?? null, request.dueEndDate ?? null, request.scheduleHasTime === true),
    remindAt: request.remindAt ?? null,
    reminderFired: false,
    reminderAcknowledgedAt: null,
    notes: cleanNotes(request.notes ?? ''),
    sortOrder: lowest - 1,
    priority: clampPriority(request.priority),
    categoryId,
    listId: request.listId || activeCustomListId(ctx) || DEFAULT_TODO_LIST_ID,
    tagIds,
    repeatRule: validRule,
    repeatAheadCount: null,
    repeatContentVersion: null,
    repeatSeriesId: validRule ? newRecordId() : null,
    repeatParentId: null,
    repeatOccurrenceDate: null,
    steps,
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
  }
  if (!todo.scheduleHasTime) delete todo.scheduleHasTime

  const custom = parseCustomRepeatRule(validRule)
  if (custom) {
    const today = todayOf(ctx)
    const requested = dayKey(todo.dueDate)
    const day =
      keepRequestedDay && requested && customRuleMatchesDay(custom, requested) ? requested : nextCustomRuleKey(custom, today, true)
    if (day) {
      Object.assign(todo, moveScheduleToDay(todo.dueDate, todo.dueEndDate, day, todo.scheduleHasTime === true))
      if (!todo.scheduleHasTime) delete todo.scheduleHasTime
      todo.repeatOccurrenceDate = day
    }
  }
  ctx.snapshot.todos.push(todo)
  return changedWith(todo)
}

/** The custom list the board shows, when the board is in the custom-list scope. */
const CUSTOM_LIST_SCOPE = 4

function activeCustomListId(ctx: ActionContext): string | null {
  const { boardScope, activeTodoListId: id } = ctx.snapshot.settings
  if (boardScope !== CUSTOM_LIST_SCOPE || typeof id !== 'string' || id === '') return null
  return listExists(ctx, id) && id !== DEFAULT_TODO_LIST_ID ? id : null
}

function listExists(ctx: ActionContext, id: unknown): boolean {
  if (id === DEFAULT_TODO_LIST_ID) return true
  return ctx.snapshot.settings.todoLists.some((list) => (list as { id?: unknown } | null)?.id === id)
}

const SERIES_CONTENT_KEYS = [
  'title',
  'titleReferences',
  'notes',
  'steps',
  'priority',
  'tagIds',
  'listId',
  'dueDate',
  'dueEndDate',
  'scheduleHasTime',
  'remindAt',
  'followUpIntervalMinutes',
]

function untouchedFutureOccurrences(ctx: ActionContext, todo: TodoRecord, members: TodoRecord[]): TodoRecord[] {
  const today = todayOf(ctx)
  return members.filter(
    (m) =>
      m !== todo &&
      !m.deletedAt &&
      !m.isDone &&
      !m.isPinned &&
      !m.reminderAcknowledgedAt &&
      (m.completionTimeChanges?.length ?? 0) === 0 &&
      occurrenceDay(m) > today &&
      (Boolean(m.repeatParentId) || m.id.startsWith('occ:')) &&
      !isOccurrenceEdited(m) &&
      !m.steps.some((s) => s.isDone || Boolean(s.completedAt)),
  )
}

/** Edits any fields of a to-do; a refused or empty edit changes nothing. */
export function updateTodo(ctx: ActionContext, todoOrId: TodoRecord | string, patch: Partial<TodoRecord>): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  if ('listId' in patch && !listExists(ctx, patch.listId)) return unchanged(undefined)
  const resolved = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
  const todo = resolved.value
  if (!todo) return unchanged(undefined)

  const next: Record<string, unknown> = { ...patch }
  let completion: { done: boolean; time: string } | null = null
  if (typeof next.isDone === 'boolean' && next.isDone !== todo.isDone) {
    completion = { done: next.isDone, time: typeof next.completedAt === 'string' ? next.completedAt : nowText(ctx) }
  }
  delete next.isDone
  if (completion) delete next.completedAt

  cleanTextPatch(next, todo)
  if (Array.isArray(next.steps)) {
    next.steps = (next.steps as TodoStep[]).map((given) => {
      const old = todo.steps.find((s) => s.id === given.id)
      return { ...old, ...given, title: cleanTitle(given.title), notes: cleanNotes(given.notes ?? '') } as TodoStep
    })
  }
  if ('dueDate' in next || 'dueEndDate' in next || 'scheduleHasTime' in next) {
    const start = 'dueDate' in next ? (next.dueDate as string | null) : todo.dueDate
    const end = 'dueEndDate' in next ? (next.dueEndDate as string | null) : 'dueDate' in next ? null : todo.dueEndDate
    const timed = Boolean(start) && ('scheduleHasTime' in next ? next.scheduleHasTime === true : todo.scheduleHasTime === true)
    if (timed && !isValidTimedSchedule(start, end)) return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
    Object.assign(next, buildSchedule(start, end, timed))
  }
  if ('repeatAheadCount' in next) next.repeatAheadCount = normalizeRepeatAheadCount(next.repeatAheadCount)

  const removingRule = 'repeatRule' in next && next.repeatRule === null
  const oldMembers = seriesMembers(ctx, todo)
  const untouched = removingRule ? untouchedFutureOccurrences(ctx, todo, oldMembers) : []
  const anyRepeats = oldMembers.some((m) => Boolean(m.repeatRule))
  if (!completion && !differsFrom(todo, next) && !(removingRule && anyRepeats)) {
    return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
  }

  if ('dueDate' in next && todo.repeatRule) fixOccurrenceDate(todo)
  const inSeries = Boolean(todo.repeatSeriesId)
  if (inSeries && SERIES_CONTENT_KEYS.some((key) => key in next)) todo.repeatOccurrenceEdited = true
  const oldRule = todo.repeatRule
  const oldSeries = todo.repeatSeriesId
  if ('repeatRule' in next) next.repeatRule = isValidRepeatRule(next.repeatRule) ? next.repeatRule : null
  Object.assign(todo, next)
  if (!todo.titleReferences?.length) delete todo.titleReferences
  if (todo.scheduleHasTime !== true) delete todo.scheduleHasTime
  if ('repeatAheadCount' in next) {
    for (const member of oldMembers) {
      if (member === todo) continue
      member.repeatAheadCount = todo.repeatAheadCount
      touchRecord(ctx, member)
    }
  }

  const today = todayOf(ctx)
  const ruleChanged = 'repeatRule' in next && next.repeatRule !== oldRule
  if ('repeatRule' in next) {
    const rule = todo.repeatRule
    if (ruleChanged) {
      todo.repeatOccurrenceDate = rule ? dayKey(todo.dueDate) || null : null
      if (rule && !todo.repeatSeriesId) todo.repeatSeriesId = newRecordId()
      const custom = parseCustomRepeatRule(rule)
      const day = custom ? nextCustomRuleKey(custom, today, true) : null
      if (day) {
        Object.assign(todo, moveScheduleToDay(todo.dueDate, todo.dueEndDate, day, todo.scheduleHasTime === true))
        if (todo.scheduleHasTime !== true) delete todo.scheduleHasTime
        todo.repeatOccurrenceDate = day
      }
    }
    if (rule && ruleChanged && oldSeries) {
      for (const member of oldMembers) {
        if (member === todo) continue
        const day = occurrenceDay(member)
        const leaves =
          !member.isDone && day > today && dayKey(member.dueDate) === day && nextRepeatKey(rule, addDay(day, -1)) !== day
        if (leaves) {
          clearTodoReminders(ctx, member)
          Object.assign(member, { repeatRule: null, repeatSeriesId: null, repeatParentId: null, repeatOccurrenceDate: null })
        } else member.repeatRule = rule
        touchRecord(ctx, member)
      }
    } else if (!rule && oldSeries) {
      for (const member of oldMembers) {
        if (member !== todo && occurrenceDay(member) > today) clearTodoReminders(ctx, member)
        Object.assign(member, { repeatRule: null, repeatSeriesId: null, repeatParentId: null, repeatOccurrenceDate: null })
        if (member !== todo) touchRecord(ctx, member)
      }
      const removed = new Set(untouched)
      const suppressed = ctx.snapshot.settings.repeatSuppressedOccurrences
      const list = Array.isArray(suppressed) ? (suppressed as string[]) : []
      for (const member of untouched) {
        const id = occurrenceId(oldSeries, occurrenceDay(member))
        if (!list.includes(id)) list.push(id)
      }
      ctx.snapshot.settings.repeatSuppressedOccurrences = list
      if (removed.size > 0) ctx.snapshot.todos = ctx.snapshot.todos.filter((t) => !removed.has(t))
    }
  }
  if (inSeries && todo.repeatSeriesId) propagateSeriesEdit(ctx, todo, next)
  if ('remindAt' in next) {
    todo.reminderFired = false
    todo.reminderAcknowledgedAt = null
    const list = ctx.snapshot.advancedReminders
    for (let i = list.length - 1; i >= 0; i -= 1) {
      const r = list[i]!
      if (r.todoId === todo.id && r.kind === 'follow_up' && r.repeatUntilDone && !r.cycleMode) list.splice(i, 1)
    }
    retimeAdvancedReminders(ctx, todo)
  }
  if (ruleChanged || 'remindAt' in next) copyReminderToSeries(ctx, todo)
  if (completion && !todo.deletedAt) applyCompletion(ctx, todo, completion.done, null, completion.time)
  touchRecord(ctx, todo)
  const structural = removingRule || ruleChanged || resolved.changed
  return changedWith(undefined, structural)
}

function addDay(day: string, n: number): string {
  const d = new Date(`${day}T00:00:00`)
  d.setDate(d.getDate() + n)
  return dayKey(d)
}

/** Completes an open to-do, reopens a done one. */
export function toggleTodo(ctx: ActionContext, todoOrId: TodoRecord | string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const resolved = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id)
  const todo = resolved.value
  if (!todo || todo.deletedAt) return resolved.changed ? changedWith(undefined, true) : unchanged(undefined)
  applyCompletion(ctx, todo, !todo.isDone)
  return changedWith(undefined)
}

export const PROGRESS_READ_ONLY = '当前仅可查看，无法修改进度'
export const TODO_MISSING = '待办不存在或已在回收站'
export const STEP_MISSING = '子任务不存在'

/** Sets the progress of a to-do or step; 100 completes it. Returns the refusal text, or null. */
export function setTodoProgress(
  ctx: ActionContext,
  todoId: string,
  percent: number | string,
  stepId?: string | null,
): ActionResult<string | null> {
  if (!ctx.mutationsAllowed) return unchanged(PROGRESS_READ_ONLY, PROGRESS_READ_ONLY)
  const invalid = validateProgressInput(String(percent))
  if (invalid !== '') return unchanged(invalid, invalid)
  const value = Number(String(percent).trim())
  const resolved = resolveRepeatTodo(ctx, todoId)
  const todo = resolved.value
  if (!todo || todo.deletedAt) return unchanged(TODO_MISSING, TODO_MISSING)
  const step = stepId ? todo.steps.find((s) => s.id === stepId) : undefined
  if (stepId && !step) return unchanged(STEP_MISSING, STEP_MISSING)
  const item = step ?? todo
  const toggle = (): void => {
    if (step) toggleTodoStep(ctx, todo, step.id)
    else toggleTodo(ctx, todo)
  }
  if (value === 100) {
    if (!item.isDone) toggle()
  } else {
    if (item.isDone) toggle()
    item.progressPercent = value
  }
  markSeriesEdited(todo)
  touchRecord(ctx, todo)
  return changedWith(null)
}

export const COMPLETION_TIME_READ_ONLY = '当前仅可查看，无法修改完成时间'
export const COMPLETION_TIME_NOT_DONE = '只能修改已完成待办的完成时间'

/** Changes a done to-do's completion time, keeping the last 20 changes. */
export function setTodoCompletionTime(ctx: ActionContext, todoId: string, time: string): ActionResult<string | null> {
  if (!ctx.mutationsAllowed) return unchanged(COMPLETION_TIME_READ_ONLY, COMPLETION_TIME_READ_ONLY)
  const todo = findTodo(ctx, todoId)
  if (!todo || todo.deletedAt || !todo.isDone) return unchanged(COMPLETION_TIME_NOT_DONE, COMPLETION_TIME_NOT_DONE)
  const invalid = validateCompletionTime(time, ctx.now)
  if (invalid !== null) return unchanged(invalid, invalid)
  const completedAt = normalizeTimestamp(time)
  if (todo.completedAt && new Date(todo.completedAt).getTime() === new Date(completedAt).getTime()) return unchanged(null)
  const history = [
    ...(todo.completionTimeChanges ?? []),
    { previousCompletedAt: todo.completedAt, completedAt, changedAt: nowText(ctx) },
  ]
  todo.completionTimeChanges = history.slice(-COMPLETION_HISTORY_LIMIT)
  todo.completedAt = completedAt
  touchRecord(ctx, todo)
  return changedWith(null, true)
}
