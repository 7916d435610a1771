// Copies of steps and reminder times for a new occurrence of a series: fresh ids, open state and
// every time moved by whole calendar days.
import {
  addDays,
  addDaysToKey,
  type DateInput,
  dayKey,
  daysBetweenKeys,
  isDayKey,
  toDate,
  toLocalTimestamp,
} from '../days'
import type { RepeatReminder, RepeatStep } from './types'

/** A reminder time moved by the whole days from one day to another, as a local timestamp, or null. */
export function shiftReminderToDay(time: DateInput, fromDay: DateInput, toDay: DateInput): string | null {
  if (time === null || time === undefined || time === '' || !fromDay) return null
  const at = toDate(time)
  if (Number.isNaN(at.getTime())) return null
  const days = Math.round(daysBetweenKeys(dayKey(fromDay), dayKey(toDay)))
  if (!Number.isFinite(days)) return null
  return toLocalTimestamp(addDays(at, days))
}

const ZONED = /(?:Z|[+-]\d{2}:?\d{2})$/

/**
 * A stored time text moved by whole days. A local text keeps its own form (only the date part
 * changes, the wall clock stays); a zoned one is rewritten as a local timestamp; an unreadable one
 * stays as it was.
 */
export function shiftTimeText<V>(value: V, days: number): V | string {
  if (typeof value !== 'string' || days === 0) return value
  const head = value.slice(0, 10)
  if (isDayKey(head) && !ZONED.test(value) && dayKey(value) === head) {
    const moved = addDaysToKey(head, days)
    return moved ? moved + value.slice(10) : value
  }
  const at = toDate(value)
  return Number.isNaN(at.getTime()) ? value : toLocalTimestamp(addDays(at, days))
}

/** Deep copy of plain data (arrays and plain objects); works on reactive proxies too. */
export function copyData<V>(value: V): V {
  if (Array.isArray(value)) return value.map((item) => copyData(item)) as V
  if (value !== null && typeof value === 'object' && !(value instanceof Date)) {
    const out: Record<string, unknown> = {}
    for (const [k, v] of Object.entries(value)) {
      Object.defineProperty(out, k, { value: copyData(v), enumerable: true, writable: true, configurable: true })
    }
    return out as V
  }
  return value
}

export function copyStepsForOccurrence<S extends RepeatStep>(
  steps: readonly S[] | null | undefined,
  makeId: (step: S, index: number) => string,
  shiftDays = 0,
): S[] {
  const list = Array.isArray(steps) ? steps : []
  const days = Number.isFinite(shiftDays) ? Math.round(shiftDays) : 0
  // Ids first, so that a child can name its parent's new id.
  const newIds = list.map((step, index) => makeId(step, index))
  const idMap = new Map<unknown, string>()
  list.forEach((step, index) => idMap.set(step.id, newIds[index]!))
  return list.map((step, index) => {
    const id = newIds[index]!
    const copy = copyData(step) as S & Record<string, unknown>
    delete copy.sortOrder
    const hasRule = Boolean(step.repeatRule)
    const reminders: RepeatReminder[] = Array.isArray(step.advancedReminders) ? step.advancedReminders : []
    Object.assign(copy, {
      repeatSourceStepId: step.repeatSourceStepId || step.id,
      id,
      parentStepId: step.parentStepId ? (idMap.get(step.parentStepId) ?? null) : null,
      isDone: false,
      progressPercent: 0,
      completedAt: null,
      reminderFired: false,
      repeatSeriesId: hasRule ? id : null,
      repeatParentId: null,
      dueDate: shiftTimeText(step.dueDate ?? null, days),
      remindAt: shiftTimeText(step.remindAt ?? null, days),
      repeatOccurrenceDate: hasRule ? shiftTimeText(step.repeatOccurrenceDate ?? step.dueDate ?? null, days) : null,
      advancedReminders: reminders
        .filter((r) => r?.status !== 'dismissed')
        .map(
          (r, i): RepeatReminder => ({
            ...copyData(r),
            id: `${id}:rem:${i}`,
            remindAt: shiftTimeText(r.remindAt ?? null, days) as string,
            status: 'scheduled',
            firedAt: null,
            dismissedAt: null,
          }),
        ),
    })
    // Only a step that has an end day gets one.
    if ('dueEndDate' in step) copy.dueEndDate = shiftTimeText(step.dueEndDate ?? null, days)
    return copy as S
  })
}
