// Custom repeat rules ("custom:" followed by JSON): a date range with a frequency, or a pattern of
// months with weekdays or month days, optionally every n weeks and skipping statutory days off.
// Parsing never throws; a rule that fails any check is no rule at all (null).
import {
  addDaysToKey,
  type DateInput,
  dayKey,
  dayNumber,
  daysInMonthOf,
  isDayKey,
  todayKey,
  weekdayOfKey,
} from '../days'
import { isStatutoryWorkday } from '../workday-calendar'

export const CUSTOM_RULE_PREFIX = 'custom:'

export type CustomRuleFrequency = 'daily' | 'weekdays' | 'statutory-workdays' | 'selected-weekdays'

export interface CustomRepeatRule {
  scope: 'this-year' | 'yearly'
  year: number
  months: number[]
  mode: 'weekdays' | 'dates'
  weekdays: number[]
  dates: number[]
  lastDay: boolean
  skipHolidays: boolean
  start: string
  /** Present only on the date-range form. */
  range?: 'dates'
  end?: string
  frequency?: CustomRuleFrequency
  weekInterval?: number
}

const FREQUENCIES: readonly string[] = ['daily', 'weekdays', 'statutory-workdays', 'selected-weekdays']

/** Search bound for one step of a custom rule: eight years of days. */
export const CUSTOM_RULE_SEARCH_DAYS = 2928

/** The rule the custom rule dialog starts from. */
export function defaultCustomRepeatRule(now: Date = new Date()): CustomRepeatRule {
  const valid = !Number.isNaN(now.getTime())
  const today = valid ? dayKey(now) : todayKey()
  return {
    scope: 'this-year',
    year: Number(today.slice(0, 4)),
    months: [Number(today.slice(5, 7))],
    mode: 'weekdays',
    weekdays: [],
    dates: [1],
    lastDay: false,
    skipHolidays: false,
    start: today,
  }
}

export function allowsWeekInterval(rule: Pick<CustomRepeatRule, 'range' | 'frequency' | 'mode'>): boolean {
  return rule.range === 'dates' ? rule.frequency === 'selected-weekdays' : rule.mode === 'weekdays'
}

function cleanList(value: unknown, min: number, max: number): number[] {
  if (!Array.isArray(value)) return []
  const kept = value.filter((n): n is number => Number.isInteger(n) && n >= min && n <= max)
  return [...new Set(kept)].sort((a, b) => a - b)
}

function isWholeIn(value: unknown, min: number, max: number): value is number {
  return Number.isInteger(value) && (value as number) >= min && (value as number) <= max
}

function parseUncached(text: string): CustomRepeatRule | null {
  const raw: unknown = JSON.parse(text.slice(CUSTOM_RULE_PREFIX.length))
  if (raw === null || typeof raw !== 'object' || Array.isArray(raw)) return null
  const r = raw as Record<string, unknown>
  const weekdays = cleanList(r.weekdays, 0, 6)
  const isRange = r.range === 'dates'
  const allows = isRange ? r.frequency === 'selected-weekdays' : r.mode === 'weekdays'
  let weekInterval: number | undefined
  if (allows && r.weekInterval !== undefined && r.weekInterval !== null) {
    if (!isWholeIn(r.weekInterval, 1, 52)) return null
    weekInterval = r.weekInterval
  }
  const interval = weekInterval === undefined ? {} : { weekInterval }

  if (isRange) {
    const { start, end, frequency } = r
    if (!isDayKey(start) || !isDayKey(end) || end < start) return null
    if (typeof frequency !== 'string' || !FREQUENCIES.includes(frequency)) return null
    if (frequency === 'selected-weekdays' && weekdays.length === 0) return null
    return {
      ...defaultCustomRepeatRule(),
      scope: 'yearly',
      year: Number(start.slice(0, 4)),
      months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
      weekdays,
      dates: [],
      range: 'dates',
      start,
      end,
      frequency: frequency as CustomRuleFrequency,
      skipHolidays: r.skipHolidays === true,
      ...interval,
    }
  }

  const months = cleanList(r.months, 1, 12)
  const dates = cleanList(r.dates, 1, 31)
  const lastDay = r.lastDay === true
  if (months.length === 0) return null
  if (r.scope !== 'this-year' && r.scope !== 'yearly') return null
  if (r.mode !== 'weekdays' && r.mode !== 'dates') return null
  if (!isWholeIn(r.year, 1970, 9999) || !isDayKey(r.start)) return null
  if (r.mode === 'weekdays' && weekdays.length === 0) return null
  if (r.mode === 'dates' && dates.length === 0 && !lastDay) return null
  return {
    scope: r.scope,
    year: r.year,
    months,
    mode: r.mode,
    weekdays,
    dates,
    lastDay,
    skipHolidays: r.skipHolidays === true,
    start: r.start,
    ...interval,
  }
}

// Occurrence expansion parses the same few rule texts many thousand times.
const parsed = new Map<string, CustomRepeatRule | null>()
const PARSE_CACHE_LIMIT = 256

/** Parsed rule shared by the rule functions; callers must not change it. */
export function customRuleOf(rule: unknown): CustomRepeatRule | null {
  if (typeof rule !== 'string' || !rule.startsWith(CUSTOM_RULE_PREFIX)) return null
  const known = parsed.get(rule)
  if (known !== undefined) return known
  let result: CustomRepeatRule | null
  try {
    result = parseUncached(rule)
  } catch {
    result = null
  }
  if (parsed.size >= PARSE_CACHE_LIMIT) parsed.clear()
  parsed.set(rule, result)
  return result
}

