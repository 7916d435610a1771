// The reminder queue: every reminder time of open to-dos, their steps, their extra reminders and
// timeline-note entries that is due now, and the wait until the next one. Both walk the same
// candidates, so a reminder the delay waits for is one the queue then reports.

import { dayKey } from '../days'
import { parseTimeline } from '../note-text'
import { dueTimeAt, isCurrentOn, isLiveAt, occurrenceLastDay, reminderMoment } from './due'
import { deferInWindow, deliveryInWindow, quietWindow } from './quiet-hours'
import { isRecord, parseTime, reminderDayKey, repeatsBySchedule } from './time'
import type {
  DueReminder,
  QuietHours,
  ReminderNote,
  ReminderOwner,
  ReminderRecord,
  ReminderStep,
  ReminderTodo,
  TimelineReminderSource,
} from './types'

/** Longest wait a timer accepts (a little under 2^31 ms). */
export const MAX_REMINDER_DELAY_MS = 2_147_000_000

const LABEL_BASE = '到点提醒'
const LABEL_STEP = '子任务提醒'
const LABEL_ADVANCED = '高级提醒'
const LABEL_TIMELINE = '时间轴提醒'
const LABEL_TIMELINE_ADVANCED = '时间轴高级提醒'

function isOpen(todo: ReminderTodo): boolean {
  return !todo.deletedAt && todo.isDone !== true
}

function list<T>(value: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(value) ? value : []
}

function labelOr(reminder: ReminderRecord, fallback: string): string {
  return typeof reminder.label === 'string' && reminder.label !== '' ? reminder.label : fallback
}

/** The last day whose reminder times still matter to the caller; null: all of them. */
interface DayBound {
  lastDay: string | null
}

/**
 * Offers every candidate reminder that is live at `since` to `accept` by its instant (plain times
 * that are not fired and belong to a current occurrence, and extra reminders with a due time), and
 * builds the item for `emit` only when accepted: most candidates are not due.
 */
