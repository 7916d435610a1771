// Loading and saving the user-data snapshot. Which way a window reaches the data depends on the
// window: the main window calls the storage commands itself; note and settings windows ask the main
// window over their own request channels and install that channel here before their store loads.
// Outside the shell the page keeps a preview copy in memory instead.

import type { AppSnapshot } from '../model/records'
import { errorText, invokeDocument, isInsideShell } from './native'
import { withTimeout } from './timeout'

export const SNAPSHOT_LOAD_TIMEOUT_MS = 5000
export const SNAPSHOT_LOAD_TIMEOUT_MESSAGE = '读取数据超时，请重新打开应用'

export interface SnapshotChannel {
  load(): Promise<AppSnapshot | null>
  save(snapshot: AppSnapshot): Promise<void>
}

/**
 * The document arrives as a JSON object, or as its JSON text. Both commands go over the document
 * road: the snapshot then crosses as bytes, parsed once, and leaves no copy in the program.
 */
function snapshotFromReply(reply: unknown): AppSnapshot | null {
  if (typeof reply !== 'string') return (reply ?? null) as AppSnapshot | null
  try {
    return JSON.parse(reply) as AppSnapshot | null
  } catch (error) {
    throw errorText(error)
  }
}

export const storageCommandChannel: SnapshotChannel = {
  async load() {
    const reply = await withTimeout(invokeDocument<unknown>('load_snapshot'), SNAPSHOT_LOAD_TIMEOUT_MS, SNAPSHOT_LOAD_TIMEOUT_MESSAGE)
    return snapshotFromReply(reply)
  },
  async save(snapshot) {
    await invokeDocument<null>('save_snapshot', { snapshot })
  },
}

let channel: SnapshotChannel = storageCommandChannel
let previewCopy: string | null = null

/** Replaces the way this window reaches the snapshot inside the shell. */
export function useSnapshotChannel(next: SnapshotChannel): void {
  channel = next
}

export function loadSnapshot(): Promise<AppSnapshot | null> {
  if (!isInsideShell()) {
    // A fresh copy each time, so that edits to a loaded document never alter the kept one.
    return Promise.resolve(previewCopy === null ? null : (JSON.parse(previewCopy) as AppSnapshot))
  }
  return channel.load()
}

export async function saveSnapshot(snapshot: AppSnapshot): Promise<void> {
  if (!isInsideShell()) {
    previewCopy = JSON.stringify(snapshot)
    return
  }
  await channel.save(snapshot)
}