export function parseCustomRepeatRule(rule: unknown): CustomRepeatRule | null {
  const result = customRuleOf(rule)
  return result === null ? null : structuredCopy(result)
}

function structuredCopy(rule: CustomRepeatRule): CustomRepeatRule {
  return { ...rule, months: [...rule.months], weekdays: [...rule.weekdays], dates: [...rule.dates] }
}

function mondayNumber(key: string): number {
  return dayNumber(key) - ((weekdayOfKey(key) + 6) % 7)
}

function matchesKey(rule: CustomRepeatRule, key: string): boolean {
  if (allowsWeekInterval(rule) && (rule.weekInterval ?? 1) > 1) {
    // Whole weeks between the Mondays, counted in calendar days.
    const weeks = (mondayNumber(key) - mondayNumber(rule.start)) / 7
    if (!(weeks >= 0) || weeks % (rule.weekInterval ?? 1) !== 0) return false
  }
  const weekday = weekdayOfKey(key)
  if (rule.range === 'dates') {
    if (key < rule.start || key > (rule.end ?? '')) return false
    switch (rule.frequency) {
      case 'statutory-workdays':
        if (!isStatutoryWorkday(key)) return false
        break
      case 'weekdays':
        if (weekday < 1 || weekday > 5) return false
        break
      case 'selected-weekdays':
        if (!rule.weekdays.includes(weekday)) return false
        break
      case 'daily':
        break
      default:
        return false
    }
    return !rule.skipHolidays || isStatutoryWorkday(key)
  }
  if (key < rule.start) return false
  const year = Number(key.slice(0, 4))
  const month = Number(key.slice(5, 7))
  const date = Number(key.slice(8, 10))
  if (rule.scope === 'this-year' && year !== rule.year) return false
  if (!rule.months.includes(month)) return false
  if (rule.mode === 'weekdays') {
    if (!rule.weekdays.includes(weekday)) return false
  } else if (!rule.dates.includes(date) && !(rule.lastDay && date === daysInMonthOf(year, month))) {
    return false
  }
  return !rule.skipHolidays || isStatutoryWorkday(key)
}

export function customRuleMatchesDay(rule: CustomRepeatRule | null | undefined, date: DateInput): boolean {
  const key = dayKey(date)
  if (!rule || !key || !isDayKey(rule.start)) return false
  return matchesKey(rule, key)
}

/** Day key of the first matching day from a day key, or null. */
export function nextCustomRuleKey(rule: CustomRepeatRule, fromKey: string, inclusive = false): string | null {
  if (!isDayKey(fromKey) || !isDayKey(rule.start)) return null
  let key = inclusive ? fromKey : addDaysToKey(fromKey, 1)
  if (key < rule.start) key = rule.start
  for (let i = 0; i < CUSTOM_RULE_SEARCH_DAYS && key !== ''; i += 1) {
    if (rule.range === 'dates' && key > (rule.end ?? '')) return null
    if (rule.range !== 'dates' && rule.scope === 'this-year' && Number(key.slice(0, 4)) > rule.year) return null
    if (matchesKey(rule, key)) return key
    key = addDaysToKey(key, 1)
  }
  return null
}

export function nextCustomRuleDay(
  rule: CustomRepeatRule | null | undefined,
  date: DateInput,
  inclusive = false,
): Date | null {
  const key = dayKey(date)
  if (!rule || !key) return null
  const next = nextCustomRuleKey(rule, key, inclusive)
  return next === null ? null : localMidnight(next)
}

function localMidnight(key: string): Date {
  const d = new Date(2000, 0, 1)
  d.setFullYear(Number(key.slice(0, 4)), Number(key.slice(5, 7)) - 1, Number(key.slice(8, 10)))
  return d
}

const WEEKDAY_CHARS = '日一二三四五六'

function weekdayPhrase(weekdays: readonly number[], interval: number): string {
  if (interval <= 1) return `每周${weekdays.map((d) => WEEKDAY_CHARS[d]).join('、')}`
  return `每${interval}周的${weekdays.map((d) => `周${WEEKDAY_CHARS[d]}`).join('、')}`
}

function slashed(key: string | undefined): string {
  return (key ?? '').replace(/-/g, '/')
}

export function describeCustomRepeatRule(rule: CustomRepeatRule | null | undefined): string {
  if (!rule) return ''
  const interval = rule.weekInterval ?? 1
  const suffix = allowsWeekInterval(rule) && interval > 1 ? `，以${slashed(rule.start)}所在周起算` : ''
  const skip = rule.skipHolidays ? '，跳过法定休息日' : ''
  if (rule.range === 'dates') {
    const frequency =
      rule.frequency === 'statutory-workdays'
        ? '每个法定工作日'
        : rule.frequency === 'weekdays'
          ? '周一至周五'
          : rule.frequency === 'selected-weekdays'
            ? weekdayPhrase(rule.weekdays, interval)
            : '每天'
    const skipText = rule.frequency === 'statutory-workdays' ? '' : skip
    return `${slashed(rule.start)} - ${slashed(rule.end)}，${frequency}${skipText}${suffix}`
  }
  const scope = rule.scope === 'this-year' ? `仅${rule.year}年` : '每年'
  const months = rule.months.length === 12 ? '全年' : `${rule.months.join('、')}月`
  const pattern =
    rule.mode === 'weekdays'
      ? weekdayPhrase(rule.weekdays, interval)
      : `每月${[...rule.dates.map((d) => `${d}号`), ...(rule.lastDay ? ['最后一天'] : [])].join('、')}`
  return `${scope}，${months}，${pattern}${skip}${suffix}`
}
