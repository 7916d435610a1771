// The advanced reminder cycle: the form it starts from (the item's existing follow-up reminder or
// the defaults), its time slots, the cycle it sends, its validation, summary and next times.

import { isDayKey, pad2 } from '../days'
import {
  cycleStep,
  isValidReminderCalendarRule,
  nextReminderCalendarTime,
  type FollowUpSettings,
  type ReminderCalendarRule,
} from '../reminders'
import type { ReminderCycle } from './types'

export type CycleChoice = 'none' | 'daily' | 'weekly' | 'monthly' | 'interval'
export type IntervalKind = 'days' | 'minutes'

export interface CycleDraft {
  choice: CycleChoice
  intervalKind: IntervalKind
  /** Every so many days (2..365). */
  everyDays: number
  hours: number
  minutes: number
  /** 0 Sunday .. 6 Saturday. */
  weekdays: number[]
  allMonths: boolean
  months: number[]
  monthDay: number | 'last'
  times: string[]
  /** The slots stop following the reminder time once the user changed them. */
  timesEdited: boolean
  untilDone: boolean
  count: number
}

export const CYCLE_CHOICES: readonly { value: CycleChoice; label: string }[] = [
  { value: 'none', label: '不循环' },
  { value: 'daily', label: '每天' },
  { value: 'weekly', label: '每周' },
  { value: 'monthly', label: '每月' },
  { value: 'interval', label: '按间隔' },
]

export const MAX_TIME_SLOTS = 6
export const TIME_SLOT_LIMIT_TEXT = '最多可设置 6 个提醒时间'
const DAY_MINUTES = 1440
const DEFAULT_EVERY_DAYS = 3
const DEFAULT_MINUTES = 30
const DEFAULT_COUNT = 3
const FIRST_ADDED_HOUR = 18

/** The moment the cycle starts from: a day key and a clock. */
export interface CycleBase {
  day: string
  time: string
}

function dayOfMonth(day: string): number {
  return isDayKey(day) ? Number(day.slice(8, 10)) : 1
}

function weekdayOf(day: string): number {
  return isDayKey(day) ? new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))).getDay() : 1
}

function defaults(base: CycleBase, timeline: boolean): CycleDraft {
  return {
    choice: 'none',
    intervalKind: 'days',
    everyDays: DEFAULT_EVERY_DAYS,
    hours: 0,
    minutes: DEFAULT_MINUTES,
    weekdays: [weekdayOf(base.day)],
    allMonths: true,
    months: [],
    monthDay: dayOfMonth(base.day),
    times: [base.time],
    timesEdited: false,
    untilDone: !timeline,
    count: DEFAULT_COUNT,
  }
}

function calendarRuleOf(value: unknown): ReminderCalendarRule | null {
  return isValidReminderCalendarRule(value) ? value : null
}

/** The form for an item: its existing follow-up cycle when it has one, else the defaults. */
export function cycleDraftFrom(existing: FollowUpSettings | null | undefined, base: CycleBase, timeline: boolean): CycleDraft {
  const draft = defaults(base, timeline)
  if (!existing) return draft
  if (existing.count !== null && Number.isInteger(existing.count)) {
    draft.untilDone = false
    draft.count = Math.min(20, Math.max(1, existing.count))
  }
  const rule = calendarRuleOf(existing.calendarRule)
  if (rule) {
    draft.choice = rule.frequency
    draft.times = [...rule.times].sort()
    draft.timesEdited = true
    if (rule.frequency === 'weekly') draft.weekdays = [...(rule.weekdays ?? [])].sort((a, b) => a - b)
    if (rule.frequency === 'monthly') {
      draft.monthDay = rule.monthDay ?? draft.monthDay
      draft.allMonths = !rule.months || rule.months.length === 0
      draft.months = [...(rule.months ?? [])].sort((a, b) => a - b)
    }
    return draft
  }
  if (existing.mode === 'calendar') {
    if (existing.intervalMinutes === DAY_MINUTES) {
      draft.choice = 'daily'
    } else {
      draft.choice = 'interval'
      draft.intervalKind = 'days'
      draft.everyDays = Math.max(2, Math.round(existing.intervalMinutes / DAY_MINUTES))
    }
    return draft
  }
  if (existing.mode === 'interval' && Number.isFinite(existing.intervalMinutes)) {
    draft.choice = 'interval'
    draft.intervalKind = 'minutes'
    draft.hours = Math.floor(existing.intervalMinutes / 60)
    draft.minutes = existing.intervalMinutes % 60
  }
  return draft
}

