// Showing a snapshot's look in this window: theme, panel opacity, interface font and reading
// preferences, each read from the settings and normalised by its applier. Page thread only.

import { applyOpacity, applyReadingPreferences, applyTheme, applyUiFont } from '../../appearance'
import { normalizeThemeId } from '../../model/appearance'
import type { AppSnapshot } from '../../model/records'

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
