// The answering side of the requests between windows, as the main window runs it. The window shell
// stamps every event a page emits with the label of the window that emitted it (`senderLabel`,
// written natively over whatever the page put there), so a host can tell which window asked: each
// channel is heard only from the windows allowed to use it, and everything else is dropped unread.

import { emitEventTo, listen } from '../bridge'
import { jsonCopy } from '../model/actions/undo'

/** The payload field the window shell fills with the emitting window's label. */
export const SENDER_FIELD = 'senderLabel'

/** The label of the window that emitted `payload`, or null for an event no window emitted. */
export function senderOf(payload: unknown): string | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null
  const label = (payload as Record<string, unknown>)[SENDER_FIELD]
  return typeof label === 'string' && label !== '' ? label : null
}

/**
 * Hears `event` from the windows in `from` only; `handle` gets the payload and the sender's label.
 * A handler's failure stays inside the handler's own promise (each channel reports its own errors).
 * Returns the function that stops listening.
 */
export function hostRequests<P>(event: string, from: readonly string[], handle: (payload: P, sender: string) => unknown): () => void {
  return listen<unknown>(event, (payload) => {
    const sender = senderOf(payload)
    if (sender === null || !from.includes(sender)) return
    void Promise.resolve()
      .then(() => handle(payload as P, sender))
      .catch((reason: unknown) => console.warn(`${event} handler failed`, reason))
  })
}

/**
 * Sends a reply to the window `to` as a deep copy, so no live store object leaves the window. A
 * failed emit is swallowed: the asking window's time-out reports it.
 */
export async function replyTo(to: string, event: string, payload: unknown): Promise<void> {
  try {
    await emitEventTo(to, event, jsonCopy(payload))
  } catch {
    // The asker times out.
  }
}
