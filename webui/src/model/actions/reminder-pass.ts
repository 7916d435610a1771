// The reminder pass: a future occurrence of a calendar-repeating to-do is only projected, but when
// one of its reminders falls before its own day it has to exist as a record by then so that it can
// remind. Finds those occurrences and creates the ones whose reminder time has come.
import type { AdvancedReminder, TodoRecord } from '../records'
import { nextOccurrenceReminder, reminderPlansForTodo, type ReminderRecord } from '../reminders'
import {
  nextRepeatKey,
  occurrenceDay,
  occurrenceId,
  seriesKey,
  seriesTemplateForDay,
  type RepeatReminder,
  type RepeatTodo,
} from '../repeat'
import { repeatsByCalendar } from './advanced-reminders'
import { changedWith, suppressedOccurrences, todayOf, unchanged, type ActionContext, type ActionResult } from './context'
import { createOccurrence } from './occurrences'

/** An occurrence that is not a record yet but has a reminder due before its day. */
export interface DueRepeatReminder {
  /** The series row whose content the occurrence copies. */
  source: TodoRecord
  day: string
  /** Earliest reminder time, milliseconds. */
  at: number
}

/** Most occurrences one reminder pass creates. */
export const REMINDER_PASS_LIMIT = 100

function seriesGroups(todos: readonly TodoRecord[]): TodoRecord[][] {
  const groups = new Map<string, TodoRecord[]>()
  for (const todo of todos) {
    if (!repeatsByCalendar(todo) || occurrenceDay(todo) === '') continue
    const key = seriesKey(todo)
    const group = groups.get(key)
    if (group) group.push(todo)
    else groups.set(key, [todo])
  }
  const byDay = (a: TodoRecord, b: TodoRecord): number => {
    const x = occurrenceDay(a)
    const y = occurrenceDay(b)
    return x < y ? -1 : x > y ? 1 : 0
  }
  return [...groups.values()].map((group) => group.sort(byDay))
}

/** The advanced reminders of each to-do: a pass looks up every series' own, not the whole list each time. */
function remindersByTodo(reminders: readonly AdvancedReminder[]): Map<string, AdvancedReminder[]> {
  const byTodo = new Map<string, AdvancedReminder[]>()
  for (const reminder of reminders) {
    const list = byTodo.get(reminder.todoId)
    if (list) list.push(reminder)
    else byTodo.set(reminder.todoId, [reminder])
  }
  return byTodo
}

function dueForSeries(
  ctx: ActionContext,
  members: TodoRecord[],
  today: string,
  suppressed: ReadonlySet<string>,
  reminders: ReadonlyMap<string, readonly AdvancedReminder[]>,
): DueRepeatReminder | null {
  const key = seriesKey(members[0]!)
  const known = new Set(members.map(occurrenceDay))
  // Read as stored: a pass that finds nothing due must leave the snapshot as it was.
  const plans = ctx.snapshot.settings.cloudReminderPlans
  let cursorDay = occurrenceDay(members.filter((m) => occurrenceDay(m) <= today).at(-1) ?? members[0]!)
  let template = seriesTemplateForDay(members, today) ?? members[0]!
  for (let i = 0; i <= known.size + suppressed.size; i += 1) {
    const next = nextRepeatKey(template.repeatRule, cursorDay)
    if (next === null) return null
    template = seriesTemplateForDay(members, next) ?? template
    const own = reminderPlansForTodo(template.id, reminders.get(template.id), plans) as RepeatReminder[]
    const stepReminders: Record<string, RepeatReminder[]> = {}
    for (const step of template.steps) {
      stepReminders[step.id] = reminderPlansForTodo(
        template.id,
        (step.advancedReminders ?? []) as ReminderRecord[],
        plans,
      ) as RepeatReminder[]
    }
    const asOfCursor = { ...template, repeatOccurrenceDate: cursorDay } as unknown as RepeatTodo
    const found = nextOccurrenceReminder(asOfCursor, own, stepReminders)
    if (!found) return null
    if (!known.has(found.day) && !suppressed.has(occurrenceId(key, found.day))) {
      return found.day > today ? { source: template, day: found.day, at: found.at } : null
    }
    cursorDay = found.day
  }
  return null
}

/** The occurrences, one per series at most, that must become records when their reminder comes. */
export function dueRepeatReminders(ctx: ActionContext): DueRepeatReminder[] {
  const today = todayOf(ctx)
  const suppressed = new Set(suppressedOccurrences(ctx))
  const due: DueRepeatReminder[] = []
  const reminders = remindersByTodo(ctx.snapshot.advancedReminders)
  for (const members of seriesGroups(ctx.snapshot.todos)) {
    const entry = dueForSeries(ctx, members, today, suppressed, reminders)
    if (entry) due.push(entry)
  }
  return due
}

/** The earliest reminder of an occurrence not yet created, or infinity. */
export function nextRepeatReminderAt(ctx: ActionContext): number {
  let earliest = Number.POSITIVE_INFINITY
  for (const entry of dueRepeatReminders(ctx)) earliest = Math.min(earliest, entry.at)
  return earliest
}

/** Creates the occurrences whose reminder is due at the time; `value` is how many were created. */
export function ensureRepeatReminderOccurrences(ctx: ActionContext, time: number = ctx.now.getTime()): ActionResult<number> {
  if (!ctx.mutationsAllowed || !Number.isFinite(time)) return unchanged(0)
  const at: ActionContext = { ...ctx, now: new Date(time) }
  let created = 0
  for (let round = 0; round < REMINDER_PASS_LIMIT && created < REMINDER_PASS_LIMIT; round += 1) {
    const due = dueRepeatReminders(at)
      .filter((entry) => entry.at <= time)
      .slice(0, REMINDER_PASS_LIMIT - created)
    let made = 0
    for (const entry of due) if (createOccurrence(at, entry.source, entry.day, true)) made += 1
    if (made === 0) break
    created += made
  }
  return created > 0 ? changedWith(created, true) : unchanged(0)
}
