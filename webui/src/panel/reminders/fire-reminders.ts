// Firing the reminders one check found due: each is marked in the store and, unless a message for
// the same firing exists already, recorded as a reminder message. The caller saves at once and
// delivers what fired. A message id names the to-do, the part that reminded and the reminder time,
// so a reminder seen again (after a reload, by a second window) is marked but never delivered twice.

import { toLocalTimestamp } from '../../model/days'
import type { AdvancedReminder } from '../../model/records'
import { isSnoozeReminder, reminderMessageId, type DueReminder, type ReminderRecord } from '../../model/reminders'
import type { FiredReminder } from './notification'

/** The `app` store's actions firing uses (the store itself in the page). */
export interface FiringStore {
  snapshot: { advancedReminders: readonly AdvancedReminder[] }
  /** The ids of every reminder message, whatever its status. */
  reminderMessageIds(): Set<string>
  recordReminderMessage(
    todoId: string,
    scheduledAt: string,
    kind?: string,
    sourceReminderId?: string | null,
    stepId?: string | null,
    firedAt?: string,
  ): { id: string }
  markReminderFired(todoId: string, stepId?: string | null, reopen?: boolean): unknown
  fireAdvancedReminder(id: string, time?: Date | string | number, scheduledAt?: string | null): unknown
  fireStepAdvancedReminder(todoId: string, stepId: string, id: string, time?: Date | string | number): unknown
  fireTimelineEntryReminder(noteId: string, entryId: string): unknown
  fireTimelineAdvancedReminder(noteId: string, entryId: string, reminderId: string, time?: Date | string | number): unknown
  armTodoFollowUp(todoId: string, from: Date | string | number): unknown
  armStepFollowUp(todoId: string, stepId: string, from?: Date | string | number): unknown
  /** Runs the firings with the reminder messages merged once. */
  batchReminderMessages<T>(run: () => T): T
}

/** The advanced reminder a due item names, and whether it sits in the step's own list. */
interface Found {
  reminder: ReminderRecord | null
  onStep: boolean
}

function findAdvanced(store: FiringStore, due: DueReminder): Found {
  if (!due.reminderId) return { reminder: null, onStep: false }
  const own = Array.isArray(due.step?.advancedReminders) ? due.step.advancedReminders : []
  const onStep = own.find((reminder) => reminder?.id === due.reminderId)
  if (onStep) return { reminder: onStep, onStep: true }
  return { reminder: store.snapshot.advancedReminders.find((reminder) => reminder.id === due.reminderId) ?? null, onStep: false }
}

function messageKind(due: DueReminder, reminder: ReminderRecord | null): string {
  if (reminder) return isSnoozeReminder(reminder) ? 'snooze' : (reminder.kind ?? 'custom')
  return due.step ? 'step' : 'base'
}

/** Fires the advanced reminder a due item names (which arms its next time); false when it is not scheduled. */
function fireAdvanced(store: FiringStore, due: DueReminder, todoId: string, found: Found, now: number): boolean {
  const { reminder, onStep } = found
  if (!reminder || reminder.status !== 'scheduled' || typeof reminder.id !== 'string') return false
  const stepId = typeof due.step?.id === 'string' ? due.step.id : null
  if (onStep && stepId) store.fireStepAdvancedReminder(todoId, stepId, reminder.id, now)
  else store.fireAdvancedReminder(reminder.id, now, due.remindAt)
  return true
}

/** Fires the due reminders in their order; answers those that are new and must be delivered. */
export function fireReminders(store: FiringStore, due: readonly DueReminder[], now: number): FiredReminder[] {
  return store.batchReminderMessages(() => fireEach(store, due, now))
}

function fireEach(store: FiringStore, due: readonly DueReminder[], now: number): FiredReminder[] {
  const fired: FiredReminder[] = []
  const firedAt = toLocalTimestamp(now)
  const messageIds = store.reminderMessageIds()
  for (const item of due) {
    const { timeline } = item
    if (timeline) {
      if (item.reminderId) store.fireTimelineAdvancedReminder(timeline.categoryId, timeline.entryId, item.reminderId, now)
      else store.fireTimelineEntryReminder(timeline.categoryId, timeline.entryId)
      fired.push({ due: item, messageId: null })
      continue
    }
    const todoId = item.todo?.id
    if (typeof todoId !== 'string') continue
    const stepId = typeof item.step?.id === 'string' ? item.step.id : null
    const found = findAdvanced(store, item)
    const reminder = found.reminder
    const planId = reminder?.sourcePlanId || reminder?.id || item.reminderId || null
    const planMessage = reminderMessageId(todoId, item.remindAt, planId, stepId)
    const ownMessage = reminderMessageId(todoId, item.remindAt, item.reminderId, stepId)
    if (messageIds.has(planMessage) || messageIds.has(ownMessage)) {
      // Delivered before: only the mark is missing. An acknowledged reminder stays acknowledged.
      if (!fireAdvanced(store, item, todoId, found, now) && !item.reminderId) store.markReminderFired(todoId, stepId, false)
      continue
    }
    const message = store.recordReminderMessage(todoId, item.remindAt, messageKind(item, reminder), planId, stepId, firedAt)
    messageIds.add(message.id)
    if (!fireAdvanced(store, item, todoId, found, now) && !item.reminderId) {
      store.markReminderFired(todoId, stepId)
      if (stepId) store.armStepFollowUp(todoId, stepId, now)
      else store.armTodoFollowUp(todoId, now)
    }
    fired.push({ due: item, messageId: message.id })
  }
  return fired
}
