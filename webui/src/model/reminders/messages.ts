// Messages of the reminder centre: their ids and labels, the pending messages implied by delivered
// reminders, and the merge that keeps one message per reminder with its furthest-along status.

import { isSnoozeReminder } from './plans'
import { isRecord, parseTime } from './time'
import type { ReminderMessage, ReminderRecord, ReminderTodo } from './types'

const KIND_LABELS: Record<string, string> = {
  base: '到点提醒',
  advance: '提前提醒',
  follow_up: '循环提醒',
  snooze: '稍后处理',
  custom: '指定时间提醒',
  step: '子任务提醒',
}

/** Label of a message kind; the empty text for an unknown kind. */
export function reminderKindLabel(kind: unknown): string {
  return typeof kind === 'string' && Object.hasOwn(KIND_LABELS, kind) ? KIND_LABELS[kind]! : ''
}

/** The title alone when the label adds nothing, else "title · label". */
export function reminderTitle(title: unknown, label: unknown): string {
  const cleanTitle = typeof title === 'string' ? title.trim() : ''
  const cleanLabel = typeof label === 'string' ? label.trim() : ''
  return cleanLabel === '' || cleanLabel === cleanTitle ? cleanTitle : `${cleanTitle} · ${cleanLabel}`
}

/** "todo|source|ms": the source is "step:<step>[:<reminder>]", the reminder id, or "base". */
export function reminderMessageId(
  todoId: unknown,
  time: unknown,
  sourceReminderId?: string | null,
  stepId?: string | null,
): string {
  let source: string
  if (stepId) source = `step:${stepId}${sourceReminderId ? `:${sourceReminderId}` : ''}`
  else source = sourceReminderId || 'base'
  const ms = parseTime(time)
  return `${typeof todoId === 'string' ? todoId : ''}|${source}|${ms === null ? '' : ms}`
}

function pending(fields: Omit<ReminderMessage, 'id' | 'status'>): ReminderMessage {
  return {
    id: reminderMessageId(fields.todoId, fields.scheduledAt, fields.sourceReminderId, fields.stepId),
    ...fields,
    status: 'pending',
  }
}

/** The pending messages that delivered reminders of the records imply. */
export function reminderMessagesFromRecords(
  todos: readonly ReminderTodo[] | null | undefined,
  reminders: readonly ReminderRecord[] | null | undefined,
): ReminderMessage[] {
  // One walk: the to-dos' own messages come first, then those of their steps.
  const messages: ReminderMessage[] = []
  const stepMessages: ReminderMessage[] = []
  for (const todo of Array.isArray(todos) ? todos : []) {
    if (!isRecord(todo) || typeof todo.id !== 'string') continue
    if (todo.reminderFired === true && todo.remindAt && todo.reminderAcknowledgedAt !== todo.remindAt) {
      messages.push(pending({ todoId: todo.id, scheduledAt: todo.remindAt, firedAt: todo.remindAt, kind: 'base' }))
    }
    if (!Array.isArray(todo.steps)) continue
    for (const step of todo.steps) {
      if (!isRecord(step) || step.reminderFired !== true || !step.remindAt || typeof step.id !== 'string') continue
      stepMessages.push(
        pending({ todoId: todo.id, stepId: step.id, scheduledAt: step.remindAt, firedAt: step.remindAt, kind: 'step' }),
      )
    }
  }
  messages.push(...stepMessages)
  for (const reminder of Array.isArray(reminders) ? reminders : []) {
    if (!isRecord(reminder) || reminder.status !== 'fired' || typeof reminder.todoId !== 'string') continue
    const remindAt = typeof reminder.remindAt === 'string' ? reminder.remindAt : ''
    messages.push(
      pending({
        todoId: reminder.todoId,
        sourceReminderId: reminder.sourcePlanId || reminder.id || '',
        scheduledAt: remindAt,
        firedAt: reminder.firedAt || remindAt,
        kind: isSnoozeReminder(reminder) ? 'snooze' : (reminder.kind ?? 'custom'),
      }),
    )
  }
  return messages
}

const STATUS_RANK: Record<string, number> = { pending: 0, snoozed: 1, dismissed: 2 }

function statusRank(status: unknown): number {
  return typeof status === 'string' && Object.hasOwn(STATUS_RANK, status) ? STATUS_RANK[status]! : 0
}

function replaces(later: ReminderMessage, earlier: ReminderMessage): boolean {
  const laterRank = statusRank(later.status)
  const earlierRank = statusRank(earlier.status)
  if (laterRank !== earlierRank) return laterRank > earlierRank
  if (later.status !== 'snoozed') return true
  return (parseTime(later.snoozedUntil) ?? -Infinity) >= (parseTime(earlier.snoozedUntil) ?? -Infinity)
}

/** One message per reminder: derived ones first, then stored ones, the furthest-along status wins. */
export function mergeReminderMessages(
  stored: readonly ReminderMessage[] | null | undefined,
  derived: readonly ReminderMessage[] | null | undefined,
): ReminderMessage[] {
  const byKey = new Map<string, ReminderMessage>()
  for (const message of [...(Array.isArray(derived) ? derived : []), ...(Array.isArray(stored) ? stored : [])]) {
    if (!isRecord(message)) continue
    const key = reminderMessageId(message.todoId, message.scheduledAt, message.sourceReminderId, message.stepId)
    const earlier = byKey.get(key)
    if (!earlier || replaces(message, earlier)) byKey.set(key, { ...message, id: key })
  }
  return [...byKey.values()]
}
