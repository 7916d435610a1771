// The look of the `app` store: showing a snapshot's look in this window (theme, panel opacity,
// interface font and reading preferences, each read from the settings and normalised by its
// applier), the getters of the look in force, and the actions that change one of them, save it and
// tell the other windows. The main window also follows theme changes made elsewhere. Page thread only.

import { computed, type Ref } from 'vue'
import {
  applyOpacity,
  applyReadingPreferences,
  applyTheme,
  applyUiFont,
  broadcastDisplay,
  broadcastOpacity,
  broadcastReading,
  broadcastTheme,
  listenTheme,
  themeById,
  type ReadingPreferences,
} from '../../appearance'
import { errorText } from '../../bridge'
import {
  normalizeChromeFontSize,
  normalizeOpacity,
  normalizeRailTabSizePercent,
  normalizeThemeId,
  normalizeUiFontFamily,
  normalizeUiFontSize,
  type ThemeId,
} from '../../model/appearance'
import type { AppSettings, AppSnapshot } from '../../model/records'
import { STRUCTURAL_SAVE_DELAY_MS } from './save-timing'
import { isMainWindow } from './window-kind'

export function applySnapshotAppearance(settings: AppSnapshot['settings']): void {
  applyTheme(normalizeThemeId(settings.themeId))
  applyOpacity(settings.panelOpacityPercent)
  applyUiFont(settings.uiFontFamily, settings.uiFontSize, settings.uiFontId)
  applyReadingPreferences({
    uiScalePercent: settings.uiScalePercent,
    uiChromeFontSize: settings.uiChromeFontSize,
    railTabSizePercent: settings.railTabSizePercent,
    uiContrast: settings.uiContrast,
    uiTextColors: settings.uiTextColors,
  })
}

export interface AppearanceNeeds {
  snapshot: Ref<AppSnapshot>
  mutationsAllowed: Ref<boolean>
  lastError: Ref<string>
  scheduleSave: (delay?: number) => void
}

/** The look settings a reading change broadcasts to the other windows. */
function readingOf(settings: AppSettings): ReadingPreferences {
  return {
    uiScalePercent: settings.uiScalePercent,
    uiChromeFontSize: settings.uiChromeFontSize,
    railTabSizePercent: settings.railTabSizePercent,
    uiContrast: settings.uiContrast,
    uiTextColors: settings.uiTextColors,
  }
}

function ignoreFailure(sending: Promise<void>): void {
  // Another window that misses a broadcast catches up at its next load.
  sending.catch(() => {})
}

/**
 * The appearance settings actions: each applies the change to this window at once, tells the other
 * windows and saves at once when the setting changed. A read-only store still shows the change but
 * writes nothing.
 */
export function createAppearance(core: AppearanceNeeds) {
  const settings = (): AppSettings => core.snapshot.value.settings

  if (isMainWindow()) listenTheme()

  const effectiveThemeId = computed(() => normalizeThemeId(core.snapshot.value.settings.themeId))
  const currentTheme = computed(() => themeById(effectiveThemeId.value))
  const panelOpacityPercent = computed(() => normalizeOpacity(core.snapshot.value.settings.panelOpacityPercent))

  /** Shows the look of a snapshot just put in place. */
  function showSnapshotAppearance(): void {
    applySnapshotAppearance(settings())
  }

  function save(delay = STRUCTURAL_SAVE_DELAY_MS): void {
    if (core.mutationsAllowed.value) core.scheduleSave(delay)
  }

  function setTheme(id: unknown): boolean {
    const theme = normalizeThemeId(id)
    const changed = settings().themeId !== theme
    settings().themeId = theme
    applyTheme(theme)
    ignoreFailure(broadcastTheme(theme))
    if (changed) save()
    return true
  }

  /** Takes a theme another window announced; nothing is broadcast or saved. */
  function applyExternalTheme(id: unknown): boolean {
    const theme = normalizeThemeId(id)
    settings().themeId = theme
    applyTheme(theme)
    return true
  }

  function refreshThemeAccess(): ThemeId {
    const theme = applyTheme(normalizeThemeId(settings().themeId))
    ignoreFailure(broadcastTheme(theme))
    return theme
  }

  function setPanelOpacity(percent: unknown): void {
    const value = normalizeOpacity(percent)
    const changed = settings().panelOpacityPercent !== value
    settings().panelOpacityPercent = value
    applyOpacity(value)
    ignoreFailure(broadcastOpacity(value))
    if (changed) save()
  }

  function showFont(changed: boolean): void {
    const { uiFontFamily, uiFontSize } = settings()
    applyUiFont(uiFontFamily, uiFontSize)
    ignoreFailure(broadcastDisplay(uiFontFamily, uiFontSize))
    if (changed) save()
  }

  function setUiFont(family: unknown): void {
    const value = normalizeUiFontFamily(family)
    const changed = settings().uiFontFamily !== value
    settings().uiFontFamily = value
    showFont(changed)
  }

  function setUiFontSize(size: unknown): void {
    const value = normalizeUiFontSize(size)
    const changed = settings().uiFontSize !== value
    settings().uiFontSize = value
    showFont(changed)
  }

  /** Merges reading preferences into the settings; always saved, after `delay` (default at once). */
  function setReadingPreferences(preferences: Partial<AppSettings>, delay = STRUCTURAL_SAVE_DELAY_MS): void {
    const target = settings()
    Object.assign(target, preferences)
    target.uiReadingVersion = 1
    target.uiScalePercent = 100
    if (target.uiContrast === 'enhanced') target.uiContrast = 'theme'
    target.uiChromeFontSize = normalizeChromeFontSize(target.uiChromeFontSize)
    target.railTabSizePercent = normalizeRailTabSizePercent(target.railTabSizePercent)
    const reading = readingOf(target)
    applyReadingPreferences(reading)
    broadcastReading(reading).catch((error: unknown) => {
      core.lastError.value = errorText(error)
    })
    save(delay)
  }

  return {
    effectiveThemeId,
    currentTheme,
    panelOpacityPercent,
    setTheme,
    applyExternalTheme,
    refreshThemeAccess,
    setPanelOpacity,
    setUiFont,
    setUiFontSize,
    setReadingPreferences,
    /** For the store: applied whenever a snapshot is shown. */
    showSnapshotAppearance,
  }
}
