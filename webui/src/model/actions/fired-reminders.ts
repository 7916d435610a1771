// The inbox of fired reminders: recording a message when a reminder fires, dismissing and
// snoozing messages, and acknowledging a to-do's reminder. The messages in force are the stored ones
// merged with those the records imply (a fired `remindAt`, a fired advanced reminder).
import { toDate, toLocalTimestamp } from '../days'
import { newRecordId } from '../record-id'
import type { AdvancedReminder, TodoRecord, TodoStep } from '../records'
import {
  mergeReminderMessages,
  reminderMessageId,
  reminderMessagesFromRecords,
  SNOOZE_LABEL,
  type ReminderMessage,
} from '../reminders'
import {
  changedWith,
  findTodo,
  nowText,
  storedReminderMessages,
  touchRecord,
  unchanged,
  type ActionContext,
  type ActionResult,
} from './context'
import { resolveRepeatTodo } from './occurrences'

function instant(value: unknown): number {
  if (value === null || value === undefined || value === '') return NaN
  return toDate(value).getTime()
}

export function sameInstant(a: unknown, b: unknown): boolean {
  const x = instant(a)
  return Number.isFinite(x) && x === instant(b)
}

/** The stored messages merged with those implied by the records. */
export function mergedReminderMessages(ctx: ActionContext): ReminderMessage[] {
  if (ctx.messageBatch) return [...ctx.messageBatch.messages]
  const plain = ctx.plainSnapshot ?? ctx.snapshot
  const stored = storedReminderMessages({ ...ctx, snapshot: plain })
  return mergeReminderMessages(stored, reminderMessagesFromRecords(plain.todos, plain.advancedReminders))
}

function storeMessages(ctx: ActionContext, messages: ReminderMessage[]): void {
  ctx.snapshot.settings.reminderMessages = messages
  if (ctx.messageBatch) ctx.messageBatch.messages = messages
}

/** Open messages of existing open to-dos (and open steps), newest fired first. */
export function pendingReminderMessages(ctx: ActionContext): ReminderMessage[] {
  const merged = mergedReminderMessages(ctx)
  if (merged.length === 0) return merged
  const todos = new Map(ctx.snapshot.todos.map((todo) => [todo.id, todo]))
  return merged
    .filter((message) => {
      if (message.status === 'dismissed') return false
      const todo = todos.get(message.todoId)
      if (!todo || todo.deletedAt || todo.isDone) return false
      if (!message.stepId) return true
      const step = todo.steps.find((s) => s.id === message.stepId)
      return step !== undefined && !step.isDone
    })
    .sort((a, b) => (instant(b.firedAt) || 0) - (instant(a.firedAt) || 0))
}

export interface MessageFields {
  todoId: string
  scheduledAt: string
  kind?: string
  sourceReminderId?: string | null
  stepId?: string | null
  firedAt?: string
}

/** Stores a pending message for a fired reminder; an existing message with the same id is kept. */
export function recordReminderMessage(ctx: ActionContext, fields: MessageFields): ActionResult<ReminderMessage> {
  const id = reminderMessageId(fields.todoId, fields.scheduledAt, fields.sourceReminderId, fields.stepId)
  const messages = mergedReminderMessages(ctx)
  const existing = messages.find((message) => message.id === id)
  if (existing) return unchanged(existing)
  const message: ReminderMessage = {
    id,
    todoId: fields.todoId,
    scheduledAt: fields.scheduledAt,
    firedAt: fields.firedAt ?? nowText(ctx),
    kind: fields.kind ?? 'base',
    ...(fields.sourceReminderId ? { sourceReminderId: fields.sourceReminderId } : {}),
    ...(fields.stepId ? { stepId: fields.stepId } : {}),
    status: 'pending',
  }
  // A read-only store still answers the message it would record, and records nothing.
  if (!ctx.mutationsAllowed) return unchanged(message)
  storeMessages(ctx, [...messages, message])
  return changedWith(message, true)
}

/** The ids of every message, whatever its status: a reminder with a message is not delivered again. */
export function reminderMessageIds(ctx: ActionContext): Set<string> {
  return new Set(mergedReminderMessages(ctx).map((message) => message.id))
}

