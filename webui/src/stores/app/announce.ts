// Telling this window and the others that the snapshot changed or was written. In-window events are
// plain DOM events on `window`; the broadcast to other windows goes through the shell and is sent
// only inside it. Runs on the page's single thread.

import { emitEvent } from '../../bridge'

export const CLOUD_SYNC_DIRTY_EVENT = 'cloud-sync-dirty'
export const LOCAL_SAVED_EVENT = 'velmora-local-saved'
export const SAVED_BROADCAST = 'velmora-saved'

function raise(name: string, detail?: unknown): void {
  if (typeof window === 'undefined') return
  window.dispatchEvent(new CustomEvent(name, { detail }))
}

/** Nothing listens while cloud synchronisation is switched off; the event keeps the hook point. */
export function raiseCloudSyncDirty(): void {
  raise(CLOUD_SYNC_DIRTY_EVENT)
}

/**
 * Raises the in-window save event, then (unless `quiet`) broadcasts it. A note window is quiet: the
 * main window writes on its behalf and announces that write itself. A failed broadcast is ignored.
 */
export async function announceSaved(at: number, quiet: boolean): Promise<void> {
  raise(LOCAL_SAVED_EVENT, { at })
  if (quiet) return
  try {
    await emitEvent(SAVED_BROADCAST, { at })
  } catch {
    // Other windows catch up at their next load; a lost announcement loses no data.
  }
}
