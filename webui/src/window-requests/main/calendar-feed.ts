// The calendar feed: from the calendar's first `refresh` until its window is destroyed, every change
// of what the calendar shows (to-dos, tags, reminders, settings and theme, readiness and sign-in)
// sends it a fresh `calendar-snapshot` 100 ms after the last change. A push outside the feed (the
// answer to a command) goes at once.

import { watch } from 'vue'
import { calendarViewSnapshot } from '../../model/calendar-snapshot'
import type { AppSnapshot } from '../../model/records'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { replyTo } from '../host'
import type { CalendarSnapshot, RevealStep } from '../payloads'
import type { AccountGate } from './account-gate'

export const CALENDAR_FEED_DELAY_MS = 100

export interface CalendarFeedNeeds extends AccountGate {
  snapshot(): AppSnapshot
  effectiveThemeId(): string
  /** Grows with every change of the to-dos (cheaper to watch than thousands of records). */
  todosRevision(): number
}

export interface CalendarFeed {
  /** Starts following changes; a running feed goes on as it is. */
  start(): void
  stop(): void
  running(): boolean
  /** Sends the current data now. */
  push(revealStep?: RevealStep): Promise<void>
}

export function createCalendarFeed(needs: CalendarFeedNeeds): CalendarFeed {
  let stopWatching: (() => void) | null = null
  let timer: ReturnType<typeof setTimeout> | null = null

  function payload(revealStep?: RevealStep): CalendarSnapshot {
    const snapshot = needs.accountDataReady() ? calendarViewSnapshot(needs.snapshot(), needs.effectiveThemeId()) : null
    const scope = needs.scope()
    return revealStep ? { snapshot, scope, revealStep } : { snapshot, scope }
  }

  function push(revealStep?: RevealStep): Promise<void> {
    return replyTo(WINDOW_LABELS.calendar, WINDOW_EVENTS.calendarSnapshot, payload(revealStep))
  }

  function schedule(): void {
    if (timer !== null) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      void push()
    }, CALENDAR_FEED_DELAY_MS)
  }

  function start(): void {
    if (stopWatching) return
    const watched = [
      watch(() => [needs.todosRevision(), needs.effectiveThemeId(), needs.accountDataReady(), needs.scope()], schedule),
      watch(() => {
        const { tags, advancedReminders, settings } = needs.snapshot()
        return [tags, advancedReminders, settings]
      }, schedule, { deep: true }),
    ]
    stopWatching = () => watched.forEach((stopOne) => stopOne())
  }

  function stop(): void {
    stopWatching?.()
    stopWatching = null
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  return { start, stop, running: () => stopWatching !== null, push }
}