/**
 * Marks the plain reminder of a to-do, or of one of its steps, delivered: its fired flag is set and,
 * with `reopen`, a to-do's earlier acknowledgement is cleared so that its message counts as
 * pending. Only this record changes: the fired flag belongs to one occurrence, never to its series.
 */
export function markReminderFired(
  ctx: ActionContext,
  todoId: string,
  stepId: string | null = null,
  reopen = true,
): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const todo = findTodo(ctx, todoId)
  if (!todo) return unchanged(false)
  if (stepId) {
    const step = todo.steps.find((s) => s.id === stepId)
    if (!step || step.reminderFired === true) return unchanged(false)
    step.reminderFired = true
  } else {
    if (todo.reminderFired === true && (!reopen || todo.reminderAcknowledgedAt === null)) return unchanged(false)
    todo.reminderFired = true
    if (reopen) todo.reminderAcknowledgedAt = null
  }
  touchRecord(ctx, todo)
  return changedWith(true, false)
}

/** Marks one message dismissed on the merged list and releases the reminder it came from. */
function dismissInList(
  ctx: ActionContext,
  messages: ReminderMessage[],
  index: number,
  todos?: ReadonlyMap<string, TodoRecord>,
  reminders?: ReadonlyMap<string, readonly AdvancedReminder[]>,
): void {
  const message = messages[index]!
  messages[index] = { ...message, status: 'dismissed' }
  const todo = todos ? todos.get(message.todoId) : findTodo(ctx, message.todoId)
  if (message.kind === 'base' && todo?.remindAt && sameInstant(todo.remindAt, message.scheduledAt)) {
    todo.reminderAcknowledgedAt = todo.remindAt
  }
  if (!message.sourceReminderId) return
  const stamp = nowText(ctx)
  const release = (reminder: AdvancedReminder): void => {
    if (
      (reminder.id === message.sourceReminderId || reminder.sourcePlanId === message.sourceReminderId) &&
      reminder.status === 'fired' &&
      sameInstant(reminder.remindAt, message.scheduledAt)
    ) {
      reminder.status = 'dismissed'
      reminder.dismissedAt = stamp
      reminder.updatedAt = stamp
    }
  }
  if (reminders) reminders.get(message.sourceReminderId)?.forEach(release)
  else ctx.snapshot.advancedReminders.forEach(release)
  const step = message.stepId && todo ? todo.steps.find((s) => s.id === message.stepId) : undefined
  step?.advancedReminders?.forEach(release)
}

export function dismissReminderMessage(ctx: ActionContext, id: string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const messages = mergedReminderMessages(ctx)
  const index = messages.findIndex((message) => message.id === id)
  if (index < 0) return unchanged(undefined)
  dismissInList(ctx, messages, index)
  storeMessages(ctx, messages)
  return changedWith(undefined, true)
}

/**
 * Whether the to-do may have a message at all: one stored for it, or one its records imply (a fired
 * reminder of the to-do, of a step or of an advanced reminder). Most to-dos never reminded, and
 * completing one should not merge the messages of every record.
 */
function mayHaveMessages(ctx: ActionContext, todoId: string): boolean {
  const plain = ctx.plainSnapshot ?? ctx.snapshot
  if (storedReminderMessages({ ...ctx, snapshot: plain }).some((message) => message?.todoId === todoId)) return true
  if (plain.advancedReminders.some((reminder) => reminder?.todoId === todoId && reminder.status === 'fired')) return true
  const todo = findTodo(ctx, todoId)
  if (todo === undefined) return false
  return todo.reminderFired === true || (Array.isArray(todo.steps) && todo.steps.some((step) => step?.reminderFired === true))
}

