// Repeat phrases: the patterns that make a custom rule ("每周一、三", "每2周", "每月15号") and the
// simple words ("每天", "每个工作日"), and the custom rule a pattern stands for.
import { weekdayOfKey } from '../days'
import { CUSTOM_RULE_PREFIX, nextCustomRuleKey, parseCustomRepeatRule } from '../repeat'
import { NUMBER, numberValue } from './vocabulary'

export interface RepeatPhrase {
  start: number
  end: number
  /** The phrase without its 重复 lead-in, as the label shows it. */
  pattern: string
  /** Led by 重复. */
  led: boolean
}

export interface SimpleRepeat extends RepeatPhrase {
  rule: string
}

export type CustomPattern =
  | { mode: 'weekdays'; weekdays: number[]; interval: number }
  | { mode: 'dates'; date: number }
  | { mode: 'unsupported' }

export interface CustomRepeat extends RepeatPhrase {
  shape: CustomPattern
}

const LEAD = '(重复[:：]?)?'
const WEEKDAY = '[一二三四五六日天]'
const WEEKDAY_LIST = `${WEEKDAY}(?:[、，,/／](?:周|星期)?${WEEKDAY})*`
const WEEKDAY_NUMBERS: Readonly<Record<string, number>> = { 日: 0, 天: 0, 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6 }

const CUSTOM_FORMS: readonly { pattern: RegExp; shape: (m: RegExpExecArray) => CustomPattern }[] = [
  {
    pattern: new RegExp(`${LEAD}每隔?(${NUMBER})周(?:(?:的?周|星期)(${WEEKDAY_LIST}))?`, 'y'),
    shape: (m) => {
      const interval = numberValue(m[2] as string)
      if (!Number.isInteger(interval) || interval < 1 || interval > 52) return { mode: 'unsupported' }
      return { mode: 'weekdays', weekdays: weekdaysOf(m[3] ?? ''), interval }
    },
  },
  {
    pattern: new RegExp(`${LEAD}每周(${WEEKDAY_LIST})`, 'y'),
    shape: (m) => ({ mode: 'weekdays', weekdays: weekdaysOf(m[2] as string), interval: 1 }),
  },
  {
    pattern: new RegExp(`${LEAD}每月(${NUMBER})[日号]`, 'y'),
    shape: (m) => {
      const date = numberValue(m[2] as string)
      return Number.isInteger(date) && date >= 1 && date <= 31 ? { mode: 'dates', date } : { mode: 'unsupported' }
    },
  },
  { pattern: new RegExp(`${LEAD}每隔(${NUMBER})[天月]`, 'y'), shape: () => ({ mode: 'unsupported' }) },
]

const SIMPLE_WORDS: Readonly<Record<string, string>> = {
  每个法定工作日: 'statutory-workdays',
  法定工作日: 'statutory-workdays',
  每周工作日: 'weekdays',
  每个工作日: 'weekdays',
  每天: 'daily',
  每周: 'weekly',
  每月: 'monthly',
}
const REPEAT_START = '重每法'
const SIMPLE_PATTERN = new RegExp(`${LEAD}(${Object.keys(SIMPLE_WORDS).join('|')})`, 'y')

function weekdaysOf(list: string): number[] {
  const days = [...list].filter((char) => char in WEEKDAY_NUMBERS).map((char) => WEEKDAY_NUMBERS[char] as number)
  return [...new Set(days)].sort((a, b) => a - b)
}

function phrase(match: RegExpExecArray, at: number): RepeatPhrase {
  const lead = match[1] ?? ''
  return { start: at, end: at + match[0].length, pattern: match[0].slice(lead.length), led: lead !== '' }
}

/** Every custom repeat pattern, left to right, the longest at each place. */
export function findCustomRepeats(text: string): CustomRepeat[] {
  const found: CustomRepeat[] = []
  for (let at = 0; at < text.length; at += 1) {
    if (!REPEAT_START.includes(text[at] as string)) continue
    let best: CustomRepeat | null = null
    for (const form of CUSTOM_FORMS) {
      form.pattern.lastIndex = at
      const match = form.pattern.exec(text)
      if (match && (!best || at + match[0].length > best.end)) best = { ...phrase(match, at), shape: form.shape(match) }
    }
    if (!best) continue
    found.push(best)
    at = best.end - 1
  }
  return found
}

export function findSimpleRepeats(text: string): SimpleRepeat[] {
  const found: SimpleRepeat[] = []
  for (let at = 0; at < text.length; at += 1) {
    if (!REPEAT_START.includes(text[at] as string)) continue
    SIMPLE_PATTERN.lastIndex = at
    const match = SIMPLE_PATTERN.exec(text)
    if (!match) continue
    found.push({ ...phrase(match, at), rule: SIMPLE_WORDS[match[2] as string] as string })
    at = match.index + match[0].length - 1
  }
  return found
}

/**
 * The rule text of a custom pattern for the year of the reference day and its first occurrence on
 * or after that day, or null when the pattern cannot be a rule.
 */
export function customRuleFor(shape: CustomPattern, referenceDay: string): { rule: string; firstDay: string } | null {
  if (shape.mode === 'unsupported') return null
  const weekdays = shape.mode === 'weekdays' ? (shape.weekdays.length > 0 ? shape.weekdays : [weekdayOfKey(referenceDay)]) : []
  const rule = {
    scope: 'yearly',
    year: Number(referenceDay.slice(0, 4)),
    months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
    mode: shape.mode,
    weekdays,
    dates: shape.mode === 'dates' ? [shape.date] : [],
    lastDay: false,
    skipHolidays: false,
    start: referenceDay,
    ...(shape.mode === 'weekdays' && shape.interval > 1 ? { weekInterval: shape.interval } : {}),
  }
  const text = CUSTOM_RULE_PREFIX + JSON.stringify(rule)
  const parsed = parseCustomRepeatRule(text)
  const firstDay = parsed === null ? null : nextCustomRuleKey(parsed, referenceDay, true)
  return firstDay === null ? null : { rule: text, firstDay }
}
