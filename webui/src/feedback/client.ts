// The feedback client: each call answers the `data` of the service's answer or throws the account
// client's error. Every request goes through the account client, which picks the native road.

import { authenticatedAccountRequest, sendLoginDiagnostics } from '../account'
import { createLimiter } from './limiter'
import type { FeedbackAttachment, FeedbackEntry, FeedbackItem } from './types'

const FEEDBACK_PATH = '/v1/feedback'
/** The service holds an events request open this long when nothing changes. */
export const EVENTS_WAIT_SECONDS = 25

const downloads = createLimiter(2)

function feedbackPath(feedbackId: string): string {
  return `${FEEDBACK_PATH}/${encodeURIComponent(feedbackId)}`
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {}
}

function appendImages(form: FormData, images: FeedbackAttachment[]): void {
  for (const image of images) {
    const content = image.blob ?? image.bytes
    // A named File, not a bare blob with a file name: some form readers drop the name of a blob.
    if (content) form.append('attachment', new File([content], image.name, { type: image.type }), image.name)
  }
}

export async function listFeedback(): Promise<FeedbackItem[]> {
  const data = record(await authenticatedAccountRequest(FEEDBACK_PATH, { method: 'GET' }))
  return Array.isArray(data.items) ? (data.items as FeedbackItem[]) : []
}

export async function postFeedbackMessage(
  feedbackId: string,
  content: string,
  idempotencyKey: string,
  images: FeedbackAttachment[],
): Promise<void> {
  let body: FormData | string = JSON.stringify({ content })
  if (images.length > 0) {
    const form = new FormData()
    form.append('content', content)
    appendImages(form, images)
    body = form
  }
  await authenticatedAccountRequest(`${feedbackPath(feedbackId)}/messages`, {
    method: 'POST',
    headers: { 'Idempotency-Key': idempotencyKey },
    body,
  })
}

export async function setFeedbackStatus(feedbackId: string, status: string): Promise<void> {
  await authenticatedAccountRequest(`${FEEDBACK_PATH}/${feedbackId}/status`, {
    method: 'POST',
    body: JSON.stringify({ status }),
  })
}

/** The image as a data URL; at most two downloads run at once. */
export function loadFeedbackAttachment(feedbackId: string, attachmentId: string): Promise<string> {
  return downloads(async () => {
    const data = record(
      await authenticatedAccountRequest(`${feedbackPath(feedbackId)}/attachment/${encodeURIComponent(attachmentId)}`, {
        method: 'GET',
      }),
    )
    return typeof data.src === 'string' ? data.src : ''
  })
}

/** Settles with `request`, or rejects as soon as `signal` aborts (the late answer is then ignored). */
function cancellable<T>(request: Promise<T>, signal?: AbortSignal): Promise<T> {
  if (!signal) return request
  if (signal.aborted) return Promise.reject(new DOMException('aborted', 'AbortError'))
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => reject(new DOMException('aborted', 'AbortError'))
    signal.addEventListener('abort', onAbort, { once: true })
    request.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort))
  })
}

/** Waits at the service for a change after `cursor`; answers the new revision. */
export async function waitFeedbackEvents(cursor: string, signal?: AbortSignal): Promise<string> {
  const path = `${FEEDBACK_PATH}/events?after=${encodeURIComponent(cursor)}&wait=${EVENTS_WAIT_SECONDS}`
  const data = record(await cancellable(authenticatedAccountRequest(path, { method: 'GET' }), signal))
  return typeof data.revision === 'string' ? data.revision : String(data.revision ?? '')
}

async function submitLoginDiagnostics(entry: FeedbackEntry): Promise<Record<string, unknown>> {
  const tag = entry.loginDiagnostic!
  const report: Record<string, unknown> = { id: entry.id, installationId: tag.installationId, scene: tag.scene }
  if (entry.contact) report.contact = entry.contact
  report.diagnostics = entry.diagnostics
  const data = record(await sendLoginDiagnostics(report))
  if (data.accepted !== true || typeof data.feedbackId !== 'string' || !data.feedbackId) {
    throw new Error('诊断反馈未确认接收')
  }
  return data
}

/** Sends one report: the login screen's through the diagnostics path, a page's as a form. */
export async function submit(entry: FeedbackEntry): Promise<Record<string, unknown>> {
  if (entry.loginDiagnostic) return submitLoginDiagnostics(entry)
  const diagnostics = entry.diagnostics
  const metadata = {
    kind: entry.kind,
    title: entry.title,
    description: entry.description,
    reproduction: entry.reproduction,
    expected: entry.expected,
    frequency: entry.frequency,
    impact: entry.impact,
    contact: entry.contact,
    diagnostics,
    appVersion: typeof diagnostics.appVersion === 'string' ? diagnostics.appVersion : '',
  }
  const form = new FormData()
  form.append('metadata', JSON.stringify(metadata))
  appendImages(form, entry.attachments)
  return record(
    await authenticatedAccountRequest(FEEDBACK_PATH, {
      method: 'POST',
      headers: { 'Idempotency-Key': entry.id },
      body: form,
    }),
  )
}
