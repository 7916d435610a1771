// What the navigation needs from the core of the store: the snapshot, the save state and the flush,
// and the account generation that every awaited step checks.

import type { Ref } from 'vue'
import type { AppSnapshot } from '../../../model/records'
import type { OverlayState } from '../overlay-flags'
import type { BoardPageFlags } from './panel-pages'

export interface NavigationCore {
  snapshot: Ref<AppSnapshot>
  lastError: Ref<string>
  savePending: Ref<boolean>
  overlays: OverlayState
  /** The board's page flags. */
  pages: BoardPageFlags
  /** The account generation: raised when the account's data is unloaded. */
  generation: () => number
  scheduleSave: (delay?: number) => void
  saveNow: () => Promise<void>
  hasUnsavedChanges: () => boolean
  flushBeforeExit: () => Promise<boolean>
  flushPendingNoteUploads: () => Promise<boolean>
  /** The clock of the recent references (epoch ms). */
  now?: () => number
}
