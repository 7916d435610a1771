// The login screen's "feedback on this problem": a connection report with the account requests'
// diagnostics, queued under its own scope and sent at once.

import { diagnosticInstallationId } from '../account'
import { getAccountVerificationDiagnostics } from '../bridge'
import { collectFeedbackEnvironment } from './environment'
import { enqueueFeedback, sendQueuedFeedbackNow } from './outbox'
import { readOutboxEntries } from './outbox-storage'
import { LOGIN_DIAGNOSTICS_SCOPE, type FeedbackEntry, type LoginDiagnosticTag } from './types'

/** The failure the login screen showed, and the screen it showed it on. */
export interface LoginFeedbackContext {
  scene: LoginDiagnosticTag['scene']
  code: string
  traceId: string
  /** The sign-in method shown, when the screen tells it. */
  method?: string
  /** The failure's text as shown, when the screen tells it. */
  message?: string
}

export type LoginFeedbackOutcome = 'sent' | 'queued' | 'failed'

export const LOGIN_FEEDBACK_TEXTS: Record<LoginFeedbackOutcome, string> = {
  sent: '已反馈，连接诊断已提交。',
  queued: '反馈已保存在本机，联网后自动提交；当前后台尚未收到。',
  failed: '反馈暂未提交，请稍后重试。',
}

export const LOGIN_SCREEN_CHANGED = '登录页面已变化，未提交反馈'
const CONTACT_LIMIT = 100
const EMAIL_FORM = /^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$/
const TRACE_ID = /^[0-9a-f]{8,32}$/i

/** The refusal for a contact e-mail, or empty when it will do. */
export function checkContactEmail(text: string): string {
  const email = text.trim()
  if (!email) return '请填写联系邮箱。'
  if (email.length > CONTACT_LIMIT || !EMAIL_FORM.test(email)) return '邮箱格式不正确，请检查后重试。'
  return ''
}

export function loginScreenKey(context: LoginFeedbackContext): string {
  return JSON.stringify([context.scene, context.method ?? '', context.code, context.message ?? ''])
}

// Repeated feedback on the same screen and error is one report to the service.
let remembered: { key: string; id: string } | null = null

function reportId(key: string): string {
  if (remembered?.key !== key) remembered = { key, id: crypto.randomUUID() }
  return remembered.id
}

export async function buildLoginFeedbackEntry(context: LoginFeedbackContext, contact: string): Promise<FeedbackEntry> {
  const traceId = TRACE_ID.test(context.traceId) ? context.traceId : undefined
  const [verification, environment] = await Promise.all([
    getAccountVerificationDiagnostics(traceId).catch((error: unknown) => ({ error: error instanceof Error ? error.message : String(error) })),
    collectFeedbackEnvironment(),
  ])
  const title = '登录连接诊断'
  const description = `登录页面连接异常：${context.code}`
  return {
    id: reportId(loginScreenKey(context)),
    createdAt: new Date().toISOString(),
    kind: 'problem',
    title,
    description,
    reproduction: '',
    expected: '',
    frequency: '',
    impact: '',
    contact: contact.trim(),
    diagnostics: { title, description, code: context.code, traceId: context.traceId, scene: context.scene, verification, environment },
    attachments: [],
    status: 'queued',
    loginDiagnostic: { installationId: diagnosticInstallationId(), scene: context.scene },
  }
}

/** Queues the report and sends it at once; answers which of the three outcomes it had. */
export async function sendLoginFeedback(entry: FeedbackEntry): Promise<LoginFeedbackOutcome> {
  try {
    await enqueueFeedback(entry, LOGIN_DIAGNOSTICS_SCOPE)
    await sendQueuedFeedbackNow(entry.id, LOGIN_DIAGNOSTICS_SCOPE, entry)
    return 'sent'
  } catch {
    const kept = (await readOutboxEntries(LOGIN_DIAGNOSTICS_SCOPE).catch(() => [])).some((stored) => stored.id === entry.id)
    return kept ? 'queued' : 'failed'
  }
}

/** Forgets the remembered report id (tests). */
export function resetLoginFeedbackId(): void {
  remembered = null
}
