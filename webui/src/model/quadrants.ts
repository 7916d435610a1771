// Four-quadrant classification of to-dos: by priority alone, or ("advanced") by important
// priorities and urgent date scopes with a deadline; and where a new to-do must be placed to land
// in a chosen quadrant, also under the board's view filter. Pure functions.

import { addDaysToKey, daysInMonthOf, isCalendarDay, weekdayOfKey } from './days'
import {
  normalizeQuadrantView,
  openRangeDays,
  prepareViewContext,
  quadrantViewError,
  selectedViewLists,
  todoListFilter,
  viewDayRange,
  type FilterableTodo,
  type ViewContext,
} from './filters'
import { isInTodoList, type TodoList } from './list-names'
import { DEFAULT_TODO_LIST_ID } from './records'
import { scheduleRange } from './schedule'

export type QuadrantId = 'important-urgent' | 'important-not-urgent' | 'urgent-not-important' | 'not-important-not-urgent'
export type QuadrantScope = 'today' | 'week' | 'month' | 'unplanned'
export type QuadrantMode = 'default' | 'advanced'
export type DeadlineDays = 0 | 1 | 3 | 7

export const QUADRANT_IDS: readonly QuadrantId[] = [
  'important-urgent',
  'important-not-urgent',
  'urgent-not-important',
  'not-important-not-urgent',
]

export const QUADRANT_LABELS: Readonly<Record<QuadrantId, string>> = {
  'important-urgent': '重要且紧急',
  'important-not-urgent': '重要不紧急',
  'urgent-not-important': '紧急不重要',
  'not-important-not-urgent': '不重要不紧急',
}

export const QUADRANT_SCOPES: readonly QuadrantScope[] = ['today', 'week', 'month', 'unplanned']
const DEADLINE_CHOICES: readonly DeadlineDays[] = [0, 1, 3, 7]

export interface QuadrantRules {
  mode: QuadrantMode
  /** Quadrant of each priority, keyed "0" to "3". */
  priorityMap: Record<'0' | '1' | '2' | '3', QuadrantId>
  importantPriorities: number[]
  urgentScopes: QuadrantScope[]
  deadlineDays: DeadlineDays
}

const PRIORITY_KEYS = ['0', '1', '2', '3'] as const

