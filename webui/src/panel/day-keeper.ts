// Keeps repeating to-dos materialised for the current day: once per date and loaded profile, when
// the store becomes ready, the window gains focus, goes online or becomes visible, and at the next
// local midnight (checked at least every minute).

export interface DayKeeperHost {
  ready(): boolean
  /** Identifies the loaded profile, so that another account's data is covered again. */
  profile(): string
  today(): string
  ensureOccurrences(): void
}

const MAX_WAIT_MS = 60_000

function untilMidnight(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 1)
  return Math.min(MAX_WAIT_MS, Math.max(1000, next.getTime() - now.getTime()))
}

/** Starts the keeper; `check` runs it now; the returned stop ends it. */
export function startDayKeeper(host: DayKeeperHost): { check: () => void; stop: () => void } {
  let done = ''
  let timer: ReturnType<typeof setTimeout> | null = null

  function check(): void {
    if (!host.ready()) return
    const key = `${host.profile()}|${host.today()}`
    if (key === done) return
    done = key
    host.ensureOccurrences()
  }

  function arm(): void {
    timer = setTimeout(() => {
      check()
      arm()
    }, untilMidnight(new Date()))
  }

  const onVisible = (): void => {
    if (document.visibilityState === 'visible') check()
  }
  window.addEventListener('focus', check)
  window.addEventListener('online', check)
  document.addEventListener('visibilitychange', onVisible)
  arm()
  check()
  return {
    check,
    stop: () => {
      if (timer !== null) clearTimeout(timer)
      window.removeEventListener('focus', check)
      window.removeEventListener('online', check)
      document.removeEventListener('visibilitychange', onVisible)
    },
  }
}

/** The page's own context menu stays away except where text is edited. */
export function suppressPageContextMenu(event: MouseEvent): void {
  const target = event.target
  if (target instanceof HTMLElement && (target.isContentEditable || target.closest('input, textarea, [contenteditable="true"]'))) return
  if (target instanceof Element && target.closest('.todo-item, .category-tab, .todo-tab-wrap, .side-rail')) return
  event.preventDefault()
}
