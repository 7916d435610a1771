// The view filter of the quadrant board: status, open range, completion range, lists, tags and
// priorities, with the option tables, the day ranges they stand for and the checks of a custom
// range. Pure functions; every filter is normalised first, so stored junk only narrows to defaults.

import { addDaysToKey, dayKey, daysInMonthOf, isCalendarDay, weekdayOfKey } from './days'
import { isInTodoList, normalizeTodoLists, type TodoList } from './list-names'
import { DEFAULT_TODO_LIST_ID } from './records'
import { scheduleRange } from './schedule'

export type ViewStatus = 'open' | 'done' | 'both'
export type OpenRange =
  | 'all'
  | 'unplanned'
  | 'overdue'
  | 'repeating'
  | 'today'
  | 'tomorrow'
  | 'week'
  | 'nextWeek'
  | 'month'
  | 'nextMonth'
  | 'relative'
  | 'next7'
  | 'custom'
export type CompletedRange = 'today' | 'week' | 'month' | 'all' | 'custom'
export type TagMatch = 'any' | 'all' | 'untagged'

export interface QuadrantView {
  status: ViewStatus
  openRange: OpenRange
  includeOverdue: boolean
  openStart: string
  openEnd: string
  completedRange: CompletedRange
  completedStart: string
  completedEnd: string
  listIds: string[]
  tagIds: string[]
  tagMatch: TagMatch
  priorities: number[]
  relativeStart: number
  relativeEnd: number
}

export const OPEN_RANGE_OPTIONS: readonly { value: OpenRange; label: string }[] = [
  { value: 'all', label: '所有' },
  { value: 'unplanned', label: '无日期' },
  { value: 'overdue', label: '已过期' },
  { value: 'repeating', label: '重复日期' },
  { value: 'today', label: '今天' },
  { value: 'tomorrow', label: '明天' },
  { value: 'week', label: '本周' },
  { value: 'nextWeek', label: '下周' },
  { value: 'month', label: '本月' },
  { value: 'nextMonth', label: '下月' },
  { value: 'relative', label: '时间段' },
  { value: 'next7', label: '未来7天' },
  { value: 'custom', label: '自选日期范围（旧设置）' },
]

export const COMPLETED_RANGE_OPTIONS: readonly { value: CompletedRange; label: string; heading: string }[] = [
  { value: 'today', label: '今天完成', heading: '今日已完成' },
  { value: 'week', label: '本周完成', heading: '本周已完成' },
  { value: 'month', label: '本月完成', heading: '本月已完成' },
  { value: 'all', label: '全部已完成', heading: '全部已完成' },
  { value: 'custom', label: '自选完成日期', heading: '范围内已完成' },
]

/** The to-do fields the view filter reads. */
export interface FilterableTodo {
  id?: string
  isDone?: boolean
  completedAt?: string | null
  deletedAt?: string | null
  dueDate?: string | null
  dueEndDate?: string | null
  priority?: number
  tagIds?: readonly string[] | null
  listId?: string | null
  repeatRule?: string | null
}

/** The step fields the view filter reads. */
export interface FilterableStep {
  id?: string
  isDone?: boolean
  completedAt?: string | null
  parentStepId?: string | null
}

/** What the filter needs to know besides the to-do: the lists, existing tags and hidden to-dos. */
export interface ViewContext {
  lists?: unknown
  /** Existing tags, as records with an id or as bare ids. */
  tags?: readonly (string | { id?: string })[] | null
  hiddenIds?: Iterable<string> | null
}

export type DayRangePair = [first: string, last: string]

const RELATIVE_LIMIT = 365

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback
}

function distinctTexts(value: unknown, skip?: string): string[] {
  if (!Array.isArray(value)) return []
  const out = new Set<string>()
  for (const item of value) if (typeof item === 'string' && item !== '' && item !== skip) out.add(item)
  return [...out]
}

function relativeBound(value: unknown, fallback: number): number {
  if (typeof value !== 'number' || !Number.isInteger(value)) return fallback
  return Math.min(RELATIVE_LIMIT, Math.max(-RELATIVE_LIMIT, value))
}

function calendarDayOr(value: unknown): string {
  return isCalendarDay(value) ? value : ''
}

