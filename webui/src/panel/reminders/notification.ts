// What a delivered reminder says: the notification, tray and toast texts for the reminders fired in
// one check, for new feedback replies and for protected notes, and where the message centre points
// afterwards. Pure: the delivery decides what of it is shown.

import type { DueReminder } from '../../model/reminders'
import { latestReply } from '../../feedback/replies'
import type { FeedbackItem } from '../../feedback/types'

/** What the message centre highlights after a delivery. */
export type ReminderTarget =
  | { kind: 'todo'; id: string; key: string }
  | { kind: 'feedback'; id: string; key: string }
  | { kind: 'batch'; key: 'batch' }

export interface DeliveryRequest {
  target: ReminderTarget
  title: string
  body: string
  /** A reminder that fell due (it goes to the system notification); feedback replies are not. */
  scheduledReminder: boolean
  taskReminder: boolean
  todoIdForToast: string | null
  reminderMessageId: string | null
  /** The note whose protection decides whether the texts may be shown. */
  privacyNoteId: string | null
}

/** A reminder that fired, with the id of the message recorded for it (to-do reminders only). */
export interface FiredReminder {
  due: DueReminder
  messageId: string | null
}

export const BATCH_TITLE = 'Pemblor提醒'
export const TIMELINE_TITLE = '时间轴提醒'
export const TIMELINE_ENTRY_TEXT = '时间轴记录'
export const FEEDBACK_REPLY_TITLE = '反馈有回复'
export const FEEDBACK_REPLY_FALLBACK = '客服发送了新回复'
export const PROTECTED_NOTE_TITLE = '便签提醒'
export const PROTECTED_NOTE_BODY = '受保护便签有一条提醒，请解锁后查看'
/** The labels a to-do's or a sub-task's own reminder carries: they add nothing to the body. */
const DEFAULT_LABELS = new Set(['到点提醒', '子任务提醒'])

const BATCH: ReminderTarget = { kind: 'batch', key: 'batch' }

export function todoTarget(id: string): ReminderTarget {
  return { kind: 'todo', id, key: `todo:${id}` }
}

export function feedbackTarget(id: string): ReminderTarget {
  return { kind: 'feedback', id, key: `feedback:${id}` }
}

function request(fields: Partial<DeliveryRequest> & Pick<DeliveryRequest, 'target' | 'title' | 'body'>): DeliveryRequest {
  return {
    scheduledReminder: true,
    taskReminder: false,
    todoIdForToast: null,
    reminderMessageId: null,
    privacyNoteId: null,
    ...fields,
  }
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/** The one notification for the reminders fired in one check; null when none fired. */
export function reminderNotification(fired: readonly FiredReminder[]): DeliveryRequest | null {
  if (fired.length === 0) return null
  if (fired.length > 1) {
    return request({ target: BATCH, title: BATCH_TITLE, body: `有 ${fired.length} 条提醒待处理，可在消息中心统一查看` })
  }
  const { due, messageId } = fired[0]!
  const { timeline, step, todo, label } = due
  if (timeline) {
    const body = due.reminderId ? `${timeline.text || TIMELINE_ENTRY_TEXT} · ${label}` : timeline.text || TIMELINE_TITLE
    return request({ target: BATCH, title: timeline.noteTitle || TIMELINE_TITLE, body, privacyNoteId: timeline.categoryId })
  }
  const todoId = text(todo?.id)
  const extra = DEFAULT_LABELS.has(label) ? '' : label
  if (step) {
    const body = `来自待办：${text(todo?.title)}${extra ? ` · ${extra}` : ''}`
    return request({ target: todoTarget(todoId), title: text(step.title), body, taskReminder: true })
  }
  return request({ target: todoTarget(todoId), title: text(todo?.title), body: extra, todoIdForToast: todoId, reminderMessageId: messageId })
}

/** The notice for feedback replies that arrived unread; null when there are none. */
export function feedbackReplyNotification(replies: readonly FeedbackItem[]): DeliveryRequest | null {
  if (replies.length === 0) return null
  if (replies.length > 1) {
    return request({ target: BATCH, title: FEEDBACK_REPLY_TITLE, body: `有 ${replies.length} 条反馈有新回复`, scheduledReminder: false })
  }
  const item = replies[0]!
  const body = latestReply(item).text || item.title.trim() || FEEDBACK_REPLY_FALLBACK
  return request({ target: feedbackTarget(item.feedbackId), title: FEEDBACK_REPLY_TITLE, body, scheduledReminder: false })
}

/** The reminders of a locked protected note, which the native side counts without showing them. */
export function protectedNoteNotification(count: number): DeliveryRequest {
  return request({ target: BATCH, title: PROTECTED_NOTE_TITLE, body: `受保护便签有${count}条提醒，请解锁后查看` })
}

/** The texts of a reminder of a protected note never show: a neutral notice stands in for them. */
export function withoutProtectedTexts(delivery: DeliveryRequest, isProtected: (noteId: string) => boolean): DeliveryRequest {
  if (delivery.privacyNoteId === null || !isProtected(delivery.privacyNoteId)) return delivery
  return { ...delivery, title: PROTECTED_NOTE_TITLE, body: PROTECTED_NOTE_BODY }
}
