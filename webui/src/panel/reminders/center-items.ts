// What the message centre lists: the pending reminder messages in the store's order, with the unread
// feedback replies woven in by time, and the texts of each card. Pure.

import { latestReply } from '../../feedback/replies'
import type { FeedbackItem } from '../../feedback/types'
import { toDate, isValidDate } from '../../model/days'
import { repeatRuleLabel } from '../../model/repeat/rule-options'
import type { TodoRecord, TodoStep } from '../../model/records'
import { reminderKindLabel, type ReminderMessage } from '../../model/reminders'
import { scheduleLabel } from '../../model/schedule-texts'

export const SCREENSHOT_REPLY_TEXT = '客服发送了截图'

/** `id` is unique in the list; `key` is what a highlight names (several messages may share a to-do). */
export interface ReminderCenterCard {
  kind: 'reminder'
  id: string
  key: string
  message: ReminderMessage
  todo: TodoRecord
  step: TodoStep | null
  time: number
}

export interface FeedbackCenterCard {
  kind: 'feedback'
  id: string
  key: string
  item: FeedbackItem
  text: string
  replyAt: string
  time: number
}

export type CenterCard = ReminderCenterCard | FeedbackCenterCard

function instant(value: unknown): number {
  if (typeof value !== 'string' || value === '') return Number.NaN
  return toDate(value).getTime()
}

/** A time to compare: an unreadable one counts as the oldest. */
function rank(time: number): number {
  return Number.isFinite(time) ? time : Number.MIN_SAFE_INTEGER
}

export function reminderCenterCards(
  messages: readonly ReminderMessage[],
  todos: readonly TodoRecord[],
  unreadReplies: readonly FeedbackItem[],
): CenterCard[] {
  const byId = new Map(todos.map((todo) => [todo.id, todo]))
  const cards: CenterCard[] = []
  for (const message of messages) {
    const todo = byId.get(message.todoId)
    if (!todo) continue
    const step = message.stepId ? (todo.steps.find((s) => s.id === message.stepId) ?? null) : null
    cards.push({ kind: 'reminder', id: message.id, key: `todo:${todo.id}`, message, todo, step, time: instant(message.firedAt) })
  }
  const replies = [...unreadReplies].sort((a, b) => rank(instant(b.updatedAt)) - rank(instant(a.updatedAt)))
  for (const item of replies) {
    const reply = latestReply(item)
    const time = Number.isFinite(instant(reply.at)) ? instant(reply.at) : instant(item.updatedAt)
    const card: FeedbackCenterCard = {
      kind: 'feedback',
      id: `feedback:${item.feedbackId}`,
      key: `feedback:${item.feedbackId}`,
      item,
      text: reply.text || SCREENSHOT_REPLY_TEXT,
      replyAt: reply.at,
      time,
    }
    const at = cards.findIndex((other) => rank(other.time) < rank(time))
    if (at < 0) cards.push(card)
    else cards.splice(at, 0, card)
  }
  return cards
}

const TIME_FORMAT = new Intl.DateTimeFormat('zh-CN', {
  month: 'numeric',
  day: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
})

/** month/day hour:minute on the 24-hour clock; empty for an unreadable time. */
export function centerTime(value: unknown): string {
  if (typeof value !== 'string' || value === '') return ''
  const date = toDate(value)
  return isValidDate(date) ? TIME_FORMAT.format(date) : ''
}

/** The to-do's title, and the sub-task's after " · " when it has another one. */
export function reminderCardTitle(todo: Pick<TodoRecord, 'title'>, step: Pick<TodoStep, 'title'> | null): string {
  if (!step || step.title === todo.title) return todo.title
  return `${todo.title} · ${step.title}`
}

/** The schedule of the record shown: its date label, or the repeat rule and "待安排" without a date. */
export function reminderCardSchedule(record: Pick<TodoRecord, 'dueDate' | 'dueEndDate' | 'repeatRule'>, today: string): string[] {
  if (record.dueDate) return [scheduleLabel(record.dueDate, record.dueEndDate, today)]
  const rule = record.repeatRule ? repeatRuleLabel(record.repeatRule) : ''
  return rule ? [rule, '待安排'] : ['待安排']
}

export interface ReminderCardTexts {
  title: string
  schedule: string[]
  scheduledAt: string
  kind: string
  snoozed: string
  steps: string
}

export function reminderCardTexts(card: ReminderCenterCard, today: string): ReminderCardTexts {
  const { todo, step, message } = card
  // A sub-task's card shows the sub-task's own fields over its to-do's.
  const record = step ? ({ ...todo, ...step } as TodoRecord) : todo
  const done = todo.steps.filter((s) => s.isDone).length
  const snoozedAt = message.status === 'snoozed' ? centerTime(message.snoozedUntil) : ''
  return {
    title: reminderCardTitle(todo, step),
    schedule: reminderCardSchedule(record, today),
    scheduledAt: centerTime(message.scheduledAt),
    kind: reminderKindLabel(message.kind),
    snoozed: snoozedAt ? `已安排 ${snoozedAt} 再提醒` : '',
    steps: todo.steps.length > 0 ? `子任务 ${done}/${todo.steps.length}` : '',
  }
}

/** The summary under the centre's title. */
export function reminderCenterSummary(pendingReminders: number, unreadReplies: number): string {
  return `${pendingReminders} 条待办提醒 · ${unreadReplies} 条反馈有新回复`
}
