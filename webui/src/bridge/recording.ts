// Voice memos are recorded by the native side into the account's own recording folder; the page
// only starts, stops and watches a recording. Each command carries the signed-in account's phone
// number (or null), which names the folder.

import { invoke } from './native'

/** Starts a recording; rejects with the native side's text when it cannot start. */
export function startLocalRecording(phone: string | null): Promise<unknown> {
  return invoke<unknown>('start_local_recording', { phone })
}
