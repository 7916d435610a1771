// Series of a repeating to-do: keys and occurrence days, projected-occurrence ids, the content
// versions that decide which row gives a future occurrence its content, and how an edit of one
// occurrence is carried to a later one.
import { addDaysToKey, dayKey, daysBetweenKeys, isDayKey } from '../days'
import { moveScheduleToDay } from '../schedule'
import { copyData, copyStepsForOccurrence, shiftReminderToDay } from './step-copies'
import type { RepeatStep, RepeatTodo } from './types'

type SeriesFields = Pick<RepeatTodo, 'id' | 'repeatSeriesId'>

/** The series key: `repeatSeriesId`, or the row's own id. */
export function seriesKey(todo: SeriesFields): string {
  return todo.repeatSeriesId || todo.id
}

/** Day key of `repeatOccurrenceDate`, or of `dueDate` when that is missing. */
export function occurrenceDay(todo: { repeatOccurrenceDate?: string | null; dueDate?: string | null }): string {
  return dayKey(todo.repeatOccurrenceDate) || dayKey(todo.dueDate)
}

export const OCCURRENCE_ID_PREFIX = 'occ:'

export function occurrenceId(series: string, day: string): string {
  return `${OCCURRENCE_ID_PREFIX}${series}:${day}`
}

export function parseOccurrenceId(id: unknown): { series: string; day: string } | null {
  if (typeof id !== 'string') return null
  const m = /^occ:(.+):(\d{4}-\d{2}-\d{2})$/.exec(id)
  return m && isDayKey(m[2]) ? { series: m[1]!, day: m[2]! } : null
}

/** Fields an edit of one occurrence carries to later ones, besides steps, schedule and reminder. */
export const repeatContentFields = [
  'title',
  'titleReferences',
  'notes',
  'priority',
  'tagIds',
  'listId',
  'followUpIntervalMinutes',
] as const

function versionInstant(version: unknown): number {
  if (typeof version !== 'string') return 0
  const ms = Date.parse(version.split('|')[1] ?? '')
  return Number.isFinite(ms) ? ms : 0
}

export function newContentVersion(
  rows: readonly Pick<RepeatTodo, 'repeatContentVersion'>[],
  day: string,
  now: Date | number = Date.now(),
): string {
  let latest = 0
  for (const row of rows ?? []) latest = Math.max(latest, versionInstant(row?.repeatContentVersion))
  const nowMs = typeof now === 'number' ? now : now.getTime()
  const at = Math.max(latest + 1, Number.isFinite(nowMs) ? nowMs : 0)
  return `${day}|${new Date(at).toISOString()}`
}

export interface SeriesContent<T> {
  anchor: string
  forDay: (day: string) => T | null
}

