// Structural input types of the repeat rules: the fields of to-dos, steps and reminders they read.
// Every field is optional so that full records, drafts and damaged stored data are accepted alike.
import type { AdvancedReminder, TodoRecord } from '../records'

/** An advanced reminder as far as the repeat rules copy or time it. */
export type RepeatReminder = Partial<AdvancedReminder> & { calendarRule?: unknown }

/**
 * A step as far as the repeat rules copy it; unknown keys travel along. (Spelt out rather than
 * derived from the record: an index signature makes `Omit` drop every known key.)
 */
export interface RepeatStep {
  id?: string
  title?: string
  isDone?: boolean
  progressPercent?: number
  completedAt?: string | null
  sortOrder?: number
  reminderFired?: boolean
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  remindAt?: string | null
  repeatRule?: string | null
  repeatSeriesId?: string | null
  repeatParentId?: string | null
  repeatOccurrenceDate?: string | null
  repeatSourceStepId?: string | null
  parentStepId?: string | null
  advancedReminders?: RepeatReminder[] | null
  [extra: string]: unknown
}

/** A to-do as far as the repeat rules read it. */
export type RepeatTodo = Partial<Omit<TodoRecord, 'steps' | 'id'>> & {
  id: string
  steps?: RepeatStep[] | null
  /** Only on projected occurrences: the row their content came from. */
  repeatProjectionSourceId?: string
}

/** A projected (not stored) occurrence of a series. */
export type ProjectedOccurrence<T extends RepeatTodo> = T & { repeatProjectionSourceId: string }