/** Dismisses the open messages of a to-do, or only those of the given steps. */
export function dismissTodoMessages(ctx: ActionContext, todoId: string, stepIds?: ReadonlySet<string>): ActionResult {
  if (!ctx.mutationsAllowed || !mayHaveMessages(ctx, todoId)) return unchanged(undefined)
  const messages = mergedReminderMessages(ctx)
  let changed = false
  messages.forEach((message, index) => {
    if (message.todoId !== todoId || message.status === 'dismissed') return
    if (stepIds && (!message.stepId || !stepIds.has(message.stepId))) return
    dismissInList(ctx, messages, index)
    changed = true
  })
  if (!changed) return unchanged(undefined)
  storeMessages(ctx, messages)
  return changedWith(undefined, true)
}

/** The reminders by their id and by the plan they came from, for releasing many messages at once. */
function remindersBySource(reminders: readonly AdvancedReminder[]): Map<string, AdvancedReminder[]> {
  const index = new Map<string, AdvancedReminder[]>()
  const add = (key: string | null | undefined, reminder: AdvancedReminder): void => {
    if (!key) return
    const list = index.get(key)
    if (!list) index.set(key, [reminder])
    else if (list[list.length - 1] !== reminder) list.push(reminder)
  }
  for (const reminder of reminders) {
    add(reminder.id, reminder)
    if (reminder.sourcePlanId !== reminder.id) add(reminder.sourcePlanId, reminder)
  }
  return index
}

/**
 * Dismisses the open messages of every listed to-do with one merge of the message list, as calling
 * `dismissTodoMessages` for each in turn would, stored order included: messages a dismissal takes
 * out of the records move behind those still implied, the latest dismissed first.
 */
export function dismissMessagesOfTodos(ctx: ActionContext, todoIds: readonly string[]): ActionResult {
  if (!ctx.mutationsAllowed || todoIds.length === 0) return unchanged(undefined)
  const { todos, advancedReminders } = ctx.snapshot
  const derived = reminderMessagesFromRecords(todos, advancedReminders)
  const messages = mergeReminderMessages(storedReminderMessages(ctx), derived)
  // A derived message carries its id already (the one `reminderMessageId` gives).
  const derivedIds = new Set(derived.map((m) => m.id))
  const rank = new Map<string, number>()
  todoIds.forEach((id, index) => {
    if (!rank.has(id)) rank.set(id, index)
  })
  const byId = new Map<string, TodoRecord>()
  for (const todo of todos) if (!byId.has(todo.id)) byId.set(todo.id, todo)
  const open: number[] = []
  messages.forEach((message, index) => {
    if (message.status !== 'dismissed' && rank.has(message.todoId)) open.push(index)
  })
  if (open.length === 0) return unchanged(undefined)
  // Dismiss in the order the to-dos were given, each to-do's messages in list order.
  open.sort((a, b) => rank.get(messages[a]!.todoId)! - rank.get(messages[b]!.todoId)! || a - b)
  const bySource = remindersBySource(advancedReminders)
  for (const index of open) dismissInList(ctx, messages, index, byId, bySource)
  const last = rank.get(messages[open[open.length - 1]!]!.todoId)!
  // Only messages of the listed to-dos are asked about below, so only their records are read again.
  const listedTodos = todos.filter((todo) => rank.has(todo.id))
  const listedReminders = advancedReminders.filter((reminder) => rank.has(reminder.todoId))
  const stillDerived = new Set(reminderMessagesFromRecords(listedTodos, listedReminders).map((m) => m.id))
  const head = derivedIds.size
  const dismissed = new Set(open)
  const released = new Map<number, ReminderMessage[]>()
  const kept: ReminderMessage[] = []
  for (let index = 0; index < head; index += 1) {
    const message = messages[index]!
    const at = dismissed.has(index) ? rank.get(message.todoId)! : -1
    if (at >= 0 && at < last && !stillDerived.has(message.id)) {
      const group = released.get(at)
      if (group) group.push(message)
      else released.set(at, [message])
    } else kept.push(message)
  }
  const order = [...released.keys()].sort((a, b) => b - a)
  storeMessages(ctx, [...kept, ...order.flatMap((at) => released.get(at)!), ...messages.slice(head)])
  return changedWith(undefined, true)
}

