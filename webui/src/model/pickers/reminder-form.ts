// The reminder popover's regular view: the moment it starts from, the shortcuts relative to the due
// day, the quiet-hours hint and the list of extra reminders already planned.

import { addDaysToKey, dayKey, isDayKey, pad2, toLocalTimestamp } from '../days'
import {
  advancedReminderTime,
  deferForQuietHours,
  isSnoozeReminder,
  type QuietHours,
  type ReminderRecord,
} from '../reminders'
import { parseTime } from '../reminders/time'
import { isValidClock } from './schedule-form'

/** A reminder moment as the picker holds it: a day key and a clock. */
export interface ReminderMoment {
  day: string
  time: string
}

const MINUTE_MS = 60_000
const DEFAULT_LEAD_MINUTES = 30

function clockOf(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

/** The moment of an existing reminder, else now plus 30 minutes (seconds dropped). */
export function initialReminderMoment(remindAt: string | null | undefined, now: number): ReminderMoment {
  const at = parseTime(remindAt)
  const date = new Date(at ?? now + DEFAULT_LEAD_MINUTES * MINUTE_MS)
  return { day: dayKey(date), time: clockOf(date) }
}

/** Milliseconds of a moment, or null when its day or clock is invalid. */
export function momentTime(moment: ReminderMoment): number | null {
  if (!isDayKey(moment.day) || !isValidClock(moment.time)) return null
  const [y, m, d] = moment.day.split('-').map(Number)
  const date = new Date(2000, 0, 1, Number(moment.time.slice(0, 2)), Number(moment.time.slice(3, 5)))
  date.setFullYear(y, m - 1, d)
  return date.getTime()
}

/** The local text a reminder is sent as (YYYY-MM-DDTHH:MM:SS.sss). */
export function reminderText(ms: number): string {
  return toLocalTimestamp(ms)
}

/** "M/D HH:MM". */
export function shortMomentText(ms: number): string {
  const date = new Date(ms)
  return `${date.getMonth() + 1}/${date.getDate()} ${clockOf(date)}`
}

export const DUE_SHORTCUT_CLOCK = '08:30'
export const INVALID_DUE_TEXT = '请先设置有效的安排日期'

export interface DueShortcut {
  label: '当天' | '提前 1 天' | '提前 2 天'
  moment: ReminderMoment
  disabled: boolean
  /** Why it is disabled; "" when it may be chosen. */
  tooltip: string
}

const DUE_SHORTCUTS = [
  { label: '当天', days: 0, text: '安排日期当天' },
  { label: '提前 1 天', days: 1, text: '安排日期前 1 天' },
  { label: '提前 2 天', days: 2, text: '安排日期前 2 天' },
] as const

/** The three 08:30 shortcuts before the due day; each is disabled once its moment has passed. */
export function dueShortcuts(dueDate: string | null | undefined, now: number): DueShortcut[] {
  const due = dayKey(dueDate)
  return DUE_SHORTCUTS.map(({ label, days, text }) => {
    const moment = { day: due ? addDaysToKey(due, -days) : '', time: DUE_SHORTCUT_CLOCK }
    if (!due) return { label, moment, disabled: true, tooltip: INVALID_DUE_TEXT }
    const passed = (momentTime(moment) ?? 0) <= now
    return { label, moment, disabled: passed, tooltip: passed ? `${text}的 ${DUE_SHORTCUT_CLOCK} 已过，无法选择。` : '' }
  })
}

/** Milliseconds until the next shortcut passes, or null when none is left to pass. */
export function nextDueShortcutChange(dueDate: string | null | undefined, now: number): number | null {
  const times = dueShortcuts(dueDate, now)
    .filter((shortcut) => !shortcut.disabled)
    .map((shortcut) => momentTime(shortcut.moment) as number)
  return times.length === 0 ? null : Math.min(...times) - now
}

/** The hint shown when quiet hours hold the reminder back; "" when they do not. */
export function quietHoursHint(at: number | null, quiet: QuietHours | null | undefined): string {
  if (at === null) return ''
  const deferred = deferForQuietHours(at, quiet)
  return deferred === at ? '' : `勿扰时段内，将顺延至 ${shortMomentText(deferred)} 提醒。`
}

export interface PlannedReminderRow {
  id: string
  text: string
}

/** The scheduled advance and custom reminders (snoozes left out) as "<label> · <M/D HH:MM>". */
export function plannedReminderRows(
  reminders: readonly ReminderRecord[] | null | undefined,
  remindAt: string | null | undefined,
): PlannedReminderRow[] {
  const rows: PlannedReminderRow[] = []
  for (const reminder of reminders ?? []) {
    if (!reminder || typeof reminder.id !== 'string' || reminder.status !== 'scheduled') continue
    if (reminder.kind !== 'advance' && reminder.kind !== 'custom') continue
    if (isSnoozeReminder(reminder)) continue
    const at = parseTime(advancedReminderTime(reminder, { remindAt }))
    if (at === null) continue
    rows.push({ id: reminder.id, text: `${reminder.label ?? ''} · ${shortMomentText(at)}` })
  }
  return rows
}
