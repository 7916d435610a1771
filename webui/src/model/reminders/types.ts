// Structural input types of the reminder rules: only the fields the rules read, all optional, so
// that full records, partial drafts and damaged stored data are accepted alike. Framework-free.

import type { AdvancedReminder, TodoRecord } from '../records'

/** An extra reminder of a to-do, a step or a timeline entry, as far as the rules read it. */
export type ReminderRecord = Partial<AdvancedReminder> & { calendarRule?: unknown }

/** A to-do, a step or any other record that owns reminder times and may repeat. */
export interface ReminderOwner {
  remindAt?: string | null
  dueDate?: string | null
  dueEndDate?: string | null
  repeatRule?: string | null
  repeatOccurrenceDate?: string | null
}

/** A step, as far as the rules read it (steps keep extra keys, so they are listed here). */
export interface ReminderStep extends ReminderOwner {
  id?: string
  isDone?: boolean
  reminderFired?: boolean
  advancedReminders?: readonly ReminderRecord[] | null
  [extra: string]: unknown
}

export type ReminderTodo = Partial<Omit<TodoRecord, 'steps'>> & {
  steps?: readonly ReminderStep[] | null
}

/** A note category, as far as the timeline reminders read it. */
export interface ReminderNote {
  id?: string
  title?: string
  kind?: number
  content?: string
  isArchived?: boolean
  deletedAt?: string | null
}

/** Quiet hours from the settings: clocks HH:MM; start equal to end means no quiet time. */
export interface QuietHours {
  enabled?: boolean
  start?: string
  end?: string
}

/** A calendar rule of a cyclic reminder, as stored (validity is checked separately). */
export interface ReminderCalendarRule {
  times: string[]
  frequency: 'daily' | 'weekly' | 'monthly'
  weekdays?: number[]
  months?: number[]
  monthDay?: number | 'last'
}

export type ReminderMessageKind = 'base' | 'advance' | 'follow_up' | 'snooze' | 'custom' | 'step'
export type ReminderMessageStatus = 'pending' | 'snoozed' | 'dismissed'

/** A record of the reminder centre. */
export interface ReminderMessage {
  id: string
  todoId: string
  stepId?: string
  sourceReminderId?: string
  scheduledAt: string
  firedAt: string
  kind: ReminderMessageKind | string
  status: ReminderMessageStatus | string
  snoozedUntil?: string
}

/** Where a timeline reminder comes from. */
export interface TimelineReminderSource {
  categoryId: string
  entryId: string
  noteTitle: string
  text: string
}

/** A reminder that is due now. */
export interface DueReminder<T extends ReminderTodo = ReminderTodo> {
  todo: T | null
  step: ReminderStep | null
  reminderId: string | null
  label: string
  remindAt: string
  timeline: TimelineReminderSource | null
}
