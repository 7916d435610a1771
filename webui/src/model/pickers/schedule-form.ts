// The schedule popover's form: where it starts from a to-do's schedule, when its times are valid,
// what "确定安排" and the day shortcuts apply, and when they may.

import { addDaysToKey, dayKey, daysBetweenKeys, isDayKey } from '../days'
import { scheduleClock } from '../schedule'
import { dayInBounds, hasBounds, type DayBounds } from './date-grid'
import type { ScheduleChoice } from './types'

export type TimeForm = 'point' | 'range'

export interface ScheduleDraft {
  startDay: string
  /** "" without an end day. */
  endDay: string
  timesOn: boolean
  timeForm: TimeForm
  startTime: string
  endTime: string
}

export const INVALID_TIME_TEXT = '请输入有效时间，例如 09:00（00:00–23:59）'
export const TIME_ORDER_TEXT = '结束时间必须晚于开始时间，请检查日期和时分'

const CLOCK = /^([01]\d|2[0-3]):[0-5]\d$/

export function isValidClock(text: string): boolean {
  return CLOCK.test(text)
}

export function scheduleDraft(
  dueDate: string | null | undefined,
  dueEndDate: string | null | undefined,
  scheduleHasTime: boolean,
  today: string,
): ScheduleDraft {
  const start = dayKey(dueDate)
  const end = dayKey(dueEndDate)
  return {
    startDay: start || today,
    endDay: end,
    timesOn: scheduleHasTime,
    timeForm: scheduleHasTime && end !== '' ? 'range' : 'point',
    // An untimed schedule holds midnight, which is no time the user chose.
    startTime: (scheduleHasTime && scheduleClock(dueDate)) || '09:00',
    endTime: (scheduleHasTime && scheduleClock(dueEndDate)) || '10:00',
  }
}

/** The end day a timed range uses: the chosen end day when ranges are allowed, else the start day. */
function timedEndDay(draft: ScheduleDraft, allowRange: boolean): string {
  return allowRange && isDayKey(draft.endDay) && draft.endDay >= draft.startDay ? draft.endDay : draft.startDay
}

/** The first problem of the form's times, or "". */
export function scheduleTimeProblem(draft: ScheduleDraft, allowRange: boolean): string {
  if (!draft.timesOn) return ''
  const range = draft.timeForm === 'range'
  if (!isValidClock(draft.startTime) || (range && !isValidClock(draft.endTime))) return INVALID_TIME_TEXT
  if (range && `${timedEndDay(draft, allowRange)}T${draft.endTime}` <= `${draft.startDay}T${draft.startTime}`) {
    return TIME_ORDER_TEXT
  }
  return ''
}

/** The schedule "确定安排" applies. `wasTimed`: the schedule had a time before the popover opened. */
export function scheduleChoice(draft: ScheduleDraft, allowRange: boolean, wasTimed: boolean): ScheduleChoice {
  let choice: ScheduleChoice
  if (draft.timesOn) {
    choice = {
      dueDate: `${draft.startDay}T${draft.startTime}:00`,
      dueEndDate: draft.timeForm === 'range' ? `${timedEndDay(draft, allowRange)}T${draft.endTime}:00` : null,
    }
  } else {
    const end = allowRange && isDayKey(draft.endDay) && draft.endDay > draft.startDay ? draft.endDay : ''
    choice = { dueDate: `${draft.startDay}T00:00:00`, dueEndDate: end ? `${end}T00:00:00` : null }
  }
  if (draft.timesOn || wasTimed) choice.scheduleHasTime = draft.timesOn
  return choice
}

/** The days the applied schedule spans. */
function spannedDays(draft: ScheduleDraft, allowRange: boolean): { first: string; last: string } {
  if (draft.timesOn && draft.timeForm === 'range') return { first: draft.startDay, last: timedEndDay(draft, allowRange) }
  const end = allowRange && isDayKey(draft.endDay) && draft.endDay > draft.startDay ? draft.endDay : draft.startDay
  return { first: draft.startDay, last: end }
}

export function scheduleInBounds(draft: ScheduleDraft, allowRange: boolean, bounds: DayBounds): boolean {
  const { first, last } = spannedDays(draft, allowRange)
  return dayInBounds(first, bounds) && dayInBounds(last, bounds)
}

/** The form moved to start on `day`, keeping its length and times. */
export function moveDraftToDay(draft: ScheduleDraft, day: string): ScheduleDraft {
  const span = isDayKey(draft.endDay) ? Math.max(0, Math.round(daysBetweenKeys(draft.startDay, draft.endDay))) : 0
  return { ...draft, startDay: day, endDay: isDayKey(draft.endDay) ? addDaysToKey(day, span) : '' }
}

export type DayShortcut = '今天' | '明天' | '后天'
export const DAY_SHORTCUTS: readonly DayShortcut[] = ['今天', '明天', '后天']

export function shortcutDay(shortcut: DayShortcut, today: string): string {
  return addDaysToKey(today, DAY_SHORTCUTS.indexOf(shortcut))
}

/** Whether a day shortcut may be used: valid times, and the moved schedule inside the bounds. */
export function shortcutAllowed(draft: ScheduleDraft, day: string, allowRange: boolean, bounds: DayBounds): boolean {
  return scheduleTimeProblem(draft, allowRange) === '' && scheduleInBounds(moveDraftToDay(draft, day), allowRange, bounds)
}

/** "待安排" is offered only where no date bounds apply. */
export function unscheduleAllowed(bounds: DayBounds): boolean {
  return !hasBounds(bounds)
}

export function unscheduledChoice(wasTimed: boolean): ScheduleChoice {
  return wasTimed ? { dueDate: null, dueEndDate: null, scheduleHasTime: false } : { dueDate: null, dueEndDate: null }
}
