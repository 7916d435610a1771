// A pinned calendar comes back by itself: when an account's data becomes ready and the pinned
// preference is on, the main window shows the calendar without activating it and sends it data.
// A failure is tried again, up to 6 attempts 1 s apart; then the store's last error says so. A new
// account, or the data becoming unready, cancels a restore under way.

import { watch } from 'vue'
import { errorText } from '../../bridge'

export const CALENDAR_RESTORE_ATTEMPTS = 6
export const CALENDAR_RESTORE_RETRY_MS = 1000
export const CALENDAR_RESTORE_FAILED_PREFIX = '日历桌面常驻恢复失败，请从菜单重新打开日历：'

export interface CalendarRestoreNeeds {
  /** The scope whose data is ready, or null while none is. */
  readyScope(): string | null
  /** The pinned preference; a failure (no shell) means there is nothing to restore. */
  pinned(): Promise<boolean>
  /** Shows the calendar window without activating it. */
  showCalendar(): Promise<void>
  pushSnapshot(): Promise<void>
  reportFailure(text: string): void
}

export function startCalendarRestore(needs: CalendarRestoreNeeds): () => void {
  let run = 0

  async function restore(started: number): Promise<void> {
    const current = () => started === run
    const pinned = await needs.pinned().catch(() => false)
    if (!pinned || !current()) return
    for (let attempt = 1; attempt <= CALENDAR_RESTORE_ATTEMPTS; attempt += 1) {
      try {
        await needs.showCalendar()
        if (current()) await needs.pushSnapshot()
        return
      } catch (failure) {
        if (!current()) return
        if (attempt === CALENDAR_RESTORE_ATTEMPTS) {
          needs.reportFailure(CALENDAR_RESTORE_FAILED_PREFIX + errorText(failure))
          return
        }
      }
      await new Promise((resolve) => setTimeout(resolve, CALENDAR_RESTORE_RETRY_MS))
      if (!current()) return
    }
  }

  const stop = watch(
    () => needs.readyScope(),
    (scope) => {
      run += 1
      if (scope !== null) void restore(run)
    },
    { immediate: true },
  )
  return () => {
    run += 1
    stop()
  }
}
