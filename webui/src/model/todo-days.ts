// The days of a to-do: which day a done to-do counts on, which days an open one shows on, overdue
// to-dos and the schedules kept for them, and moving a to-do to another day by dragging.

import { addDaysToKey, daysBetweenKeys, dayKey, todayKey } from './days'
import {
  coversDay,
  isOverdueRange,
  moveScheduleToDay,
  rangeCovers,
  rangeStartedBy,
  scheduleRange,
  type ScheduleFields,
} from './schedule'

/** The fields of a to-do that the day rules read. */
export interface DatedTodo {
  id?: string
  isDone?: boolean
  completedAt?: string | null
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  deletedAt?: string | null
  repeatRule?: string | null
  repeatSeriesId?: string | null
  repeatParentId?: string | null
}

export type TodoDateMode = 'plan' | 'record'

export type OverdueTodoMode = 'show' | 'keep' | 'ask'

export function rescheduleTodo(todo: DatedTodo, targetDay: string, grabbedDay?: string | null): ScheduleFields {
  const r = scheduleRange(todo.dueDate, todo.dueEndDate)
  let startDay = targetDay
  if (grabbedDay && todo.dueEndDate && r.start && r.start <= grabbedDay && grabbedDay <= r.end) {
    startDay = addDaysToKey(targetDay, -daysBetweenKeys(r.start, grabbedDay))
  }
  return moveScheduleToDay(todo.dueDate, todo.dueEndDate, startDay, todo.scheduleHasTime === true)
}

export function normalizeTodoDateMode(value: unknown): TodoDateMode {
  return value === 'plan' ? 'plan' : 'record'
}

export function completionDay(todo: DatedTodo, mode: unknown): string {
  const r = scheduleRange(todo.dueDate, todo.dueEndDate)
  const done = dayKey(todo.completedAt)
  if (!r.end) return done
  if (r.end > r.start && done && done <= r.end) return done
  if (normalizeTodoDateMode(mode) === 'plan') return r.end
  return done || r.end
}

export function countsOnDay(todo: DatedTodo, day: string, mode: unknown): boolean {
  return completionDay(todo, mode) === day
}

export function showsOnDay(
  todo: DatedTodo,
  day: string,
  mode: unknown,
  carryOverdue: boolean,
  today: string = todayKey(),
): boolean {
  if (todo.deletedAt) return false
  if (todo.isDone) return countsOnDay(todo, day, mode)
  // Read once: the board asks this for every to-do on every day it shows.
  const range = scheduleRange(todo.dueDate, todo.dueEndDate)
  if (range.end > range.start) return rangeCovers(range, day) || (carryOverdue && day === today && rangeStartedBy(range, today))
  if (carryOverdue) {
    if (day === today) return rangeStartedBy(range, today)
    if (day < today) return false
  }
  return rangeCovers(range, day)
}

export function normalizeOverdueMode(value: unknown): OverdueTodoMode {
  return value === 'keep' || value === 'ask' ? value : 'show'
}

export function scheduleSignature(todo: DatedTodo): string {
  return `${todo.dueDate ?? ''}|${todo.dueEndDate ?? ''}`
}

export function isOverdueTodo(todo: DatedTodo, today: string = todayKey()): boolean {
  return !todo.deletedAt && !todo.isDone && isOverdueRange(todo.dueDate, todo.dueEndDate, today)
}

export function canMoveOverdueToToday(todo: DatedTodo): boolean {
  return !todo.repeatRule && !todo.repeatSeriesId && !todo.repeatParentId
}

export function carriesOverdueToToday(
  _todo: DatedTodo | null | undefined,
  settings: { overdueTodoMode?: unknown } | null | undefined,
): boolean {
  return normalizeOverdueMode(settings?.overdueTodoMode) === 'show'
}

export function showsInTodayList(todo: DatedTodo, mode: unknown, day: string = todayKey()): boolean {
  return (
    coversDay(todo.dueDate, todo.dueEndDate, day) ||
    (normalizeOverdueMode(mode) === 'show' && isOverdueTodo(todo, day))
  )
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false
  const proto = Object.getPrototypeOf(value) as unknown
  return proto === Object.prototype || proto === null
}

export function pruneRetainedSchedules(
  map: unknown,
  todos: readonly DatedTodo[],
): Record<string, string> {
  if (!isPlainObject(map)) return {}
  const byId = new Map<string, DatedTodo>()
  for (const todo of todos ?? []) if (typeof todo?.id === 'string') byId.set(todo.id, todo)
  const kept: [string, string][] = []
  for (const [id, signature] of Object.entries(map)) {
    const todo = byId.get(id)
    if (typeof signature !== 'string' || !todo || todo.deletedAt || todo.isDone) continue
    if (scheduleSignature(todo) === signature) kept.push([id, signature])
  }
  return Object.fromEntries(kept)
}
