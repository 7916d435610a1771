// The completion time the user sets by hand: whether it is valid and not in the future, and the
// timestamp a picked day and clock make.

import { formatClock } from './date-texts'
import { dayKey, isDayKey, isValidDate, toDate, type DateInput } from './days'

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
