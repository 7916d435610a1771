// Keeping the panel above other windows: the title bar's pin and the settings window both switch it.

import type { AppStore } from '../stores/app'

/**
 * Switches the panel's always-on-top state through `setLayer` (the native window layer); rejects
 * with its failure and then changes nothing.
 */
export async function toggleAlwaysOnTop(
  store: Pick<AppStore, 'snapshot' | 'scheduleWindowSave'>,
  setLayer: (on: boolean) => Promise<unknown>,
): Promise<void> {
  const settings = store.snapshot.settings
  const on = settings.alwaysOnTop !== true
  await setLayer(on)
  settings.alwaysOnTop = on
  settings.desktopLayer = on
  store.scheduleWindowSave()
}
