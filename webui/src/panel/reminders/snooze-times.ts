// The times the message centre's "稍后处理" offers: three presets from now, the same time tomorrow,
// and a chosen local date and time, which only counts when it lies in the future. Pure.

import { pad2 } from '../../model/days'

export const SNOOZE_PRESETS = [
  { label: '10分钟后', minutes: 10 },
  { label: '30分钟后', minutes: 30 },
  { label: '1小时后', minutes: 60 },
] as const

export const TOMORROW_LABEL = '明天此时'

export function snoozeAfter(now: number, minutes: number): number {
  return now + minutes * 60_000
}

/** The same wall-clock time on the next day (not simply 24 hours, which daylight saving moves). */
export function sameTimeTomorrow(now: number): number {
  const date = new Date(now)
  date.setDate(date.getDate() + 1)
  return date.getTime()
}

/** The date and time fields' values ("YYYY-MM-DD", "HH:MM") for a moment. */
export function snoozeFields(at: number): { date: string; time: string } {
  const d = new Date(at)
  return { date: `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`, time: `${pad2(d.getHours())}:${pad2(d.getMinutes())}` }
}

/** The chosen local moment, or null when the fields do not name a time after now. */
export function chosenSnoozeTime(date: string, time: string, now: number): number | null {
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date)
  const clock = /^(\d{2}):(\d{2})$/.exec(time)
  if (!day || !clock) return null
  const [year, month, dayOfMonth] = [Number(day[1]), Number(day[2]), Number(day[3])]
  const [hours, minutes] = [Number(clock[1]), Number(clock[2])]
  if (hours > 23 || minutes > 59) return null
  const at = new Date(year, month - 1, dayOfMonth, hours, minutes)
  // A date the calendar does not have (31 April) rolls over; it is not what was chosen.
  if (at.getFullYear() !== year || at.getMonth() !== month - 1 || at.getDate() !== dayOfMonth) return null
  return at.getTime() > now ? at.getTime() : null
}
