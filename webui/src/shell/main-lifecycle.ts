// The lifecycle client of the main window, as the window's mount starts it: it sees the window's
// `app` store and its prompt dialog. Outside the shell nothing runs.

import { focusMain, isInsideShell } from '../bridge'
import type { useAppStore } from '../stores/app'
import { startLifecycleClient, MAIN_NOT_SHOWN, type LifecycleHost } from './lifecycle-client'
import { appPrompt, confirmAction } from './prompt'

/** Brings the window forward; it counts as shown when its page is visible. */
async function revealMain(): Promise<void> {
  await focusMain().catch(() => undefined)
  if (document.visibilityState !== 'visible') throw MAIN_NOT_SHOWN
}

type SurfaceHandler = (id: number, trayAttention: boolean) => Promise<void>
let surfaceHandler: SurfaceHandler | null = null

/** The main window's view shows the right surface for an activation once it is mounted. */
export function setMainSurfaceHandler(handler: SurfaceHandler | null): void {
  surfaceHandler = handler
}

export function mainLifecycleHost(store: ReturnType<typeof useAppStore>): LifecycleHost {
  return {
    storeReady: () => store.ready,
    hasUnsavedChanges: () => store.hasUnsavedChanges(),
    flushBeforeExit: () => store.flushBeforeExit(),
    lastError: () => store.lastError,
    confirmationOpen: () => appPrompt.value?.kind === 'confirm',
    confirm: (message, accept, title) => confirmAction(message, accept, title),
    revealMain,
    // Before the view is mounted the native side has shown and focused the window already.
    showSurface: (id, trayAttention) => surfaceHandler?.(id, trayAttention) ?? Promise.resolve(),
  }
}

/** Starts the client for the main window's page, for the life of the page; nothing outside the shell. */
export function startMainLifecycle(store: ReturnType<typeof useAppStore>): void {
  if (isInsideShell()) startLifecycleClient(mainLifecycleHost(store))
}