function collectCandidates<T extends ReminderTodo>(
  todos: readonly T[],
  reminders: readonly ReminderRecord[],
  now: number,
  quiet: QuietHours | null | undefined,
  notes: readonly ReminderNote[],
  sinceMs: number,
  bound: DayBound,
  accept: (at: number) => boolean,
  emit: (item: DueReminder<T>) => void,
): void {
  const since = reminderMoment(sinceMs, quiet)
  const today = sinceMs === now ? since.day : dayKey(now)
  const liveTime = (owner: ReminderOwner | null, time: unknown): number | null => {
    if (typeof time !== 'string' || time === '') return null
    // Judged by the day alone where that settles it, since reading the time costs more: a time two
    // days before since is stale (quiet hours defer by less than a day), and one after the bound's
    // last day cannot matter to the caller.
    const day = reminderDayKey(time)
    if (day !== '' && (day < since.previousDay || (bound.lastDay !== null && day > bound.lastDay))) return null
    const at = parseTime(time)
    return at !== null && isLiveAt(at, since, owner) ? at : null
  }

  for (const todo of todos) {
    if (!isRecord(todo) || !isOpen(todo)) continue
    if (todo.reminderFired !== true && todo.remindAt && isCurrentOn(todo, today)) {
      const at = liveTime(todo, todo.remindAt)
      if (at !== null && accept(at)) emit({ todo, step: null, reminderId: null, label: LABEL_BASE, remindAt: todo.remindAt, timeline: null })
    }
    const steps = todo.steps
    if (!Array.isArray(steps) || steps.length === 0) continue
    for (const step of steps as readonly ReminderStep[]) {
      if (!isRecord(step) || step.isDone === true) continue
      // A step with its own repeat rule is its own series; otherwise it follows its to-do.
      const owner: ReminderOwner = step.repeatRule ? step : todo
      const current = isCurrentOn(owner, today)
      if (current && step.reminderFired !== true && step.remindAt) {
        const at = liveTime(owner, step.remindAt)
        if (at !== null && accept(at)) emit({ todo, step, reminderId: null, label: LABEL_STEP, remindAt: step.remindAt, timeline: null })
      }
      for (const reminder of list(step.advancedReminders)) {
        if (!isRecord(reminder) || (!reminder.cycleMode && !current)) continue
        const due = dueTimeAt(reminder, since, owner)
        if (due === null || !accept(due.at)) continue
        emit({ todo, step, reminderId: reminder.id ?? null, label: labelOr(reminder, LABEL_STEP), remindAt: due.text, timeline: null })
      }
    }
  }

  if (reminders.length > 0) {
    // Index only the to-dos that reminders name: an account has far more to-dos than reminders.
    const named = new Set<unknown>()
    for (const reminder of reminders) if (isRecord(reminder)) named.add(reminder.todoId)
    const byId = new Map<string, T>()
    for (const todo of todos) {
      if (isRecord(todo) && named.has(todo.id) && !byId.has(todo.id as string)) byId.set(todo.id as string, todo)
    }
    for (const reminder of reminders) {
      if (!isRecord(reminder) || reminder.status !== 'scheduled' || typeof reminder.todoId !== 'string') continue
      const todo = byId.get(reminder.todoId)
      if (!todo || !isOpen(todo)) continue
      const due = dueTimeAt(reminder, since, todo)
      if (due === null) continue
      if (!reminder.cycleMode) {
        if (!isCurrentOn(todo, today)) continue
        if (reminder.kind === 'follow_up' && repeatsBySchedule(todo)) {
          // A one-off follow-up of a repeating to-do ends with its own occurrence.
          const lastDay = occurrenceLastDay(todo)
          if (lastDay && (reminderDayKey(reminder.remindAt) > lastDay || today > lastDay)) continue
        }
      }
      if (!accept(due.at)) continue
      emit({ todo, step: null, reminderId: reminder.id ?? null, label: labelOr(reminder, LABEL_ADVANCED), remindAt: due.text, timeline: null })
    }
  }

  for (const note of notes) {
    if (!isRecord(note) || note.kind !== 0 || note.deletedAt || note.isArchived === true) continue
    if (typeof note.content !== 'string' || note.content === '') continue
    for (const entry of parseTimeline(note.content).entries) {
      const timeline = (): TimelineReminderSource => ({
        categoryId: typeof note.id === 'string' ? note.id : '',
        entryId: entry.id,
        noteTitle: typeof note.title === 'string' ? note.title : '',
        text: entry.text,
      })
      if (entry.reminderFired !== true && entry.remindAt) {
        const at = liveTime(null, entry.remindAt)
        if (at !== null && accept(at)) emit({ todo: null, step: null, reminderId: null, label: LABEL_TIMELINE, remindAt: entry.remindAt, timeline: timeline() })
      }
      for (const reminder of list(entry.advancedReminders)) {
        const due = dueTimeAt(reminder, since, null)
        if (due === null || !accept(due.at)) continue
        emit({ todo: null, step: null, reminderId: reminder.id ?? null, label: labelOr(reminder, LABEL_TIMELINE_ADVANCED), remindAt: due.text, timeline: timeline() })
      }
    }
  }
}

function cutoffOf(cutoff: unknown): number | null {
  return cutoff === undefined || cutoff === null || cutoff === '' ? null : parseTime(cutoff)
}

function byReminderTime<T extends ReminderTodo>(due: DueReminder<T>[]): DueReminder<T>[] {
  return due.sort((a, b) => (a.remindAt < b.remindAt ? -1 : a.remindAt > b.remindAt ? 1 : 0))
}

