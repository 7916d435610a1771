// Keeps the signed-in session fresh while the main window lives: every ten minutes, when the window
// gains focus (at most once a minute), becomes visible or the machine comes back online. Pending
// edits are written first, so that a session found expired never strands them unsaved.

import { onBeforeUnmount, onMounted } from 'vue'
import { useAppStore } from '../stores/app'
import { useAccountSessionStore } from './session-store'

export const REFRESH_INTERVAL_MS = 600_000
export const FOCUS_REFRESH_GAP_MS = 60_000

export function useSessionUpkeep(now: () => number = Date.now): void {
  const session = useAccountSessionStore()
  const app = useAppStore()
  let timer: ReturnType<typeof setInterval> | null = null
  let lastFocusRefresh = -Infinity

  async function refresh(): Promise<void> {
    if (!session.authenticated) return
    if (app.ready) await app.saveNow().catch(() => {})
    await session.refreshSession()
  }

  function onFocus(): void {
    if (now() - lastFocusRefresh < FOCUS_REFRESH_GAP_MS) return
    lastFocusRefresh = now()
    void refresh()
  }

  function onVisible(): void {
    if (document.visibilityState === 'visible') void refresh()
  }

  const onOnline = () => void refresh()

  onMounted(() => {
    timer = setInterval(() => void refresh(), REFRESH_INTERVAL_MS)
    window.addEventListener('focus', onFocus)
    window.addEventListener('online', onOnline)
    document.addEventListener('visibilitychange', onVisible)
  })

  onBeforeUnmount(() => {
    if (timer !== null) clearInterval(timer)
    window.removeEventListener('focus', onFocus)
    window.removeEventListener('online', onOnline)
    document.removeEventListener('visibilitychange', onVisible)
  })
}
