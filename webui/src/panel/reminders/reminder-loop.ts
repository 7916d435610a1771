// The main window's reminder loop: one timer that wakes for the next reminder (never later than
// just past the next local midnight), a check that finds what is due and fires it, and a deferral
// while the desktop cannot take reminders (screen locked) or quiet hours hold them back. Nothing is
// marked fired until it can be delivered; what was found while held back is delivered later,
// counted from the time it was first found. Page thread only; the host supplies clock, timer,
// store and desktop, so the loop runs the same on a fake clock in tests.

import { deferForQuietHours, type DueReminder, type QuietHours } from '../../model/reminders'

export const DEFERRED_CHECK_MIN_MS = 5000
export const MIDNIGHT_MIN_MS = 1000
export const REPEAT_MIN_MS = 50
export const DESKTOP_CHECK_FAILED = '检查提醒投递桌面失败'

export interface ReminderLoopHost {
  now(): number
  setTimer(run: () => void, ms: number): unknown
  clearTimer(handle: unknown): void
  /** Signed in, data loaded and no data transfer or hand-over running. */
  active(): boolean
  /** The store's snapshot object: a new one (account switch, restore) drops a deferral. */
  snapshot(): unknown
  quietHours(): QuietHours
  runDayKeeper(): void
  ensureRepeatOccurrences(now: number): void
  /** The reminders due at `now`, staleness judged from `since`. */
  dueReminders(now: number, since: number): DueReminder[]
  /** Milliseconds until the next reminder, capped; null when there is none. */
  nextReminderDelay(now: number): number | null
  /** When the next repeat occurrence not yet created reminds (ms); anything not finite means none. */
  nextRepeatReminderAt(): number
  desktopReady(): Promise<boolean>
  fire(due: DueReminder[], now: number): void
  log(text: string, detail: string): void
}

interface Deferral {
  snapshot: unknown
  since: number
}

function nextMidnight(now: number): number {
  const date = new Date(now)
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + 1).getTime()
}

/** The wait of the single timer: the next reminder, capped by midnight and by the next repeat occurrence. */
export function reminderTimerDelay(now: number, nextReminder: number | null, nextRepeatAt: number): number {
  const midnight = Math.max(MIDNIGHT_MIN_MS, nextMidnight(now) + 1000 - now)
  let delay = Math.min(nextReminder ?? midnight, midnight)
  // Without a repeat occurrence to create there is nothing to wake for.
  if (typeof nextRepeatAt === 'number' && Number.isFinite(nextRepeatAt)) delay = Math.min(delay, Math.max(REPEAT_MIN_MS, nextRepeatAt - now))
  return delay
}

export function createReminderLoop(host: ReminderLoopHost) {
  let stopped = true
  let running = false
  let again = false
  let timer: unknown = null
  let deferral: Deferral | null = null
  const loggedErrors = new Set<string>()

  /** How long quiet hours still last; 0 when now is not quiet. */
  function quietLeft(now: number): number {
    return Math.max(0, deferForQuietHours(now, host.quietHours()) - now)
  }

  function clearTimer(): void {
    if (timer !== null) host.clearTimer(timer)
    timer = null
  }

  function currentDeferral(): Deferral | null {
    if (deferral && deferral.snapshot !== host.snapshot()) deferral = null
    return deferral
  }

  /** Sets the single timer for the next check. */
  function scheduleReminderCheck(): void {
    clearTimer()
    if (stopped || running || !host.active()) return
    const now = host.now()
    let delay: number
    if (currentDeferral()) delay = Math.max(DEFERRED_CHECK_MIN_MS, quietLeft(now))
    else {
      host.runDayKeeper()
      delay = reminderTimerDelay(now, host.nextReminderDelay(now), host.nextRepeatReminderAt())
    }
    timer = host.setTimer(() => {
      timer = null
      void checkReminders()
    }, delay)
  }

  function hold(snapshot: unknown, since: number): void {
    if (!deferral) deferral = { snapshot, since }
  }

  async function desktopReady(): Promise<boolean> {
    try {
      return (await host.desktopReady()) === true
    } catch (failure) {
      const text = failure instanceof Error ? failure.message : String(failure)
      if (!loggedErrors.has(text)) {
        loggedErrors.add(text)
        host.log(DESKTOP_CHECK_FAILED, text)
      }
      return false
    }
  }

  async function runCheck(): Promise<void> {
    if (!host.active()) return
    const foundAt = host.now()
    if (currentDeferral()) {
      if (quietLeft(foundAt) > 0) return
    } else {
      host.runDayKeeper()
      host.ensureRepeatOccurrences(foundAt)
      if (host.dueReminders(foundAt, foundAt).length === 0) return
    }
    const snapshot = host.snapshot()
    const ready = await desktopReady()
    if (stopped || !host.active() || host.snapshot() !== snapshot) return
    if (!ready) return hold(snapshot, foundAt)
    // Quiet hours may have begun while the desktop answered: firing now would mark reminders
    // that delivery then drops, so they wait for the end of the quiet period like any deferral.
    const now = host.now()
    if (quietLeft(now) > 0) return hold(snapshot, foundAt)
    host.runDayKeeper()
    host.ensureRepeatOccurrences(now)
    const due = host.dueReminders(now, deferral?.since ?? now)
    deferral = null
    if (due.length > 0) host.fire(due, now)
  }

  /** Finds and fires due reminders; a call during a run makes the run repeat once at its end. */
  async function checkReminders(): Promise<void> {
    if (stopped) return
    if (running) {
      again = true
      return
    }
    running = true
    // The run sets the timer again when it ends.
    clearTimer()
    try {
      await runCheck()
    } catch (failure) {
      // A failed check must not end the loop: the next timer tries again.
      host.log('reminder check', failure instanceof Error ? failure.message : String(failure))
    } finally {
      running = false
    }
    if (again && !stopped) {
      again = false
      return checkReminders()
    }
    scheduleReminderCheck()
  }

  return {
    start(): void {
      stopped = false
      scheduleReminderCheck()
    },
    stop(): void {
      stopped = true
      again = false
      clearTimer()
    },
    scheduleReminderCheck,
    checkReminders,
    /** Whether reminders wait for the desktop or the end of quiet hours (for tests and diagnostics). */
    deferred: (): boolean => currentDeferral() !== null,
  }
}

export type ReminderLoop = ReturnType<typeof createReminderLoop>
