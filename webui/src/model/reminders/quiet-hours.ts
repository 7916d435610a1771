// Quiet hours: reminders that fall inside the window are held back to its end. The window may cross
// midnight (22:00 to 07:00); a start equal to its end means no quiet time at all.

import { clockMinutes } from './time'
import type { QuietHours } from './types'

/** Quiet hours read once: start and end in minutes of the day, or null for no quiet time. */
export interface QuietWindow {
  start: number
  end: number
}

export function quietWindow(quiet: QuietHours | null | undefined): QuietWindow | null {
  if (quiet?.enabled !== true) return null
  const start = clockMinutes(quiet.start)
  const end = clockMinutes(quiet.end)
  if (start === null || end === null || start === end) return null
  return { start, end }
}

/** `deferForQuietHours` with the window already read. */
export function deferInWindow(time: number, window: QuietWindow | null): number {
  if (window === null || !Number.isFinite(time)) return time
  const { start, end } = window
  const date = new Date(time)
  const minute = date.getHours() * 60 + date.getMinutes()
  const crossesMidnight = start > end
  const inside = crossesMidnight ? minute >= start || minute < end : minute >= start && minute < end
  if (!inside) return time
  const dayOffset = crossesMidnight && minute >= start ? 1 : 0
  return new Date(
    date.getFullYear(),
    date.getMonth(),
    date.getDate() + dayOffset,
    Math.floor(end / 60),
    end % 60,
  ).getTime()
}

/** The time, moved to the end of quiet hours when it falls inside them (milliseconds). */
export function deferForQuietHours(time: number, quiet: QuietHours | null | undefined): number {
  return deferInWindow(time, quietWindow(quiet))
}

/**
 * When a reminder at that time is delivered. A time already passed is delivered now, unless now
 * itself is quiet; a later deferred time wins over both.
 */
export function deliveryTime(time: number, now: number, quiet: QuietHours | null | undefined): number {
  const window = quietWindow(quiet)
  return deliveryInWindow(time, now, deferInWindow(now, window), window)
}

/** `deliveryTime` with the window read and now already deferred. */
export function deliveryInWindow(time: number, now: number, deferredNow: number, window: QuietWindow | null): number {
  const deferred = deferInWindow(time, window)
  return time > now ? deferred : Math.max(deferred, deferredNow)
}