export function seriesContentVersions<T extends RepeatTodo>(rows: readonly T[]): SeriesContent<T> {
  const entries = (rows ?? []).map((row, index) => ({ row, day: occurrenceDay(row), index }))
  entries.sort(
    (a, b) =>
      compareText(a.day, b.day) || compareText(a.row.createdAt ?? '', b.row.createdAt ?? '') || a.index - b.index,
  )
  const anchorEntry = entries[0]
  const sources = new Map<string, { version: string; order: number; row: T }>()
  entries.forEach((entry, order) => {
    const version = entry.row.repeatContentVersion
    if (typeof version === 'string' && version !== '' && !sources.has(version)) {
      sources.set(version, { version, order, row: entry.row })
    }
  })
  const versions = [...sources.values()].sort(
    (a, b) => compareText(b.version.slice(11), a.version.slice(11)) || a.order - b.order,
  )
  return {
    anchor: anchorEntry?.day ?? '',
    forDay(day: string): T | null {
      for (const v of versions) {
        if (v.version.split('|')[0]! <= day) return v.row
      }
      return anchorEntry?.row ?? null
    },
  }
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

export function seriesTemplateForDay<T extends RepeatTodo>(rows: readonly T[], day = '9999-12-31'): T | null {
  return seriesContentVersions(rows).forDay(day)
}

export function isOccurrenceEdited(todo: RepeatTodo): boolean {
  if (todo.repeatOccurrenceEdited === true) return true
  const day = occurrenceDay(todo)
  const version = todo.repeatContentVersion
  if (typeof version === 'string' && version !== '') {
    const parts = version.split('|')
    if (parts[0] === day && !(parts[2] ?? '').startsWith('calendar-baseline')) return true
  }
  return Boolean(todo.repeatParentId) && dayKey(todo.dueDate) !== day
}

function stepKey(step: RepeatStep): string {
  return step.repeatSourceStepId || step.id || ''
}

function carriedSteps(source: RepeatTodo, target: RepeatTodo, shift: number): RepeatStep[] {
  const sourceSteps = source.steps ?? []
  const targetSteps = target.steps ?? []
  const mapped = new Map<string, RepeatStep>()
  targetSteps.forEach((step, index) => {
    mapped.set(stepKey(step), step)
    // A step copied before source ids were recorded is known by its position.
    const sourceAtIndex = sourceSteps[index]
    if (!step.repeatSourceStepId && step.id === `${target.id}:step:${index}` && sourceAtIndex) {
      mapped.set(stepKey(sourceAtIndex), step)
    }
  })
  const copies = copyStepsForOccurrence(
    sourceSteps,
    (step, index) => mapped.get(stepKey(step))?.id ?? `${target.id}:step:${index}:${stepKey(step)}`,
    shift,
  )
  const result = copies.map((copy, index) => {
    const match = mapped.get(stepKey(sourceSteps[index]!))
    if (match?.isDone) return match
    return {
      ...copy,
      progressPercent: match?.progressPercent ?? 0,
      isDone: match?.isDone ?? false,
      completedAt: match?.completedAt ?? null,
    }
  })
  const present = new Set(result)
  const ids = new Set(result.map((step) => step.id))
  for (const step of targetSteps) {
    if (step.isDone && !present.has(step) && !ids.has(step.id)) result.push(step)
  }
  return result
}

export function propagateOccurrenceEdit<T extends RepeatTodo>(
  source: T,
  target: T,
  patch: Partial<T> | Record<string, unknown>,
): Partial<T> {
  const out: Record<string, unknown> = {}
  const has = (key: string) => patch !== null && typeof patch === 'object' && key in patch
  const a = occurrenceDay(source)
  const o = occurrenceDay(target)
  const shift = a && o ? daysBetweenKeys(a, o) : 0

  for (const field of repeatContentFields) {
    if (has(field)) out[field] = copyData((source as Record<string, unknown>)[field])
  }
  if (has('steps') && Array.isArray(source.steps) && Array.isArray(target.steps)) {
    out.steps = carriedSteps(source, target, shift)
  }
  let newStartDay = ''
  if (has('dueDate') || has('dueEndDate') || has('scheduleHasTime')) {
    if (!source.dueDate) {
      Object.assign(out, { dueDate: null, dueEndDate: null, scheduleHasTime: false })
    } else if (a && o) {
      const day = addDaysToKey(dayKey(source.dueDate), shift)
      const moved = moveScheduleToDay(source.dueDate, source.dueEndDate, day, source.scheduleHasTime === true)
      Object.assign(out, moved)
      newStartDay = dayKey(moved.dueDate)
    }
  }
  if (has('remindAt')) {
    const from = dayKey(source.dueDate) || a
    const to = newStartDay || dayKey(target.dueDate) || o
    const remindAt = shiftReminderToDay(source.remindAt, from, to)
    out.remindAt = remindAt
    if (remindAt !== (target.remindAt ?? null)) {
      out.reminderFired = false
      out.reminderAcknowledgedAt = null
    }
  }
  return out as Partial<T>
}

export function projectionSource(
  projected: RepeatTodo,
  todos: readonly RepeatTodo[],
  stepId?: string | null,
): { todoId: string; stepId?: string } | undefined {
  const sourceId = projected?.repeatProjectionSourceId
  if (!sourceId) return undefined
  const source = (todos ?? []).find((todo) => todo.id === sourceId)
  if (!source) return undefined
  if (stepId === undefined || stepId === null) return { todoId: source.id }
  const index = (projected.steps ?? []).findIndex((step) => step.id === stepId)
  const sourceStep = index >= 0 ? source.steps?.[index] : undefined
  return sourceStep?.id ? { todoId: source.id, stepId: sourceStep.id } : undefined
}