export function defaultQuadrantRules(): QuadrantRules {
  return {
    mode: 'default',
    priorityMap: {
      '3': 'important-urgent',
      '2': 'important-not-urgent',
      '1': 'urgent-not-important',
      '0': 'not-important-not-urgent',
    },
    importantPriorities: [3, 2],
    urgentScopes: ['today', 'week'],
    deadlineDays: 3,
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function isQuadrantId(value: unknown): value is QuadrantId {
  return QUADRANT_IDS.includes(value as QuadrantId)
}

export function normalizeQuadrantRules(value: unknown): QuadrantRules {
  const raw = isObject(value) ? value : {}
  const rules = defaultQuadrantRules()
  if (isObject(raw.priorityMap)) {
    for (const key of PRIORITY_KEYS) {
      const quadrant = raw.priorityMap[key]
      if (isQuadrantId(quadrant)) rules.priorityMap[key] = quadrant
    }
  }
  if (Array.isArray(raw.importantPriorities)) {
    const numbers = raw.importantPriorities.map((entry) => Number(entry))
    rules.importantPriorities = [...new Set(numbers.filter((n) => Number.isInteger(n) && n >= 0 && n <= 3))]
  }
  if (Array.isArray(raw.urgentScopes)) {
    rules.urgentScopes = [
      ...new Set(raw.urgentScopes.filter((scope): scope is QuadrantScope => QUADRANT_SCOPES.includes(scope as QuadrantScope))),
    ]
  }
  rules.deadlineDays = DEADLINE_CHOICES.includes(raw.deadlineDays as DeadlineDays) ? (raw.deadlineDays as DeadlineDays) : 3
  rules.mode = raw.mode === 'advanced' ? 'advanced' : 'default'
  return rules
}

/** The to-do fields the classification reads. */
export interface ClassifiableTodo {
  priority?: number
  dueDate?: string | null
  dueEndDate?: string | null
}

/** The last days of today's week (Sunday) and month, computed once per classifier. */
interface ScopeBounds {
  today: string
  weekEnd: string
  monthEnd: string
}

function scopeBounds(today: string): ScopeBounds {
  const weekEnd = addDaysToKey(today, (7 - weekdayOfKey(today)) % 7)
  const year = Number(today.slice(0, 4))
  const month = Number(today.slice(5, 7))
  const monthEnd = isCalendarDay(today) ? `${today.slice(0, 8)}${String(daysInMonthOf(year, month)).padStart(2, '0')}` : ''
  return { today, weekEnd, monthEnd }
}

function scopesOf(todo: ClassifiableTodo, bounds: ScopeBounds): Set<QuadrantScope> {
  const range = scheduleRange(todo?.dueDate, todo?.dueEndDate)
  const scopes = new Set<QuadrantScope>()
  if (range.start === '') {
    scopes.add('unplanned')
    return scopes
  }
  const { start, end } = range
  const { today, weekEnd, monthEnd } = bounds
  if (end <= today || (start <= today && today <= end)) scopes.add('today')
  if (start <= weekEnd && end >= today) scopes.add('week')
  if (start <= monthEnd && end >= today) scopes.add('month')
  return scopes
}

/** The date scopes a to-do is in on `today`. */
export function quadrantScopes(todo: ClassifiableTodo | null | undefined, today: string): Set<QuadrantScope> {
  return scopesOf(todo ?? {}, scopeBounds(today))
}

function wholePriority(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0
  return Math.min(3, Math.max(0, Math.trunc(value)))
}

export function quadrantClassifier(rules: unknown, today: string): (todo: ClassifiableTodo) => QuadrantId {
  const r = normalizeQuadrantRules(rules)
  if (r.mode === 'default') {
    return (todo) => r.priorityMap[String(wholePriority(todo?.priority)) as '0'] ?? 'not-important-not-urgent'
  }
  const bounds = scopeBounds(today)
  const deadline = r.deadlineDays > 0 ? addDaysToKey(today, r.deadlineDays) : ''
  return (todo) => {
    const important = r.importantPriorities.includes(wholePriority(todo?.priority))
    const scopes = scopesOf(todo ?? {}, bounds)
    let urgent = r.urgentScopes.some((scope) => scopes.has(scope))
    if (!urgent && deadline !== '') {
      const range = scheduleRange(todo?.dueDate, todo?.dueEndDate)
      urgent = range.start !== '' && range.end <= deadline
    }
    if (important) return urgent ? 'important-urgent' : 'important-not-urgent'
    return urgent ? 'urgent-not-important' : 'not-important-not-urgent'
  }
}

export function classifyQuadrant(todo: ClassifiableTodo, rules: unknown, today: string): QuadrantId {
  return quadrantClassifier(rules, today)(todo)
}

const PRIORITIES_HIGH_FIRST = [3, 2, 1, 0] as const

function allDay(day: string | null): string | null {
  return day === null ? null : `${day}T00:00:00`
}

/** Priority and due date that put a new to-do into the quadrant, or null when nothing does. */
export function quadrantPlacement(
  quadrant: QuadrantId,
  rules: unknown,
  today: string,
): { priority: number; dueDate: string | null } | null {
  const r = normalizeQuadrantRules(rules)
  if (r.mode === 'default') {
    const priority = PRIORITIES_HIGH_FIRST.find((p) => r.priorityMap[String(p) as '0'] === quadrant)
    return priority === undefined ? null : { priority, dueDate: null }
  }
  const classify = quadrantClassifier(r, today)
  const days = [today, addDaysToKey(today, 8), addDaysToKey(today, 40), null]
  for (const priority of PRIORITIES_HIGH_FIRST) {
    for (const day of days) {
      const dueDate = allDay(day)
      if (classify({ priority, dueDate, dueEndDate: null }) === quadrant) return { priority, dueDate }
    }
  }
  return null
}

export interface QuadrantDraft {
  priority: number
  dueDate: string | null
  tagIds: string[]
  listId: string
}

const DRAFT_DAY_OFFSETS = [1, 3, 4, 6, 7, 8, 31, 40]

/**
 * The attributes of a new to-do that both lands in the quadrant and passes the view filter, or
 * null when none of the tried candidates does (the board then disables that quadrant's add button).
 */
export function quadrantDraftForView(
  quadrant: QuadrantId,
  rules: unknown,
  view: unknown,
  context: ViewContext | null | undefined,
  today: string,
): QuadrantDraft | null {
  const v = normalizeQuadrantView(view)
  if (v.status === 'done' || quadrantViewError(v) !== '') return null
  const prepared = prepareViewContext(context)
  const { lists, tags } = prepared
  const candidateLists: (TodoList | null)[] = v.listIds.length > 0 ? selectedViewLists(v, lists, tags) : [null]

  const selectedTags = v.tagIds.filter((id) => tags.has(id))
  if (v.tagMatch !== 'untagged' && v.tagIds.length > 0) {
    if (selectedTags.length === 0) return null
    if (v.tagMatch === 'all' && selectedTags.length !== v.tagIds.length) return null
  }

  const days = new Set<string | null>([null, today])
  const hasOpenRange = v.openRange === 'relative' || viewDayRange(v.openRange, today, v.openStart, v.openEnd) !== null
  if (hasOpenRange) for (const day of openRangeDays(v, today)) days.add(day)
  for (const offset of DRAFT_DAY_OFFSETS) days.add(addDaysToKey(today, offset))
  for (const list of lists) {
    if (!isCalendarDay(list.startDate) || !isCalendarDay(list.endDate)) continue
    days.add(list.startDate)
    days.add(list.endDate)
    days.add(addDaysToKey(list.startDate, -1))
    days.add(addDaysToKey(list.endDate, 1))
  }

  const classify = quadrantClassifier(rules, today)
  const passes = todoListFilter(v, { lists, tags: [...tags], hiddenIds: prepared.hiddenIds }, today)
  const hidingOlderLists = lists.filter((list) => list.membershipVersion !== 2 && list.showInDateViews === false)

  for (const list of candidateLists) {
    let tagSets: string[][]
    if (v.tagMatch === 'untagged') tagSets = [[]]
    else if (v.tagMatch === 'all') tagSets = [selectedTags]
    else if (selectedTags.length > 0) tagSets = selectedTags.map((id) => [id])
    else tagSets = [[]]
    for (const baseTags of tagSets) {
      const tagIds = list?.tagId ? [...new Set([...baseTags, list.tagId])] : [...baseTags]
      if (v.tagMatch === 'untagged' && tagIds.length > 0) continue
      for (const day of days) {
        for (const priority of PRIORITIES_HIGH_FIRST) {
          const candidate: FilterableTodo & ClassifiableTodo = {
            id: '',
            isDone: false,
            priority,
            dueDate: allDay(day),
            dueEndDate: null,
            tagIds,
            deletedAt: null,
            repeatRule: null,
          }
          if (list?.membershipVersion === 2) candidate.listId = list.id
          if (list === null && hidingOlderLists.some((hiding) => isInTodoList(candidate, hiding))) continue
          if (classify(candidate) !== quadrant || !passes(candidate)) continue
          return {
            priority,
            dueDate: candidate.dueDate ?? null,
            tagIds,
            listId: candidate.listId ?? DEFAULT_TODO_LIST_ID,
          }
        }
      }
    }
  }
  return null
}
