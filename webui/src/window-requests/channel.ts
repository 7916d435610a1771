// The asking side of a request between windows: a new id per request, the reply listener installed
// before the request is emitted, replies with another id ignored, an optional time-out, and the
// sender's account data scope stamped on requests that touch account data. A late reply, after a
// time-out or a failed emit, finds no listener any more and is dropped.

import { emitEventTo, errorText, listen } from '../bridge'
import { WINDOW_LABELS } from './events'

/** The id field a channel echoes: most channels use `requestId`, the export, note-reference, migration and settings ones `id`. */
export type RequestIdField = 'requestId' | 'id'

export interface WindowRequestOptions {
  /** The event the request goes out on. */
  request: string
  /** The event its reply comes back on. */
  reply: string
  /** The label of the window asked; the main window when absent. */
  to?: string
  /** `requestId` when absent. */
  idField?: RequestIdField
  /** A given id instead of a new one: the resend of a request that timed out, or the editor draft's id. */
  id?: string
  /** Stamped as `scope` on the request: the account data scope the sender loaded its data under. */
  scope?: string
  /** No time-out when absent. */
  timeoutMs?: number
  /** The rejection text of the time-out. */
  timeoutMessage?: string
}

/** A random UUID, the id of one request. */
export function newRequestId(): string {
  return globalThis.crypto.randomUUID()
}

function idOf(reply: unknown, field: RequestIdField): unknown {
  return typeof reply === 'object' && reply !== null ? (reply as Record<string, unknown>)[field] : undefined
}

/**
 * Calls `handler` with every reply on `event` that echoes `id`; returns the function that stops
 * listening. For channels that answer one request more than once (the tag-manager session).
 */
export function listenForReplies<Reply>(event: string, id: string, handler: (reply: Reply) => void, idField: RequestIdField = 'requestId'): () => void {
  return listen<unknown>(event, (reply) => {
    if (idOf(reply, idField) === id) handler(reply as Reply)
  })
}

/**
 * The request as it goes out: `payload` with its id (and `scope` when given). The sender keeps it
 * to resend the very same request after a time-out.
 */
export function stampRequest<P extends object>(payload: P, options: Pick<WindowRequestOptions, 'idField' | 'id' | 'scope'> = {}): P & Record<string, string> {
  const stamped: Record<string, unknown> = { ...payload, [options.idField ?? 'requestId']: options.id ?? newRequestId() }
  if (options.scope !== undefined) stamped.scope = options.scope
  return stamped as P & Record<string, string>
}

/**
 * Sends one request and settles with its reply. Rejects with the emit's failure text at once, or with
 * `timeoutMessage` when no reply came within `timeoutMs`. The reply is handed over as it came; what
 * an `error` in it means is the channel's own business.
 */
export function sendWindowRequest<Reply>(payload: object, options: WindowRequestOptions): Promise<Reply> {
  const idField = options.idField ?? 'requestId'
  const request = stampRequest(payload, options)
  const id = request[idField]!
  return new Promise<Reply>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | null = null
    let settled = false
    const finish = (): void => {
      settled = true
      stop()
      if (timer !== null) clearTimeout(timer)
    }
    const stop = listenForReplies<Reply>(
      options.reply,
      id,
      (reply) => {
        if (settled) return
        finish()
        resolve(reply)
      },
      idField,
    )
    if (options.timeoutMs !== undefined) {
      timer = setTimeout(() => {
        if (settled) return
        finish()
        reject(options.timeoutMessage ?? '')
      }, options.timeoutMs)
    }
    emitEventTo(options.to ?? WINDOW_LABELS.main, options.request, request).catch((reason: unknown) => {
      if (settled) return
      finish()
      reject(errorText(reason))
    })
  })
}
