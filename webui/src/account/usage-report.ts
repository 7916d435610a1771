// The usage report of the main window: which theme a signed-in account uses. Reports are due 2 s
// after the last change of theme or account, run one at a time, and a change seen while one runs
// schedules another once it ends. Failures are ignored: the report is a courtesy to the service.

import type { ClientRuntimeInfo } from '../bridge/system'
import { THEME_IDS } from '../model/appearance'

export const USAGE_REPORT_DELAY_MS = 2000
export const USAGE_REPORT_PATH = '/v1/client/usage'

const REPORTING_PLATFORMS: ReadonlySet<string> = new Set(['windows', 'macos'])

export interface UsageSubject {
  userId: string
  themeId: string
}

export interface UsageReportBody {
  version: string
  platform: string
  arch: string
  themeId: string
}

/** The body to send, or null when this platform or theme is not reported. */
export function usageReportBody(info: ClientRuntimeInfo | null, themeId: string): UsageReportBody | null {
  if (!info || !REPORTING_PLATFORMS.has(info.platform)) return null
  if (!(THEME_IDS as readonly string[]).includes(themeId)) return null
  return { version: info.version, platform: info.platform, arch: info.arch, themeId }
}

export interface UsageReportScheduler {
  /** The current subject, or null while no report may be made (signed out, loading, ownership pending). */
  note(subject: UsageSubject | null): void
  dispose(): void
}

export function createUsageReportScheduler(
  report: (subject: UsageSubject) => Promise<unknown>,
  delayMs = USAGE_REPORT_DELAY_MS,
): UsageReportScheduler {
  let current: UsageSubject | null = null
  let timer: ReturnType<typeof setTimeout> | null = null
  let running = false
  let changedWhileRunning = false
  let disposed = false

  const cancel = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }
  const schedule = () => {
    cancel()
    if (current && !disposed) timer = setTimeout(fire, delayMs)
  }
  function fire(): void {
    timer = null
    const subject = current
    if (!subject || disposed) return
    running = true
    void Promise.resolve()
      .then(() => report(subject))
      .catch(() => undefined)
      .finally(() => {
        running = false
        if (changedWhileRunning) {
          changedWhileRunning = false
          schedule()
        }
      })
  }

  return {
    note(subject) {
      current = subject
      if (running) changedWhileRunning = subject !== null
      else schedule()
    },
    dispose() {
      disposed = true
      current = null
      cancel()
    },
  }
}