export function normalizeQuadrantView(value: unknown, includeOverdue = true): QuadrantView {
  const raw = isObject(value) ? value : {}
  const priorities = Array.isArray(raw.priorities)
    ? [...new Set(raw.priorities.filter((p): p is number => p === 0 || p === 1 || p === 2 || p === 3))]
    : []
  return {
    status: oneOf(raw.status, ['open', 'done', 'both'], 'both'),
    openRange: oneOf(
      raw.openRange,
      OPEN_RANGE_OPTIONS.map((option) => option.value),
      'all',
    ),
    includeOverdue: typeof raw.includeOverdue === 'boolean' ? raw.includeOverdue : includeOverdue,
    openStart: calendarDayOr(raw.openStart),
    openEnd: calendarDayOr(raw.openEnd),
    completedRange: oneOf(
      raw.completedRange,
      COMPLETED_RANGE_OPTIONS.map((option) => option.value),
      'today',
    ),
    completedStart: calendarDayOr(raw.completedStart),
    completedEnd: calendarDayOr(raw.completedEnd),
    listIds: distinctTexts(raw.listIds, DEFAULT_TODO_LIST_ID),
    tagIds: distinctTexts(raw.tagIds),
    tagMatch: oneOf(raw.tagMatch, ['any', 'all', 'untagged'], 'any'),
    priorities,
    relativeStart: relativeBound(raw.relativeStart, 0),
    relativeEnd: relativeBound(raw.relativeEnd, 7),
  }
}

function mondayOf(day: string): string {
  return addDaysToKey(day, -((weekdayOfKey(day) + 6) % 7))
}

function monthRange(day: string, monthOffset: number): DayRangePair | null {
  const year = Number(day.slice(0, 4))
  const month = Number(day.slice(5, 7)) + monthOffset
  const y = year + Math.floor((month - 1) / 12)
  const m = ((((month - 1) % 12) + 12) % 12) + 1
  const mm = m < 10 ? `0${m}` : String(m)
  const yyyy = String(y).padStart(4, '0')
  return [`${yyyy}-${mm}-01`, `${yyyy}-${mm}-${String(daysInMonthOf(y, m)).padStart(2, '0')}`]
}

/** The days a range value stands for on `today`; other values use the given custom bounds. */
export function viewDayRange(range: unknown, today: string, start?: unknown, end?: unknown): DayRangePair | null {
  const fixed = isCalendarDay(today)
  switch (fixed ? range : undefined) {
    case 'today':
      return [today, today]
    case 'tomorrow': {
      const tomorrow = addDaysToKey(today, 1)
      return [tomorrow, tomorrow]
    }
    case 'week': {
      const monday = mondayOf(today)
      return [monday, addDaysToKey(monday, 6)]
    }
    case 'nextWeek': {
      const monday = addDaysToKey(mondayOf(today), 7)
      return [monday, addDaysToKey(monday, 6)]
    }
    case 'next7':
      return [today, addDaysToKey(today, 6)]
    case 'month':
      return monthRange(today, 0)
    case 'nextMonth':
      return monthRange(today, 1)
  }
  if (isCalendarDay(start) && isCalendarDay(end) && start <= end) return [start, end]
  return null
}

export function openRangeDays(view: unknown, today: string): DayRangePair {
  const v = normalizeQuadrantView(view)
  if (v.openRange === 'relative') {
    return [addDaysToKey(today, v.relativeStart), addDaysToKey(today, v.relativeEnd)]
  }
  return viewDayRange(v.openRange, today, v.openStart, v.openEnd) ?? [today, today]
}

/** "" when the filter can be applied, else the message naming the range to fix. */
export function quadrantViewError(view: unknown): string {
  const v = normalizeQuadrantView(view)
  if (v.openRange === 'relative' && v.relativeStart > v.relativeEnd) return '结束日期不能早于开始日期'
  if (v.status !== 'done' && v.openRange === 'custom' && viewDayRange('custom', '', v.openStart, v.openEnd) === null) {
    return '请选择有效的未完成开始、结束日期，结束日期不能早于开始日期'
  }
  if (
    v.status !== 'open' &&
    v.completedRange === 'custom' &&
    viewDayRange('custom', '', v.completedStart, v.completedEnd) === null
  ) {
    return '请选择有效的完成开始、结束日期，结束日期不能早于开始日期'
  }
  return ''
}

/** A test on a completion time: whether it lies in the view's completed range. */
export function completedInView(view: unknown, today: string): (completedAt: unknown) => boolean {
  const v = normalizeQuadrantView(view)
  if (v.completedRange === 'all') return () => true
  const range = viewDayRange(v.completedRange, today, v.completedStart, v.completedEnd)
  if (range === null) return () => false
  const [first, last] = range
  return (completedAt) => {
    const day = dayKey(completedAt)
    return day !== '' && day >= first && day <= last
  }
}

export function completedHeading(view: unknown): string {
  const v = normalizeQuadrantView(view)
  return COMPLETED_RANGE_OPTIONS.find((option) => option.value === v.completedRange)!.heading
}

