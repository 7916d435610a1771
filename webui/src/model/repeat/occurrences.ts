// Expansion of repeating series into projected occurrences for a range of days. Projections are
// not stored: they are copies of the row whose content applies on their day, with an "occ:" id.
import { addDaysToKey, dayKey, daysBetweenKeys, isDayKey, todayKey } from '../days'
import { moveScheduleToDay } from '../schedule'
import { CUSTOM_RULE_PREFIX } from './custom-rule'
import { nextRepeatKey, normalizeRepeatAheadCount } from './next-date'
import { isOccurrenceEdited, occurrenceDay, occurrenceId, seriesContentVersions, seriesKey } from './series'
import { copyStepsForOccurrence, shiftReminderToDay } from './step-copies'
import type { ProjectedOccurrence, RepeatTodo } from './types'

/** Step bound for one series. */
export const MAX_SERIES_STEPS = 73_200

function repeats(todo: RepeatTodo): boolean {
  return Boolean(todo.repeatRule) && todo.repeatRule !== 'after-week' && occurrenceDay(todo) !== ''
}

export function repeatOccurrences<T extends RepeatTodo>(
  todos: readonly T[],
  rangeStart: string,
  rangeEnd: string,
  today: string = todayKey(),
  suppressed: readonly string[] = [],
): (T | ProjectedOccurrence<T>)[] {
  const list = Array.isArray(todos) ? todos : []
  if (!isDayKey(rangeStart) || !isDayKey(rangeEnd) || rangeEnd < rangeStart) return [...list]

  const groups = new Map<string, T[]>()
  for (const todo of list) {
    if (!repeats(todo)) continue
    const key = seriesKey(todo)
    const rows = groups.get(key)
    if (rows) rows.push(todo)
    else groups.set(key, [todo])
  }
  if (groups.size === 0) return [...list]

  const taken = new Set<string>()
  for (const todo of list) {
    const key = seriesKey(todo)
    if (groups.has(key)) taken.add(`${key}|${occurrenceDay(todo)}`)
  }
  const suppressedIds = new Set(suppressed ?? [])

  const series = [...groups].map(([key, rows]) => {
    const content = seriesContentVersions(rows)
    const template = content.forDay(today)!
    const ahead = normalizeRepeatAheadCount(template.repeatAheadCount) > 0
    return { key, content, template, ahead }
  })
  const aheadOff = new Set(series.filter((s) => !s.ahead).map((s) => s.key))

  // Stored future occurrences of a series that makes none ahead stay hidden until their day.
  const output: (T | ProjectedOccurrence<T>)[] = list.filter(
    (todo) =>
      !(
        todo.repeatRule &&
        aheadOff.has(seriesKey(todo)) &&
        (todo.repeatParentId || todo.id.startsWith('occ:')) &&
        occurrenceDay(todo) > today &&
        !isOccurrenceEdited(todo)
      ),
  )

  for (const { key, content, template, ahead } of series) {
    const anchor = content.anchor
    const projectionEnd = ahead || rangeEnd < today ? rangeEnd : today
    const startDay = dayKey(template.dueDate) || anchor
    const endDay = dayKey(template.dueEndDate) || startDay
    const span = Math.max(0, Math.round(daysBetweenKeys(startDay, endDay)) || 0)
    const earliest = addDaysToKey(rangeStart, -span)
    const projectionStart = earliest > today ? earliest : today

    let rule = template.repeatRule
    let cursor = anchor
    if (projectionStart > anchor) {
      if (
        rule === 'daily' ||
        rule === 'weekdays' ||
        rule === 'statutory-workdays' ||
        (typeof rule === 'string' && rule.startsWith(CUSTOM_RULE_PREFIX))
      ) {
        cursor = addDaysToKey(projectionStart, -1)
      } else if (rule === 'weekly') {
        const weeks = Math.max(0, Math.floor(daysBetweenKeys(cursor, projectionStart) / 7) - 1)
        cursor = addDaysToKey(cursor, 7 * weeks)
      }
    }

    const copies = new Map<T, T>()
    for (let step = 0; step < MAX_SERIES_STEPS; step += 1) {
      const next = nextRepeatKey(rule, cursor)
      if (next === null || !isDayKey(next) || next > projectionEnd) break
      cursor = next
      const id = occurrenceId(key, next)
      if (next < projectionStart || taken.has(`${key}|${next}`) || suppressedIds.has(id)) continue

      const row = content.forDay(next)
      if (!row) break
      let source = copies.get(row)
      if (!source) {
        source = { ...row }
        copies.set(row, source)
      }
      rule = source.repeatRule
      const sourceDay = dayKey(source.dueDate) || anchor
      const shift = daysBetweenKeys(sourceDay, next)
      output.push({
        ...source,
        id,
        isDone: false,
        progressPercent: 0,
        completedAt: null,
        completionTimeChanges: [],
        deletedAt: null,
        ...moveScheduleToDay(source.dueDate, source.dueEndDate, next, source.scheduleHasTime === true),
        remindAt: shiftReminderToDay(source.remindAt, sourceDay, next),
        reminderFired: false,
        reminderAcknowledgedAt: null,
        repeatSeriesId: key,
        repeatParentId: source.id,
        repeatProjectionSourceId: source.id,
        repeatOccurrenceDate: next,
        repeatOccurrenceEdited: false,
        isPinned: false,
        pinOrder: 0,
        tagIds: [...(source.tagIds ?? [])],
        steps: copyStepsForOccurrence(source.steps, (_step, index) => `${id}:step:${index}`, Number.isFinite(shift) ? shift : 0),
      })
      taken.add(`${key}|${next}`)
    }
  }
  return output
}
