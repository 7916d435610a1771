// Whether the next occurrence of a series has a reminder that falls before that occurrence's own
// day, so that the store can create the occurrence early.
import { dayKey, toDate } from '../days'
import { nextRepeatKey } from '../repeat/next-date'
import { occurrenceDay } from '../repeat/series'
import { shiftReminderToDay } from '../repeat/step-copies'
import type { RepeatReminder, RepeatStep, RepeatTodo } from '../repeat/types'
import { advancedReminderTime } from './follow-up'

export type StepReminderMap =
  | ReadonlyMap<string, readonly RepeatReminder[]>
  | Readonly<Record<string, readonly RepeatReminder[] | undefined>>

function remindersOfStep(step: RepeatStep, stepReminders: StepReminderMap | null | undefined): readonly RepeatReminder[] {
  const id = step.id ?? ''
  if (stepReminders instanceof Map) {
    const given = stepReminders.get(id)
    if (given) return given
  } else if (stepReminders && Object.prototype.hasOwnProperty.call(stepReminders, id)) {
    const given = (stepReminders as Record<string, readonly RepeatReminder[] | undefined>)[id]
    if (given) return given
  }
  return (step.advancedReminders ?? []).filter((r) => r?.status !== 'dismissed')
}

export function nextOccurrenceReminder(
  todo: RepeatTodo,
  reminders: readonly RepeatReminder[] | null | undefined,
  stepReminders?: StepReminderMap | null,
): { day: string; at: number } | null {
  const rule = todo?.repeatRule
  if (!rule || rule === 'after-week') return null
  const fromDay = dayKey(todo.dueDate)
  const occurrence = occurrenceDay(todo)
  if (!fromDay || !occurrence) return null
  const nextDay = nextRepeatKey(rule, occurrence)
  if (nextDay === null) return null

  const times: (string | null | undefined)[] = [todo.remindAt]
  for (const r of reminders ?? []) times.push(advancedReminderTime(r, todo))
  for (const step of todo.steps ?? []) {
    times.push(step.remindAt)
    for (const r of remindersOfStep(step, stepReminders)) times.push(advancedReminderTime(r, step))
  }

  let earliest = Number.POSITIVE_INFINITY
  for (const time of times) {
    const moved = shiftReminderToDay(time, fromDay, nextDay)
    const ms = moved === null ? Number.NaN : toDate(moved).getTime()
    if (Number.isFinite(ms) && ms < earliest) earliest = ms
  }
  if (!Number.isFinite(earliest) || dayKey(earliest) >= nextDay) return null
  return { day: nextDay, at: earliest }
}
