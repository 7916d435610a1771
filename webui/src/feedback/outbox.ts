// The outbox: every report is stored before it is sent and stays until the service has confirmed
// it, retried on a fixed schedule so that nothing the user wrote is lost offline.

import { submit } from './client'
import { putOutboxEntry, readOutboxEntries, removeOutboxEntry } from './outbox-storage'
import { retryDelayMs } from './retry-schedule'
import { LOGIN_DIAGNOSTICS_SCOPE, SIGNED_OUT_SCOPE, type FeedbackAttachment, type FeedbackEntry } from './types'

const FLUSH_WINDOW = 5
const TICK_INTERVAL_MS = 120_000
const FIRST_TICK_DELAY_MS = 4_000

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : String(error)
}

function isOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false
}

async function storedAttachment(attachment: FeedbackAttachment): Promise<FeedbackAttachment> {
  const { blob, ...rest } = attachment
  if (!blob) return rest
  return { ...rest, bytes: await blob.arrayBuffer() }
}

/** The stored form turned back into live blobs; an image with neither bytes nor blob is dropped. */
function liveAttachments(attachments: FeedbackAttachment[]): FeedbackAttachment[] {
  return attachments.flatMap((attachment) => {
    if (attachment.blob) return [attachment]
    if (!attachment.bytes) return []
    const { bytes, ...rest } = attachment
    return [{ ...rest, blob: new Blob([bytes], { type: attachment.type }) }]
  })
}

export async function enqueueFeedback(entry: FeedbackEntry, scope: string): Promise<void> {
  const attachments = await Promise.all(entry.attachments.map(storedAttachment))
  await putOutboxEntry({
    ...entry,
    attachments,
    accountScope: scope,
    attemptCount: 0,
    nextAttemptAt: new Date().toISOString(),
    lastError: '',
  })
}

export async function markFeedbackFailed(entry: FeedbackEntry, error: unknown): Promise<void> {
  const attempts = (entry.attemptCount ?? 0) + 1
  await putOutboxEntry({
    ...entry,
    attachments: await Promise.all(entry.attachments.map(storedAttachment)),
    status: 'failed',
    attemptCount: attempts,
    nextAttemptAt: new Date(Date.now() + retryDelayMs(attempts)).toISOString(),
    lastError: messageOf(error),
  })
}

/** Sends one entry at once, whatever its schedule; the stored copy follows the outcome. */
export async function sendQueuedFeedbackNow(id: string, scope: string, given?: FeedbackEntry): Promise<unknown> {
  const stored = (await readOutboxEntries(scope)).find((entry) => entry.id === id)
  if (!stored && given?.id !== id) throw new Error('待提交反馈不存在')
  const source = given?.id === id ? given : (stored as FeedbackEntry)
  const sending: FeedbackEntry = { ...source, attachments: liveAttachments(source.attachments), status: 'sending' }
  try {
    const answer = await submit(sending)
    await removeOutboxEntry(id, scope)
    return answer
  } catch (error) {
    if (stored) await markFeedbackFailed(stored, error)
    else await enqueueFeedback({ ...sending, status: 'failed' }, scope)
    throw error
  }
}

const runningFlushes = new Map<string, Promise<number>>()

async function flushOnce(scope: string): Promise<number> {
  const now = Date.now()
  const window = (await readOutboxEntries(scope)).slice(0, FLUSH_WINDOW)
  let sent = 0
  for (const entry of window) {
    if (Date.parse(entry.nextAttemptAt ?? '') > now) continue
    try {
      await submit({ ...entry, attachments: liveAttachments(entry.attachments), status: 'sending' })
      await removeOutboxEntry(entry.id, scope)
      sent += 1
    } catch (error) {
      await markFeedbackFailed(entry, error)
      if (isOffline()) break
    }
  }
  return sent
}

/** Sends the scope's due entries; a call while one runs for the scope gets the running one. */
export function flushFeedbackOutbox(scope: string): Promise<number> {
  const running = runningFlushes.get(scope)
  if (running) return running
  const flush = flushOnce(scope).finally(() => runningFlushes.delete(scope))
  runningFlushes.set(scope, flush)
  return flush
}

export async function countQueuedFeedback(scope: string): Promise<number> {
  return (await readOutboxEntries(scope)).length
}

/** Flushes the current account's and the login screen's reports now and then; returns the stop. */
export function startFeedbackOutbox(currentScope: () => string): () => void {
  const tick = () => {
    const scope = currentScope()
    if (scope && scope !== SIGNED_OUT_SCOPE) void flushFeedbackOutbox(scope).catch(() => 0)
    void flushFeedbackOutbox(LOGIN_DIAGNOSTICS_SCOPE).catch(() => 0)
  }
  const interval = setInterval(tick, TICK_INTERVAL_MS)
  const first = setTimeout(tick, FIRST_TICK_DELAY_MS)
  window.addEventListener('online', tick)
  return () => {
    clearInterval(interval)
    clearTimeout(first)
    window.removeEventListener('online', tick)
  }
}
