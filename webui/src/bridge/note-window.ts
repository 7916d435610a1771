// Wrappers of the commands a standalone note window calls about itself.

import { inShellOr, invoke } from './native'

/** Reports the page as loaded; the native side then reveals the window, which was built hidden. */
export async function noteWindowReady(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('note_window_ready'))
}
