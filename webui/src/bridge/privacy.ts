// Wrapper of the privacy command the panel uses: locking every unlocked protected note.

import { invoke } from './native'

/** Locks the unlocked protected notes; answers the snapshot with the new privacy status. */
export function lockUnlockedNotes(): Promise<unknown> {
  return invoke<unknown>('privacy_action', { action: 'lock' })
}
