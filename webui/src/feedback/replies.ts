// Which conversations carry an answer of the service, and which of those the user has not read.
// A read mark remembers the marker of the last answer read, so a newer answer shows as unread again.

import type { FeedbackItem } from './types'

const READ_MARKS_PREFIX = 'pemblor-feedback-read-v1:'

export type ReadMarks = Record<string, string>

function adminMessages(item: FeedbackItem) {
  return (item.messages ?? []).filter((message) => message.role === 'admin')
}

export function hasReply(item: FeedbackItem): boolean {
  return Boolean(item.reply) || adminMessages(item).length > 0
}

/** The id of the last answer, else when the service answered, else the answer text itself. */
export function replyMarker(item: FeedbackItem): string {
  const admin = adminMessages(item)
  if (admin.length > 0) return admin[admin.length - 1].id
  return item.repliedAt || item.reply || ''
}

export function unreadReplies(items: FeedbackItem[], marks: ReadMarks): FeedbackItem[] {
  return items.filter((item) => hasReply(item) && marks[item.feedbackId] !== replyMarker(item))
}

function readMarksKey(scope: string): string {
  return READ_MARKS_PREFIX + encodeURIComponent(scope)
}

export function loadReadMarks(scope: string): ReadMarks {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(readMarksKey(scope)) ?? '{}')
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return {}
    return Object.fromEntries(Object.entries(value).filter(([, marker]) => typeof marker === 'string')) as ReadMarks
  } catch {
    return {}
  }
}

export function saveReadMarks(scope: string, marks: ReadMarks): void {
  try {
    localStorage.setItem(readMarksKey(scope), JSON.stringify(marks))
  } catch {
    // The marks stay in memory for this run.
  }
}

/** The service's last answer: its text (empty for an answer of screenshots only) and its time. */
export function latestReply(item: FeedbackItem): { text: string; at: string } {
  const admin = adminMessages(item)
  const last = admin[admin.length - 1]
  if (last) return { text: last.content.trim(), at: last.createdAt || item.repliedAt || item.updatedAt }
  return { text: (item.reply ?? '').trim(), at: item.repliedAt || item.updatedAt }
}