/** The reminder time changed: the slots follow it until the user edits them. */
export function followReminderTime(draft: CycleDraft, time: string): CycleDraft {
  return draft.timesEdited ? draft : { ...draft, times: [time] }
}

/** The first whole hour from 18:00 round the clock that no slot takes, or null at the limit. */
export function nextFreeSlot(times: readonly string[]): string | null {
  if (times.length >= MAX_TIME_SLOTS) return null
  for (let i = 0; i < 24; i += 1) {
    const slot = `${pad2((FIRST_ADDED_HOUR + i) % 24)}:00`
    if (!times.includes(slot)) return slot
  }
  return null
}

export function usesTimeSlots(choice: CycleChoice): boolean {
  return choice === 'daily' || choice === 'weekly' || choice === 'monthly'
}

/** Whether the cycle is sent with a calendar rule: weekly and monthly always, daily once edited. */
function hasCalendarRule(draft: CycleDraft): boolean {
  return draft.choice === 'weekly' || draft.choice === 'monthly' || (draft.choice === 'daily' && draft.timesEdited)
}

function sortedNumbers(values: readonly number[]): number[] {
  return [...new Set(values)].sort((a, b) => a - b)
}

export function cycleCalendarRule(draft: CycleDraft): ReminderCalendarRule | null {
  if (!hasCalendarRule(draft)) return null
  const times = [...draft.times].sort()
  if (draft.choice === 'weekly') return { frequency: 'weekly', times, weekdays: sortedNumbers(draft.weekdays) }
  if (draft.choice === 'monthly') {
    const rule: ReminderCalendarRule = { frequency: 'monthly', times, monthDay: draft.monthDay }
    if (!draft.allMonths) rule.months = sortedNumbers(draft.months)
    return rule
  }
  return { frequency: 'daily', times }
}

/** The cycle the form describes, or null for "不循环". */
export function cycleOf(draft: CycleDraft): ReminderCycle | null {
  if (draft.choice === 'none') return null
  const count = draft.untilDone ? null : draft.count
  if (draft.choice === 'interval') {
    return draft.intervalKind === 'days'
      ? { mode: 'calendar', intervalMinutes: draft.everyDays * DAY_MINUTES, count }
      : { mode: 'interval', intervalMinutes: draft.hours * 60 + draft.minutes, count }
  }
  const rule = cycleCalendarRule(draft)
  const cycle: ReminderCycle = { mode: 'calendar', intervalMinutes: DAY_MINUTES, count }
  if (rule) cycle.calendarRule = rule
  return cycle
}

export function sameCycle(a: ReminderCycle | null, b: ReminderCycle | null): boolean {
  return JSON.stringify(a) === JSON.stringify(b)
}

function isWhole(value: number, low: number, high: number): boolean {
  return Number.isInteger(value) && value >= low && value <= high
}

const LEAP_MONTH_DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

/**
 * The first problem of the reminder and its cycle, or "". `at` is the chosen moment (null when
 * invalid); `changed` whether the time or the cycle differs from what the item had.
 */
