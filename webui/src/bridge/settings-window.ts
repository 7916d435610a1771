// Wrappers of the commands that open and close the detached settings window.

import { inShellOr, invoke } from './native'

/** True when a window was built for this attempt, false when an open one was brought forward. */
export function showSettingsWindow(attempt: string, page?: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('show_settings_window', page === undefined ? { attempt } : { attempt, page }))
}

export async function closeSettingsWindow(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('close_settings_window'))
}
