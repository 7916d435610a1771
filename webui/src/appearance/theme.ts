// Applying a theme to this window and telling the other windows about a change. The colours live in
// themes.css, keyed by the root's `data-theme`; this module only switches the attribute.

import { emitEvent, isInsideShell, listen } from '../bridge'
import { normalizeThemeId, type ThemeId } from '../model/appearance'

export const THEME_STORAGE_KEY = 'velmora-theme'
export const THEME_APPLIED_EVENT = 'velmora-theme-applied'
export const THEME_CHANGED_EVENT = 'velmora-theme-changed'

/** Sets the theme of this window; `store` false leaves the remembered theme as it is. */
export function applyTheme(id: unknown, store = true): ThemeId {
  const theme = normalizeThemeId(id)
  document.documentElement.setAttribute('data-theme', theme)
  window.dispatchEvent(new CustomEvent(THEME_APPLIED_EVENT, { detail: { themeId: theme } }))
  if (store) {
    try {
      window.localStorage.setItem(THEME_STORAGE_KEY, theme)
    } catch {
      // A page without storage still shows the theme; only the next start forgets it.
    }
  }
  return theme
}

/** The theme remembered by this page, normalised (an older id reads as its successor). */
export function storedTheme(): ThemeId {
  try {
    return normalizeThemeId(window.localStorage.getItem(THEME_STORAGE_KEY))
  } catch {
    return normalizeThemeId(null)
  }
}

export async function broadcastTheme(themeId: unknown): Promise<void> {
  await emitEvent(THEME_CHANGED_EVENT, { themeId: normalizeThemeId(themeId) })
}

/**
 * Follows theme changes made in other windows: the shell's broadcast, and the storage event of a
 * page opened outside the shell. Returns the removal.
 */
export function listenTheme(): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === THEME_STORAGE_KEY && event.newValue !== null) applyTheme(event.newValue, false)
  }
  window.addEventListener('storage', onStorage)
  const stopNative = isInsideShell()
    ? listen<{ themeId?: unknown }>(THEME_CHANGED_EVENT, (payload) => void applyTheme(payload?.themeId))
    : () => {}
  return () => {
    window.removeEventListener('storage', onStorage)
    stopNative()
  }
}
