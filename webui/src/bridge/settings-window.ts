// Wrappers of the commands that open and close the detached settings window.

import { inShellOr, invoke, listen } from './native'

/** True when a window was built for this attempt, false when an open one was brought forward. */
export function showSettingsWindow(attempt: string, page?: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('show_settings_window', page === undefined ? { attempt } : { attempt, page }))
}

export async function closeSettingsWindow(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('close_settings_window'))
}

/** Gives up a launch that did not finish: the native side destroys the window built for `attempt`. */
export async function cancelSettingsWindowOpen(attempt: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('cancel_settings_window_open', { attempt }))
}

/** Whether the panel keeps its hold after the settings window closed itself. */
export function settingsPanelHold(): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('settings_panel_hold'))
}

export function onSettingsPanelHold(handler: (held: boolean) => void): () => void {
  return listen<unknown>('settings-panel-hold', (held) => handler(held === true))
}