export function cycleProblem(draft: CycleDraft, at: number | null, changed: boolean, now: number): string {
  if (at === null) return '请选择有效的提醒时间'
  if (hasCalendarRule(draft)) {
    if (draft.choice === 'weekly' && draft.weekdays.length === 0) return '请至少选择一个提醒星期'
    if (draft.choice === 'monthly' && !draft.allMonths && draft.months.length === 0) return '请至少选择一个提醒月份'
    if (new Set(draft.times).size !== draft.times.length) return '提醒时间不能重复'
    if (draft.choice === 'monthly' && draft.monthDay !== 'last') {
      const day = draft.monthDay
      const months = draft.allMonths ? [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12] : draft.months
      if (!months.some((month) => LEAP_MONTH_DAYS[month - 1] >= day)) return '所选月份没有该日期，请调整日期或选择最后一天'
    }
  }
  if (changed && at <= now) return '请选择未来的提醒时间'
  if (draft.choice === 'interval' && draft.intervalKind === 'minutes') {
    const total = draft.hours * 60 + draft.minutes
    if (!isWhole(draft.hours, 0, 24) || !isWhole(draft.minutes, 0, 59) || total < 5 || total > DAY_MINUTES) {
      return '循环间隔需为 5 分钟到 24 小时'
    }
  }
  if (draft.choice === 'interval' && draft.intervalKind === 'days' && !isWhole(draft.everyDays, 2, 365)) {
    return '请输入 2 到 365 天的循环间隔'
  }
  if (draft.choice !== 'none' && !draft.untilDone && !isWhole(draft.count, 1, 20)) return '请输入 1 到 20 次的提醒次数'
  return ''
}

/** The first reminder the cycle sends: the rule's first time at or after the chosen one. */
export function firstReminderTime(draft: CycleDraft, at: number): number {
  const rule = cycleCalendarRule(draft)
  return rule ? (nextReminderCalendarTime(rule, at) ?? at) : at
}

const WEEKDAY_CHARS = '日一二三四五六'
/** Monday first, as the form lists them. */
export const WEEKDAY_ORDER = [1, 2, 3, 4, 5, 6, 0]

function weekdayText(weekdays: readonly number[]): string {
  return WEEKDAY_ORDER.filter((day) => weekdays.includes(day))
    .map((day) => WEEKDAY_CHARS[day])
    .join('、')
}

function monthDayText(day: number | 'last'): string {
  return day === 'last' ? '最后一天' : `${day}日`
}

/** "每天 09:00、18:00 · 直到完成" and the like; "" for no cycle. */
export function cycleSummary(draft: CycleDraft, time: string): string {
  const times = [...draft.times].sort().join('、')
  let text: string
  switch (draft.choice) {
    case 'none':
      return ''
    case 'daily':
      text = `每天 ${times}`
      break
    case 'weekly':
      text = `每周${weekdayText(draft.weekdays)} ${times}`
      break
    case 'monthly':
      text = draft.allMonths
        ? `每月${monthDayText(draft.monthDay)} ${times}`
        : `每年 ${sortedNumbers(draft.months).join('、')} 月${monthDayText(draft.monthDay)} ${times}`
      break
    default:
      text = draft.intervalKind === 'days' ? `每隔 ${draft.everyDays} 天 ${time}` : `每 ${draft.hours} 小时 ${draft.minutes} 分钟`
  }
  return `${text} · ${draft.untilDone ? '直到完成' : `首次后再提醒 ${draft.count} 次`}`
}

const PREVIEW_UNTIL_DONE = 5

function previewText(ms: number): string {
  const date = new Date(ms)
  return `${pad2(date.getMonth() + 1)}-${pad2(date.getDate())} ${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

/** The reminders after the first (as many as the count, or five until done), written MM-DD HH:MM. */
export function nextCycleTimes(draft: CycleDraft, first: number): string[] {
  const cycle = cycleOf(draft)
  if (!cycle) return []
  const wanted = cycle.count ?? PREVIEW_UNTIL_DONE
  const result: string[] = []
  let at: number | null = first
  while (result.length < wanted && at !== null) {
    at = cycle.calendarRule ? nextReminderCalendarTime(cycle.calendarRule, at + 1) : cycleStep(at, cycle.intervalMinutes, cycle.mode)
    if (at !== null) result.push(previewText(at))
  }
  return result
}

/** Toggling a value in a list of numbers, kept sorted. */
export function toggled(values: readonly number[], value: number): number[] {
  return values.includes(value) ? values.filter((v) => v !== value) : sortedNumbers([...values, value])
}

