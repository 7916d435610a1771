// Which overlays of the panel are open. The `app` store exposes these flags as its own keys; the
// helpers below keep the rules of which overlays close each other in one place. One set per window.

import { reactive, toRefs } from 'vue'

export interface OverlayState {
  archiveOpen: boolean
  trashOpen: boolean
  searchOpen: boolean
  reminderCenterOpen: boolean
  tagManagerOpen: boolean
  settingsOpen: boolean
  noteNavigatorOpen: boolean
  templateManagerOpen: boolean
  appMenuOpen: boolean
  addMenuOpen: boolean
  openTodoMenuId: string | null
}

export function createOverlayState(): OverlayState {
  return reactive({
    archiveOpen: false,
    trashOpen: false,
    searchOpen: false,
    reminderCenterOpen: false,
    tagManagerOpen: false,
    settingsOpen: false,
    noteNavigatorOpen: false,
    templateManagerOpen: false,
    appMenuOpen: false,
    addMenuOpen: false,
    openTodoMenuId: null,
  })
}

/** The window's overlay flags. */
export const overlayState: OverlayState = createOverlayState()

/** Overlays of which only one is open at a time. The drawers (archive, trash, search) are not among them. */
export const globalOverlayFlags = {
  reminders: 'reminderCenterOpen',
  tags: 'tagManagerOpen',
  settings: 'settingsOpen',
  notes: 'noteNavigatorOpen',
  templates: 'templateManagerOpen',
} as const satisfies Record<string, keyof OverlayState>

export type GlobalOverlayKey = keyof typeof globalOverlayFlags

export function closeTransientOverlays(state: OverlayState = overlayState): void {
  state.appMenuOpen = false
  state.addMenuOpen = false
  state.openTodoMenuId = null
}

/** Closes every global overlay except `keep`, and the menus. */
export function closeGlobalOverlays(keep?: GlobalOverlayKey, state: OverlayState = overlayState): void {
  for (const [key, flag] of Object.entries(globalOverlayFlags)) {
    if (key !== keep) state[flag] = false
  }
  closeTransientOverlays(state)
}

/** Closes what may not stay open beside the global overlay `key`; the caller then sets its own flag. */
export function openGlobalOverlay(key: GlobalOverlayKey, state: OverlayState = overlayState): void {
  closeGlobalOverlays(key, state)
}

/** The flags as keys of the store, with the two closing rules as its actions. */
export function createOverlayFlags(state: OverlayState) {
  return {
    ...toRefs(state),
    closeTransientOverlays: (): void => closeTransientOverlays(state),
    closeGlobalOverlays: (keep?: GlobalOverlayKey): void => closeGlobalOverlays(keep, state),
  }
}
