// Keeping the panel above other windows: the title bar's pin and the settings window both switch it.

import { setDesktopLayer } from '../bridge'
import type { AppStore } from '../stores/app'

/** Switches the panel's always-on-top state; rejects with the native failure and then changes nothing. */
export async function toggleAlwaysOnTop(store: Pick<AppStore, 'snapshot' | 'scheduleWindowSave'>): Promise<void> {
  const settings = store.snapshot.settings
  const on = settings.alwaysOnTop !== true
  await setDesktopLayer(on)
  settings.alwaysOnTop = on
  settings.desktopLayer = on
  store.scheduleWindowSave()
}