function tagIdsOf(tags: ViewContext['tags']): Set<string> {
  const ids = new Set<string>()
  for (const tag of Array.isArray(tags) ? tags : []) {
    if (typeof tag === 'string') ids.add(tag)
    else if (isObject(tag) && typeof tag.id === 'string') ids.add(tag.id)
  }
  return ids
}

/** Selected lists that still exist and whose tag, if any, still exists. */
export function selectedViewLists(view: QuadrantView, lists: readonly TodoList[], tags: ReadonlySet<string>): TodoList[] {
  return lists.filter((list) => view.listIds.includes(list.id) && (list.tagId === null || tags.has(list.tagId)))
}

/** Parts of the view context that every test of one filter shares. */
export interface PreparedViewContext {
  lists: TodoList[]
  tags: Set<string>
  hiddenIds: Set<string>
}

export function prepareViewContext(context: ViewContext | null | undefined): PreparedViewContext {
  return {
    lists: normalizeTodoLists(context?.lists),
    tags: tagIdsOf(context?.tags),
    hiddenIds: new Set(context?.hiddenIds ?? []),
  }
}

/** A test on a to-do: whether it passes every part of the view filter. */
export function todoListFilter(
  view: unknown,
  context: ViewContext | null | undefined,
  today: string,
): (todo: FilterableTodo) => boolean {
  const v = normalizeQuadrantView(view)
  const { lists, tags, hiddenIds } = prepareViewContext(context)
  const selectedLists = selectedViewLists(v, lists, tags)
  const anyVersion2 = lists.some((list) => list.membershipVersion === 2)
  const completed = completedInView(v, today)
  const [openFirst, openLast] = openRangeDays(v, today)
  const selectedTags = v.tagIds

  return (todo) => {
    if (!isObject(todo) || todo.deletedAt) return false
    if (v.listIds.length > 0) {
      if (!selectedLists.some((list) => isInTodoList(todo, list))) return false
    } else if (!anyVersion2 && typeof todo.id === 'string' && hiddenIds.has(todo.id)) {
      return false
    }
    if (v.priorities.length > 0) {
      const priority = typeof todo.priority === 'number' ? todo.priority : 0
      if (!v.priorities.includes(priority)) return false
    }
    const ownTags = Array.isArray(todo.tagIds) ? todo.tagIds.filter((id) => tags.has(id)) : []
    if (v.tagMatch === 'untagged') {
      if (ownTags.length > 0) return false
    } else if (selectedTags.length > 0) {
      const passes =
        v.tagMatch === 'all'
          ? selectedTags.every((id) => tags.has(id) && ownTags.includes(id))
          : selectedTags.some((id) => tags.has(id) && ownTags.includes(id))
      if (!passes) return false
    }
    const done = todo.isDone === true
    if (done ? v.status === 'open' || !completed(todo.completedAt) : v.status === 'done') return false
    const range = scheduleRange(todo.dueDate as string | null | undefined, todo.dueEndDate as string | null | undefined)
    switch (v.openRange) {
      case 'all':
        return true
      case 'repeating':
        return !!todo.repeatRule
      case 'unplanned':
        return range.start === ''
      case 'overdue':
        return !done && range.start !== '' && range.end < today
      default:
        return range.start !== '' && range.start <= openLast && range.end >= openFirst
    }
  }
}

/** The steps to show under a view: matching steps, plus their ancestors as context. */
export function filterStepsForView<S extends FilterableStep>(
  steps: readonly S[] | null | undefined,
  view: unknown,
  today: string,
): { steps: S[]; contextIds: string[] } {
  const v = normalizeQuadrantView(view)
  const completed = completedInView(v, today)
  const all = (Array.isArray(steps) ? steps : []).filter((step): step is S => isObject(step))
  const byId = new Map<string, S>()
  for (const step of all) if (typeof step.id === 'string' && !byId.has(step.id)) byId.set(step.id, step)
  const matches = (step: S): boolean =>
    step.isDone === true ? v.status !== 'open' && completed(step.completedAt) : v.status !== 'done'
  const matching = new Set<S>(all.filter(matches))
  const ancestors = new Set<S>()
  for (const step of matching) {
    const visited = new Set<S>([step])
    let parentId = step.parentStepId
    while (typeof parentId === 'string') {
      const parent = byId.get(parentId)
      if (!parent || visited.has(parent)) break
      visited.add(parent)
      ancestors.add(parent)
      parentId = parent.parentStepId
    }
  }
  const shown = all.filter((step) => matching.has(step) || ancestors.has(step))
  const contextIds = shown
    .filter((step) => !matching.has(step) && typeof step.id === 'string')
    .map((step) => step.id as string)
  return { steps: shown, contextIds }
}
