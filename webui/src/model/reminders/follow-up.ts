// Follow-up reminders as the editor sees them: the settings it shows, the reminder it creates from
// them, and where an owner-relative reminder falls.

import { toLocalTimestamp } from '../days'
import { firstFollowUpTime, normalizeCycleInterval } from './cycle'
import { parseTime } from './time'
import type { ReminderOwner, ReminderRecord } from './types'

export const FOLLOW_UP_LABEL = '循环提醒'
const MAX_REPEAT_REMAINING = 19

export interface FollowUpSettings {
  mode: string
  intervalMinutes: number
  /** Total number of reminders, or null: until the to-do is done. */
  count: number | null
  calendarRule?: unknown
}

/** The fields of a new follow-up reminder. */
export interface FollowUpReminderFields {
  remindAt: string
  kind: 'follow_up'
  label: string
  repeatIntervalMinutes: number
  cycleMode: string
  calendarRule?: unknown
  repeatRemaining: number
  repeatUntilDone: boolean
}

export function buildFollowUpReminder(
  base: unknown,
  settings: Partial<FollowUpSettings> | null | undefined,
): FollowUpReminderFields | null {
  if (!settings || parseTime(base) === null) return null
  const mode = typeof settings.mode === 'string' && settings.mode !== '' ? settings.mode : 'interval'
  const interval = normalizeCycleInterval(settings.intervalMinutes, mode)
  if (interval === null) return null
  const rule = settings.calendarRule ?? undefined
  const first = firstFollowUpTime(base, interval, mode, rule)
  if (Number.isNaN(first.getTime())) return null
  const count = typeof settings.count === 'number' && Number.isFinite(settings.count) ? Math.trunc(settings.count) : null
  const fields: FollowUpReminderFields = {
    remindAt: toLocalTimestamp(first),
    kind: 'follow_up',
    label: FOLLOW_UP_LABEL,
    repeatIntervalMinutes: interval,
    cycleMode: mode,
    repeatRemaining: count === null ? 0 : Math.min(MAX_REPEAT_REMAINING, Math.max(0, count - 1)),
    repeatUntilDone: count === null,
  }
  if (rule !== undefined) fields.calendarRule = rule
  return fields
}

function hasInterval(reminder: ReminderRecord): boolean {
  return typeof reminder.repeatIntervalMinutes === 'number' && Number.isFinite(reminder.repeatIntervalMinutes)
}

/** The follow-up settings the editor shows for a to-do, or null when it has none. */
export function followUpSettings(
  reminders: readonly ReminderRecord[] | null | undefined,
  legacyMinutes?: unknown,
): FollowUpSettings | null {
  const candidates = (Array.isArray(reminders) ? reminders : []).filter(
    (reminder): reminder is ReminderRecord =>
      !!reminder && reminder.kind === 'follow_up' && reminder.status === 'scheduled' && hasInterval(reminder),
  )
  const chosen = candidates.find((reminder) => !!reminder.cycleMode || reminder.repeatUntilDone !== true) ?? candidates[0]
  if (chosen) {
    const settings: FollowUpSettings = {
      mode: chosen.cycleMode || 'interval',
      intervalMinutes: chosen.repeatIntervalMinutes as number,
      count:
        chosen.repeatUntilDone === true
          ? null
          : (typeof chosen.repeatRemaining === 'number' ? chosen.repeatRemaining : 0) + 1,
    }
    if (chosen.calendarRule != null) settings.calendarRule = chosen.calendarRule
    return settings
  }
  if (typeof legacyMinutes === 'number' && Number.isFinite(legacyMinutes) && legacyMinutes > 0) {
    return { mode: 'interval', intervalMinutes: legacyMinutes, count: null }
  }
  return null
}

/**
 * The reminder's effective time relative to its owner: an "advance" reminder its offset before the
 * owner's time, a "follow_up" its first repetition after it; any other keeps its own time.
 */
export function advancedReminderTime(
  reminder: ReminderRecord | null | undefined,
  owner: ReminderOwner | null | undefined,
): string | null {
  if (!reminder) return null
  const own = typeof reminder.remindAt === 'string' ? reminder.remindAt : null
  const base = parseTime(owner?.remindAt)
  if (base === null || !owner?.remindAt) return own
  if (reminder.kind === 'advance' && typeof reminder.offsetMinutes === 'number' && Number.isFinite(reminder.offsetMinutes)) {
    return toLocalTimestamp(base - reminder.offsetMinutes * 60_000)
  }
  if (reminder.kind === 'follow_up' && hasInterval(reminder)) {
    const first = firstFollowUpTime(owner.remindAt, reminder.repeatIntervalMinutes as number, reminder.cycleMode, reminder.calendarRule)
    if (!Number.isNaN(first.getTime())) return toLocalTimestamp(first)
  }
  return own
}