function snoozeReminder(id: string, todoId: string, until: string, stamp: string): AdvancedReminder {
  return {
    id,
    sourcePlanId: null,
    repeatUntilDone: false,
    todoId,
    remindAt: until,
    kind: 'custom',
    label: SNOOZE_LABEL,
    offsetMinutes: null,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: stamp,
    updatedAt: stamp,
  }
}

function futureTime(ctx: ActionContext, until: unknown): string | null {
  const at = instant(until instanceof Date ? until.getTime() : until)
  return Number.isFinite(at) && at > ctx.now.getTime() ? toLocalTimestamp(at) : null
}

/** Snoozes a message: it waits as "snoozed" and a snooze reminder brings it back at the time. */
export function snoozeReminderMessage(ctx: ActionContext, id: string, until: Date | string | number): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const time = futureTime(ctx, until)
  if (time === null) return unchanged(undefined)
  const messages = mergedReminderMessages(ctx)
  const index = messages.findIndex((message) => message.id === id)
  const message = messages[index]
  if (!message || message.status === 'dismissed') return unchanged(undefined)
  messages[index] = { ...message, status: 'snoozed', snoozedUntil: time }
  const reminder = snoozeReminder(`snooze:${message.id}`, message.todoId, time, nowText(ctx))
  const todo = findTodo(ctx, message.todoId)
  const step: TodoStep | undefined = message.stepId ? todo?.steps.find((s) => s.id === message.stepId) : undefined
  if (step) {
    const list = (step.advancedReminders ?? []).filter((r) => r.id !== reminder.id)
    step.advancedReminders = [...list, reminder]
  } else {
    const list = ctx.snapshot.advancedReminders
    const at = list.findIndex((r) => r.id === reminder.id)
    if (at >= 0) list.splice(at, 1)
    list.push(reminder)
  }
  storeMessages(ctx, messages)
  return changedWith(undefined, true)
}

/** Acknowledges the to-do's fired reminder and every fired advanced reminder of it. */
export function acknowledgeTodoReminder(ctx: ActionContext, todoOrId: TodoRecord | string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const todo = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id).value
  if (!todo) return unchanged(undefined)
  dismissTodoMessages(ctx, todo.id)
  if (todo.reminderFired && todo.remindAt) todo.reminderAcknowledgedAt = todo.remindAt
  const stamp = nowText(ctx)
  for (const reminder of ctx.snapshot.advancedReminders) {
    if (reminder.todoId !== todo.id || reminder.status !== 'fired') continue
    reminder.status = 'dismissed'
    reminder.dismissedAt = stamp
    reminder.updatedAt = stamp
  }
  return changedWith(undefined, true)
}

export const dismissTodoReminder = acknowledgeTodoReminder

/** Snoozes the newest pending message of the to-do, or sets a fresh snooze reminder. */
export function snoozeTodoReminderUntil(
  ctx: ActionContext,
  todoOrId: TodoRecord | string,
  until: Date | string | number,
): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const at = instant(until instanceof Date ? until.getTime() : until)
  if (!Number.isFinite(at)) return unchanged(undefined)
  const todo = resolveRepeatTodo(ctx, typeof todoOrId === 'string' ? todoOrId : todoOrId.id).value
  if (!todo) return unchanged(undefined)
  const newest = pendingReminderMessages(ctx).find((message) => message.todoId === todo.id)
  if (newest) return snoozeReminderMessage(ctx, newest.id, at)
  acknowledgeTodoReminder(ctx, todo)
  const list = ctx.snapshot.advancedReminders
  for (let i = list.length - 1; i >= 0; i -= 1) {
    const r = list[i]!
    if (r.todoId === todo.id && r.status === 'scheduled' && r.kind === 'custom' && r.label === SNOOZE_LABEL) list.splice(i, 1)
  }
  list.push(snoozeReminder(newRecordId(), todo.id, toLocalTimestamp(at), nowText(ctx)))
  return changedWith(undefined, true)
}

export function snoozeTodoReminder(ctx: ActionContext, todoOrId: TodoRecord | string, minutes = 10): ActionResult {
  return snoozeTodoReminderUntil(ctx, todoOrId, ctx.now.getTime() + minutes * 60_000)
}
