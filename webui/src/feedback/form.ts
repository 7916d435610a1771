// The report form: its fields, its draft in local storage, its checks and the entry it becomes.

import { FIELD_LIMITS } from './form-texts'
import type { FeedbackAttachment, FeedbackEntry, FeedbackForm, FeedbackKind } from './types'

export type { FeedbackForm }

export type FormField = 'title' | 'description'

const DRAFT_PREFIX = 'velmora-feedback-draft-v1:'
const TEXT_FIELDS = ['title', 'description', 'reproduction', 'expected', 'frequency', 'impact', 'contact'] as const

export function emptyFeedbackForm(kind: FeedbackKind = 'problem'): FeedbackForm {
  return { kind, title: '', description: '', reproduction: '', expected: '', frequency: '', impact: '', contact: '' }
}

function draftKey(scope: string): string {
  return DRAFT_PREFIX + encodeURIComponent(scope)
}

/** The scope's draft; an unreadable one is removed so it cannot fail again. */
export function loadFeedbackDraft(scope: string): FeedbackForm | null {
  const text = localStorage.getItem(draftKey(scope))
  if (text === null) return null
  try {
    const value = JSON.parse(text) as Record<string, unknown>
    if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new Error('draft')
    const form = emptyFeedbackForm(value.kind === 'suggestion' ? 'suggestion' : 'problem')
    for (const field of TEXT_FIELDS) {
      const stored = value[field]
      if (typeof stored === 'string') form[field] = stored.slice(0, FIELD_LIMITS[field as keyof typeof FIELD_LIMITS] ?? stored.length)
    }
    return form
  } catch {
    removeFeedbackDraft(scope)
    return null
  }
}

export function saveFeedbackDraft(scope: string, form: FeedbackForm): void {
  try {
    localStorage.setItem(draftKey(scope), JSON.stringify(form))
  } catch {
    // Storage full: the form still holds the words.
  }
}

export function removeFeedbackDraft(scope: string): void {
  try {
    localStorage.removeItem(draftKey(scope))
  } catch {
    // Nothing to remove from.
  }
}

/** The first field that stops the report, with its text. */
export function checkFeedbackForm(form: FeedbackForm, imageCount: number): { field: FormField; message: string } | null {
  if (!form.title.trim()) return { field: 'title', message: '请填写一个便于辨认的标题' }
  if (!form.description.trim() && imageCount === 0) return { field: 'description', message: '请填写问题描述或粘贴图片' }
  return null
}

/** "LOCAL-" + the creation time's digits (year to second) + "-" + four characters of a random UUID. */
export function localFeedbackId(createdAt: Date, uuid: string): string {
  const digits = createdAt.toISOString().replace(/\D/g, '').slice(0, 14)
  return `LOCAL-${digits}-${uuid.slice(0, 4).toUpperCase()}`
}

export function buildFeedbackEntry(
  form: FeedbackForm,
  attachments: FeedbackAttachment[],
  diagnostics: Record<string, unknown>,
  createdAt: Date = new Date(),
  uuid: string = crypto.randomUUID(),
): FeedbackEntry {
  return {
    id: localFeedbackId(createdAt, uuid),
    createdAt: createdAt.toISOString(),
    kind: form.kind,
    title: form.title.trim(),
    description: form.description.trim(),
    reproduction: form.reproduction.trim(),
    expected: form.expected.trim(),
    frequency: form.frequency.trim(),
    impact: form.impact.trim(),
    contact: form.contact.trim(),
    diagnostics,
    attachments,
    status: 'queued',
  }
}
