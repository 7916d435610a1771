// Reminder rules of the task model: which reminder times are due, when the next one comes, quiet
// hours, cyclic follow-ups, the plans a new occurrence inherits, whether a series' next occurrence
// reminds before its own day, and the reminder centre's messages.
// Pure functions without framework imports; bad data gives null, false or empty results.

export type {
  DueReminder,
  QuietHours,
  ReminderCalendarRule,
  ReminderMessage,
  ReminderMessageKind,
  ReminderMessageStatus,
  ReminderNote,
  ReminderOwner,
  ReminderRecord,
  ReminderStep,
  ReminderTodo,
  TimelineReminderSource,
} from './types'
export { isValidReminderCalendarRule, nextReminderCalendarTime } from './calendar-rule'
export { cycleStep, firstFollowUpTime, nextCycleSlot, normalizeCycleInterval, type CycleSlot } from './cycle'
export {
  advancedReminderDueTime,
  isCurrentOccurrence,
  isReminderLive,
  occurrenceLastDay,
  reminderDay,
} from './due'
export {
  advancedReminderTime,
  buildFollowUpReminder,
  followUpSettings,
  FOLLOW_UP_LABEL,
  type FollowUpReminderFields,
  type FollowUpSettings,
} from './follow-up'
export { nextOccurrenceReminder, type StepReminderMap } from './occurrence-reminder'
export {
  mergeReminderMessages,
  reminderKindLabel,
  reminderMessageId,
  reminderMessagesFromRecords,
  reminderTitle,
} from './messages'
export { isSnoozeReminder, reminderPlansForTodo, SNOOZE_LABEL, type ReminderPlan } from './plans'
export { deferForQuietHours, deliveryTime } from './quiet-hours'
export { MAX_REMINDER_DELAY_MS, nextReminderDelay, reminderCheck, reminderDelayUntil, reminderQueue, type ReminderCheck } from './queue'
