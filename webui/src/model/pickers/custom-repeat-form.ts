// The custom repeat dialog's form: where it starts, the rule text it makes, and the status, coverage
// note and next dates it shows. Validity and occurrences are the repeat rules' own.

import { addDaysToKey, isDayKey } from '../days'
import { formatMonthDay } from '../date-texts'
import {
  allowsWeekInterval,
  CUSTOM_RULE_PREFIX,
  defaultCustomRepeatRule,
  describeCustomRepeatRule,
  nextCustomRuleKey,
  parseCustomRepeatRule,
  type CustomRepeatRule,
  type CustomRuleFrequency,
} from '../repeat'
import { shiftCalendarAnchor } from '../calendar-grid'
import { statutoryWorkdayCalendar } from '../workday-calendar'

export type CustomRepeatForm = 'range' | 'months'

/** Every field of both forms, so switching forms keeps what the user set in the other. */
export interface CustomRepeatDraft {
  form: CustomRepeatForm
  start: string
  end: string
  frequency: CustomRuleFrequency
  weekdays: number[]
  scope: 'this-year' | 'yearly'
  year: number
  months: number[]
  mode: 'weekdays' | 'dates'
  dates: number[]
  lastDay: boolean
  skipHolidays: boolean
  weekInterval: number
}

function lastDayOfMonth(today: string): string {
  return addDaysToKey(shiftCalendarAnchor(today, 'month', 1), -1)
}

/** The form for the current rule, or the default: a date range to the month's end on statutory workdays. */
export function customRepeatDraft(current: string | null | undefined, today: string): CustomRepeatDraft {
  const rule = parseCustomRepeatRule(current)
  const base: CustomRepeatRule = rule ?? defaultCustomRepeatRule(new Date(`${today}T12:00:00`))
  const draft: CustomRepeatDraft = {
    form: 'range',
    start: base.start,
    end: lastDayOfMonth(today),
    frequency: 'statutory-workdays',
    weekdays: [...base.weekdays],
    scope: base.scope,
    year: base.year,
    months: [...base.months],
    mode: base.mode,
    dates: [...base.dates],
    lastDay: base.lastDay,
    skipHolidays: base.skipHolidays,
    weekInterval: base.weekInterval ?? 1,
  }
  if (!rule) return draft
  if (rule.range === 'dates') {
    // A range rule carries no month pattern; the month form keeps its defaults.
    const pattern = defaultCustomRepeatRule(new Date(`${today}T12:00:00`))
    return {
      ...draft,
      end: rule.end ?? draft.end,
      frequency: rule.frequency ?? draft.frequency,
      scope: pattern.scope,
      year: pattern.year,
      months: pattern.months,
      mode: pattern.mode,
      dates: pattern.dates,
    }
  }
  return { ...draft, form: 'months', start: rule.start }
}

/** "仅本年": this year, counted from today. */
export function thisYearOnly(draft: CustomRepeatDraft, today: string): CustomRepeatDraft {
  return { ...draft, scope: 'this-year', year: Number(today.slice(0, 4)), start: today }
}

export function weekdaysNeeded(draft: CustomRepeatDraft): boolean {
  return draft.form === 'range' ? draft.frequency === 'selected-weekdays' : draft.mode === 'weekdays'
}

/** "跳过法定休息日" is offered unless the range already follows the statutory workdays. */
export function offersSkipHolidays(draft: CustomRepeatDraft): boolean {
  return !(draft.form === 'range' && draft.frequency === 'statutory-workdays')
}

function asRuleFields(draft: CustomRepeatDraft): Pick<CustomRepeatRule, 'range' | 'frequency' | 'mode'> {
  return draft.form === 'range' ? { range: 'dates', frequency: draft.frequency, mode: draft.mode } : { mode: draft.mode }
}

export function offersWeekInterval(draft: CustomRepeatDraft): boolean {
  return offersSkipHolidays(draft) && allowsWeekInterval(asRuleFields(draft))
}

/** The rule text of the form ("custom:" + JSON); it may not parse when the form is incomplete. */
export function customRuleText(draft: CustomRepeatDraft): string {
  const skipHolidays = offersSkipHolidays(draft) && draft.skipHolidays
  const interval = offersWeekInterval(draft) ? { weekInterval: draft.weekInterval } : {}
  const fields =
    draft.form === 'range'
      ? {
          range: 'dates',
          start: draft.start,
          end: draft.end,
          frequency: draft.frequency,
          weekdays: draft.frequency === 'selected-weekdays' ? draft.weekdays : [],
          skipHolidays,
          ...interval,
        }
      : {
          scope: draft.scope,
          year: draft.year,
          months: draft.months,
          mode: draft.mode,
          weekdays: draft.mode === 'weekdays' ? draft.weekdays : [],
          dates: draft.mode === 'dates' ? draft.dates : [],
          lastDay: draft.mode === 'dates' && draft.lastDay,
          skipHolidays,
          start: draft.start,
          ...interval,
        }
  return CUSTOM_RULE_PREFIX + JSON.stringify(fields)
}

const TABLE_YEARS = [...statutoryWorkdayCalendar.keys()].map((key) => Number(key.slice(0, 4)))
const FIRST_TABLE_YEAR = Math.min(...TABLE_YEARS)
const LAST_TABLE_YEAR = Math.max(...TABLE_YEARS)

/** The note on the rest-day data, shown when holidays are skipped or statutory workdays used. */
export function coverageNote(draft: CustomRepeatDraft): string {
  const usesTable = (offersSkipHolidays(draft) && draft.skipHolidays) || (draft.form === 'range' && draft.frequency === 'statutory-workdays')
  if (!usesTable) return ''
  const [first, last] =
    draft.form === 'range'
      ? [Number(draft.start.slice(0, 4)), Number(draft.end.slice(0, 4))]
      : draft.scope === 'yearly'
        ? [Number.NEGATIVE_INFINITY, Number.POSITIVE_INFINITY]
        : [draft.year, draft.year]
  return first < FIRST_TABLE_YEAR || last > LAST_TABLE_YEAR
    ? `班休数据目前覆盖${FIRST_TABLE_YEAR}—${LAST_TABLE_YEAR}年；未收录年份暂按周一至周五计算。`
    : '按全国统一放假调休安排，包含周末补班。'
}

const PREVIEW_DATES = 4

export interface CustomRepeatStatus {
  /** The parsed rule, or null while the form is incomplete. */
  rule: CustomRepeatRule | null
  /** The rule's description, or why the form is incomplete. */
  text: string
  /** Up to four next dates from today. */
  next: string[]
  /** The line under the status: "接下来：…" or that no date is left. */
  nextText: string
}

export function customRepeatStatus(draft: CustomRepeatDraft, today: string): CustomRepeatStatus {
  const rule = parseCustomRepeatRule(customRuleText(draft))
  if (!rule) {
    const text =
      weekdaysNeeded(draft) && draft.weekdays.length === 0
        ? '请至少选择一个星期'
        : draft.form === 'range'
          ? '请选择有效的起止日期及重复方式'
          : '请选择月份及出现日期'
    return { rule: null, text, next: [], nextText: '' }
  }
  const next: string[] = []
  let key: string | null = isDayKey(today) ? nextCustomRuleKey(rule, today, true) : null
  while (key !== null && next.length < PREVIEW_DATES) {
    next.push(key)
    key = nextCustomRuleKey(rule, key)
  }
  return {
    rule,
    text: describeCustomRepeatRule(rule),
    next,
    nextText: next.length > 0 ? `接下来：${next.map(formatMonthDay).join('、')}` : '所选范围已无符合日期，请调整选择。',
  }
}
