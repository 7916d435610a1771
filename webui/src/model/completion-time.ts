// The completion time the user sets by hand: whether it is valid and not in the future, the
// timestamp a picked day and clock make, and what the completion-time dialog starts from and says.

import { formatClock } from './date-texts'
import { dayKey, isDayKey, isValidDate, toDate, type DateInput } from './days'
import { completionDay, type DatedTodo } from './todo-days'

export const COMPLETION_TIME_INVALID = '请选择有效的完成日期和时间'

export const COMPLETION_TIME_IN_FUTURE = '完成时间不能晚于现在，请调整日期或时间'

const COMPLETION_TIME_SHAPE =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:\d{2})?$/

export function validateCompletionTime(text: unknown, now: DateInput = new Date()): string | null {
  if (typeof text !== 'string') return COMPLETION_TIME_INVALID
  const m = COMPLETION_TIME_SHAPE.exec(text)
  if (!m) return COMPLETION_TIME_INVALID
  if (!isDayKey(`${m[1]}-${m[2]}-${m[3]}`)) return COMPLETION_TIME_INVALID
  if (Number(m[4]) > 23 || Number(m[5]) > 59 || Number(m[6] ?? 0) > 59) return COMPLETION_TIME_INVALID
  const at = new Date(text)
  if (!isValidDate(at)) return COMPLETION_TIME_INVALID
  const limit = toDate(now)
  if (isValidDate(limit) && at.getTime() > limit.getTime()) return COMPLETION_TIME_IN_FUTURE
  return null
}

export function composeCompletionTime(day: string, clock: string, previous: DateInput): string {
  const p = toDate(previous)
  if (typeof previous === 'string' && isValidDate(p) && dayKey(p) === day && formatClock(p) === clock) return previous
  return `${day}T${clock}:00`
}

export const COMPLETION_TIME_KEEPS_PLAN = '只修正本次完成记录，不改变安排日期、重复或提醒。'

/** Where the dialog starts: the item's completion time when it is valid, else now. */
export function completionStart(completedAt: unknown, now: DateInput = new Date()): { day: string; clock: string } {
  const stored = toDate(completedAt)
  const at = typeof completedAt === 'string' && isValidDate(stored) ? stored : toDate(now)
  return { day: dayKey(at), clock: formatClock(at) }
}

/** "今天" keeps the chosen clock unless that moment is still to come; then it is now's. */
export function todayClock(chosenClock: string, now: DateInput = new Date()): string {
  const current = formatClock(now)
  return chosenClock > current ? current : chosenClock
}

/**
 * The dialog's help line for a valid time: where the list keeps the to-do when the date mode counts
 * it on another day than the chosen one, else that only this completion changes.
 */
export function completionHelp(todo: DatedTodo, value: string, mode: unknown): string {
  const listDay = completionDay({ ...todo, isDone: true, completedAt: value }, mode)
  if (listDay && listDay !== dayKey(value)) return `当前按计划执行展示，列表仍归 ${listDay.replaceAll('-', '/')}。实际完成时间会更新。`
  return COMPLETION_TIME_KEEPS_PLAN
}
