// The records of the feedback feature: a report as written and kept in the outbox, and a
// conversation as the service lists it.

export type FeedbackKind = 'problem' | 'suggestion'
export type FeedbackEntryStatus = 'queued' | 'sending' | 'sent' | 'failed'
export type FeedbackItemStatus = 'new' | 'reviewing' | 'resolved'

/** A pasted image: a live blob while the page holds it, its bytes once stored. */
export interface FeedbackAttachment {
  id: string
  name: string
  type: string
  size: number
  blob?: Blob
  bytes?: ArrayBuffer
}

export interface LoginDiagnosticTag {
  installationId: string
  scene: 'login' | 'register' | 'forgot'
}

/** The words of a report, as the form holds them. */
export interface FeedbackForm {
  kind: FeedbackKind
  title: string
  description: string
  reproduction: string
  expected: string
  frequency: string
  impact: string
  contact: string
}

export interface FeedbackEntry extends FeedbackForm {
  id: string
  createdAt: string
  diagnostics: Record<string, unknown>
  attachments: FeedbackAttachment[]
  status: FeedbackEntryStatus
  loginDiagnostic?: LoginDiagnosticTag
  accountScope?: string
  attemptCount?: number
  nextAttemptAt?: string
  lastError?: string
}

export interface FeedbackMessage {
  id: string
  role: string
  content: string
  createdAt: string
  attachments: { id: string }[]
}

export interface FeedbackItem {
  feedbackId: string
  title: string
  kind: string
  status: string
  statusLabel: string
  createdAt: string
  updatedAt: string
  repliedAt?: string | null
  description?: string
  attachments?: { id: string }[]
  reply?: string | null
  messages?: FeedbackMessage[]
}

/** The scope of the login screen's reports, apart from every account's. */
export const LOGIN_DIAGNOSTICS_SCOPE = 'login-diagnostics'
export const SIGNED_OUT_SCOPE = 'signed-out'

export function isNoticeItem(item: Pick<FeedbackItem, 'feedbackId'>): boolean {
  return item.feedbackId.startsWith('NOTICE-')
}

export function kindLabel(kind: string): string {
  return kind === 'suggestion' ? '功能建议' : '问题反馈'
}