/** The reminders due at `now` (ms), sorted by time. `since` (default now) decides what is stale. */
export function reminderQueue<T extends ReminderTodo>(
  todos: readonly T[] | null | undefined,
  reminders: readonly ReminderRecord[] | null | undefined = [],
  now: number = Date.now(),
  quiet?: QuietHours | null,
  notes: readonly ReminderNote[] | null | undefined = [],
  cutoff?: unknown,
  since: number = now,
): DueReminder<T>[] {
  const limit = cutoffOf(cutoff)
  const window = quietWindow(quiet)
  const deferredNow = deferInWindow(now, window)
  const due: DueReminder<T>[] = []
  collectCandidates(
    list(todos),
    list(reminders),
    now,
    quiet,
    list(notes),
    since,
    // A time on a later day than now is not due.
    { lastDay: dayKey(now) },
    (at) => (limit === null || at > limit) && deliveryInWindow(at, now, deferredNow, window) <= now,
    (item) => due.push(item),
  )
  return byReminderTime(due)
}

/** The wait from `now` until a delivery at `delivery` (0..MAX_REMINDER_DELAY_MS). */
export function reminderDelayUntil(delivery: number, now: number): number {
  return Math.min(MAX_REMINDER_DELAY_MS, Math.max(0, delivery - now))
}

/** The earliest delivery among the candidates offered to `offer`, and the day bound it sets. */
function earliestDelivery(now: number, quiet: QuietHours | null | undefined, cutoff: unknown, floorDay: string | null) {
  const limit = cutoffOf(cutoff)
  const window = quietWindow(quiet)
  const deferredNow = deferInWindow(now, window)
  const found = { at: Number.POSITIVE_INFINITY }
  // A time on a later day than the earliest delivery found so far cannot be delivered earlier.
  const bound: DayBound = { lastDay: null }
  /** The candidate's delivery time, or null when the cutoff excludes it. */
  const offer = (at: number): number | null => {
    if (limit !== null && at <= limit) return null
    const delivery = deliveryInWindow(at, now, deferredNow, window)
    if (delivery < found.at) {
      found.at = delivery
      const day = dayKey(delivery)
      bound.lastDay = floorDay !== null && floorDay > day ? floorDay : day
    }
    return delivery
  }
  return { found, bound, offer }
}

/** Milliseconds until the next reminder is delivered (0..MAX_REMINDER_DELAY_MS), or null. */
export function nextReminderDelay(
  todos: readonly ReminderTodo[] | null | undefined,
  now: number = Date.now(),
  reminders: readonly ReminderRecord[] | null | undefined = [],
  quiet?: QuietHours | null,
  notes: readonly ReminderNote[] | null | undefined = [],
  cutoff?: unknown,
): number | null {
  const { found, bound, offer } = earliestDelivery(now, quiet, cutoff, null)
  const accept = (at: number): boolean => {
    offer(at)
    return false
  }
  collectCandidates(list(todos), list(reminders), now, quiet, list(notes), now, bound, accept, () => {})
  return found.at === Number.POSITIVE_INFINITY ? null : reminderDelayUntil(found.at, now)
}

export interface ReminderCheck<T extends ReminderTodo> {
  /** What `reminderQueue` answers at `now`. */
  due: DueReminder<T>[]
  /** When the next reminder is delivered (ms): `nextReminderDelay` counts to it; null when none. */
  nextDelivery: number | null
}

/** `reminderQueue` (stale judged from now) and the next delivery time, from one walk of the records. */
export function reminderCheck<T extends ReminderTodo>(
  todos: readonly T[] | null | undefined,
  reminders: readonly ReminderRecord[] | null | undefined,
  now: number,
  quiet?: QuietHours | null,
  notes: readonly ReminderNote[] | null | undefined = [],
  cutoff?: unknown,
): ReminderCheck<T> {
  // The queue needs every time up to today, the delay every time up to the earliest delivery's day.
  const { found, bound, offer } = earliestDelivery(now, quiet, cutoff, dayKey(now))
  const due: DueReminder<T>[] = []
  collectCandidates(
    list(todos),
    list(reminders),
    now,
    quiet,
    list(notes),
    now,
    bound,
    (at) => {
      const delivery = offer(at)
      return delivery !== null && delivery <= now
    },
    (item) => due.push(item),
  )
  return { due: byReminderTime(due), nextDelivery: found.at === Number.POSITIVE_INFINITY ? null : found.at }
}
