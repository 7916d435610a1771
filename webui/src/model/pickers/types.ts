// Values the pickers report: a schedule, a reminder cycle and the follow-up reminder a timeline
// entry gets. The pickers only report them; the caller stores them.

import type { ReminderCalendarRule } from '../reminders'

/** A schedule as the schedule popover applies it; `scheduleHasTime` only when times are or were on. */
export interface ScheduleChoice {
  dueDate: string | null
  dueEndDate: string | null
  scheduleHasTime?: boolean
}

export type ReminderCycleMode = 'interval' | 'calendar'

/** The cycle sent with a reminder. */
export interface ReminderCycle {
  mode: ReminderCycleMode
  /** 1440 for daily, weekly and monthly rules; days × 1440 for every N days; minutes for an interval. */
  intervalMinutes: number
  /** Further reminders after the first (1..20), or null: until done. */
  count: number | null
  calendarRule?: ReminderCalendarRule
}

/** A tag as the tag selector shows it. */
export interface SelectableTag {
  id: string
  name: string
  color?: string
  sortOrder?: number
}
