// How a conversation reads in the list and in its thread.

import { isNoticeItem, type FeedbackItem, type FeedbackMessage } from './types'

const senderOf = (role: string) => (role === 'admin' ? 'Pemblor' : '我')

/** The line under a conversation's title: its last word, else its first report. */
export function conversationPreview(item: FeedbackItem): string {
  const last = item.messages?.at(-1)
  if (last) return `${senderOf(last.role)}：${last.content}`
  if (item.reply) return `Pemblor：${item.reply}`
  return item.description || '等待处理'
}

export function messageLabel(item: FeedbackItem, message: FeedbackMessage): string {
  if (isNoticeItem(item)) return '系统通知'
  return message.role === 'admin' ? 'Pemblor回复' : '我 · 补充信息'
}

/** Month, day, hour and minute in the Chinese form; the text itself when it is no time. */
export function shortTime(text: string | null | undefined): string {
  if (!text) return ''
  const time = new Date(text)
  if (Number.isNaN(time.getTime())) return text
  return time.toLocaleString('zh-CN', { month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit' })
}

export const STATUS_BUTTONS = [
  { status: 'new', label: '未解决' },
  { status: 'reviewing', label: '处理中' },
  { status: 'resolved', label: '已解决' },
] as const
