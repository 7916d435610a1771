// The words the recogniser reads: numbers, dates, clock times and durations. Each matcher reads at
// one position of the text and gives what it read with the end of its match, or null.
import { addDaysToKey, daysInMonthOf, isDayKey, pad2, pad4, weekdayOfKey } from '../days'

const CHINESE_DIGITS: Readonly<Record<string, number>> = {
  零: 0, 〇: 0, 一: 1, 二: 2, 两: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9,
}

/** One to three number characters. */
export const NUMBER = '[零〇一二两三四五六七八九十0-9]{1,3}'

/** The value of a number word ("12", "十", "三十", "十五", "二十三", "两"), or NaN. */
export function numberValue(text: string): number {
  if (/^\d+$/.test(text)) return Number(text)
  const tens = /^([一二两三四五六七八九]?)十([一二三四五六七八九]?)$/.exec(text)
  if (tens) {
    const high = tens[1] === '' ? 1 : (CHINESE_DIGITS[tens[1] as string] as number)
    const low = tens[2] === '' ? 0 : (CHINESE_DIGITS[tens[2] as string] as number)
    return high * 10 + low
  }
  return text.length === 1 && text in CHINESE_DIGITS ? (CHINESE_DIGITS[text] as number) : Number.NaN
}

function sticky(source: string): RegExp {
  return new RegExp(source, 'y')
}

function execAt(pattern: RegExp, text: string, at: number): RegExpExecArray | null {
  pattern.lastIndex = at
  return pattern.exec(text)
}

/** A number never starts inside another one ("366天后" is not "66天后"). */
function followsDigit(text: string, at: number): boolean {
  return at > 0 && /\d/.test(text[at - 1] as string)
}

// First characters each kind of expression can start with: most places of a sentence are ruled
// out by one test, which keeps long pasted lines fast.
const NUMBER_START = '0-9零〇一二两三四五六七八九十'
const DATE_START = new RegExp(`[${NUMBER_START}今明后去下本这月上周星大前]`)
const TIME_START = new RegExp(`[${NUMBER_START}凌早上中下傍晚]`)
const DURATION_START = new RegExp(`[${NUMBER_START}半]`)

function cannotStart(text: string, at: number, start: RegExp): boolean {
  const char = text[at]
  return char === undefined || !start.test(char) || followsDigit(text, at)
}

// ---- dates ------------------------------------------------------------------------------------

export interface DateHit {
  start: number
  end: number
  day: string
  /** A month and day without a year that lies before today (still this year). */
  pastMonthDay: boolean
  /** The word holds 晚: times that follow default to the evening. */
  evening: boolean
}

type DateReading = Omit<DateHit, 'start' | 'end'>

const WEEKDAY = '[一二三四五六日天]'
const WEEKDAY_INDEX: Readonly<Record<string, number>> = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 日: 7, 天: 7 }

function monday(today: string): string {
  return addDaysToKey(today, -((weekdayOfKey(today) + 6) % 7))
}

function keyOf(year: number, month: number, day: number): string {
  if (!Number.isInteger(year) || !Number.isInteger(month) || !Number.isInteger(day)) return ''
  if (month < 1 || month > 12 || day < 1 || day > daysInMonthOf(year, month)) return ''
  const key = `${pad4(year)}-${pad2(month)}-${pad2(day)}`
  return isDayKey(key) ? key : ''
}

function monthShift(today: string, months: number): { year: number; month: number } {
  const index = Number(today.slice(0, 4)) * 12 + Number(today.slice(5, 7)) - 1 + months
  return { year: Math.floor(index / 12), month: (index % 12) + 1 }
}

function plain(day: string, evening = false): DateReading | null {
  return day === '' ? null : { day, pastMonthDay: false, evening }
}

interface DateForm {
  pattern: RegExp
  read: (match: RegExpExecArray, today: string) => DateReading | null
}

const RELATIVE_DAYS: Readonly<Record<string, number>> = {
  大后天: 3, 大前天: -3, 今天: 0, 明天: 1, 后天: 2, 前天: -2, 今晚: 0, 今早: 0, 明早: 1, 明晚: 1,
}
const YEAR_WORDS: Readonly<Record<string, number>> = { 今年: 0, 明年: 1, 后年: 2, 去年: -1 }
const WEEK_SHIFT: Readonly<Record<string, number>> = { 上: -7, 下: 7, 本: 0, 这: 0 }

const DATE_FORMS: readonly DateForm[] = [
  {
    pattern: sticky('(20\\d{2})([-/.])(\\d{1,2})\\2(\\d{1,2})(?!\\d)'),
    read: (m) => plain(keyOf(Number(m[1]), Number(m[3]), Number(m[4]))),
  },
  {
    pattern: sticky(`(?:(20\\d{2})年|(今年|明年|后年|去年))?(${NUMBER})月(${NUMBER})[日号]?`),
    read: (m, today) => {
      const thisYear = Number(today.slice(0, 4))
      const year = m[1] ? Number(m[1]) : thisYear + (m[2] ? (YEAR_WORDS[m[2]] as number) : 0)
      const day = keyOf(year, numberValue(m[3] as string), numberValue(m[4] as string))
      if (day === '') return null
      return { day, pastMonthDay: !m[1] && !m[2] && day < today, evening: false }
    },
  },
  {
    pattern: sticky(`(?:下月|下个月)(${NUMBER})[日号]`),
    read: (m, today) => {
      const { year, month } = monthShift(today, 1)
      return plain(keyOf(year, month, numberValue(m[1] as string)))
    },
  },
  {
    pattern: sticky('(下个?|本|这个)?月底'),
    read: (m, today) => {
      const { year, month } = monthShift(today, m[1]?.startsWith('下') ? 1 : 0)
      return plain(keyOf(year, month, daysInMonthOf(year, month)))
    },
  },
  {
    pattern: sticky('([上下本这])?周末'),
    read: (m, today) => plain(addDaysToKey(monday(today), 6 + (m[1] ? (WEEK_SHIFT[m[1]] as number) : 0))),
  },
  {
    pattern: sticky(`(?:([上下本这])周|(周|星期))(${WEEKDAY})`),
    read: (m, today) => {
      const day = addDaysToKey(monday(today), (WEEKDAY_INDEX[m[3] as string] as number) - 1)
      if (m[1]) return plain(addDaysToKey(day, WEEK_SHIFT[m[1]] as number))
      return plain(day < today ? addDaysToKey(day, 7) : day)
    },
  },
  {
    pattern: sticky('大后天|大前天|今天|明天|后天|前天|今晚|今早|明早|明晚'),
    read: (m, today) => plain(addDaysToKey(today, RELATIVE_DAYS[m[0]] as number), m[0].includes('晚')),
  },
  {
    pattern: sticky(`(${NUMBER})([天周])后`),
    read: (m, today) => {
      const days = numberValue(m[1] as string) * (m[2] === '周' ? 7 : 1)
      return days >= 1 && days <= 365 ? plain(addDaysToKey(today, days)) : null
    },
  },
]

/** The longest date expression starting at `at`. */
export function matchDate(text: string, at: number, today: string): DateHit | null {
  if (cannotStart(text, at, DATE_START)) return null
  let best: DateHit | null = null
  for (const form of DATE_FORMS) {
    const match = execAt(form.pattern, text, at)
    if (!match || (best && at + match[0].length <= best.end)) continue
    const reading = form.read(match, today)
    if (reading) best = { start: at, end: at + match[0].length, ...reading }
  }
  return best
}

// ---- clock times ------------------------------------------------------------------------------

export interface TimeHit {
  start: number
  end: number
  /** The hour as written (before the period of day is applied). */
  hour: number
  minute: number
  period: string | null
  /** Written as N点 with nothing after it (the shape that is often not a time: 第3点, 3点建议). */
  endsInDian: boolean
}

const PERIOD = '(凌晨|早上|上午|中午|下午|傍晚|晚上)?'
const TIME_PATTERN = sticky(
  `${PERIOD}(?:(\\d{1,2})[:：](\\d{2})(?!\\d)|(${NUMBER})([点时])(?:(半)|(钟)|(整)(?![理顿修合改备编])|(一刻)|(三刻)|(${NUMBER})分|(\\d{2})(?!\\d))?)`,
)

/** The clock time starting at `at`, as written; `clockMinutes` tells whether it is a real time. */
export function matchTime(text: string, at: number): TimeHit | null {
  if (cannotStart(text, at, TIME_START)) return null
  const m = execAt(TIME_PATTERN, text, at)
  if (!m) return null
  const period = m[1] ?? null
  const base = { start: at, end: at + m[0].length, period }
  if (m[2] !== undefined) return { ...base, hour: Number(m[2]), minute: Number(m[3]), endsInDian: false }
  const minute =
    m[6] !== undefined ? 30
    : m[9] !== undefined ? 15
    : m[10] !== undefined ? 45
    : m[11] !== undefined ? numberValue(m[11])
    : m[12] !== undefined ? Number(m[12])
    : 0
  const bare = m[6] === undefined && m[7] === undefined && m[8] === undefined && m[9] === undefined &&
    m[10] === undefined && m[11] === undefined && m[12] === undefined
  return { ...base, hour: numberValue(m[4] as string), minute, endsInDian: bare && m[5] === '点' }
}

/** Minutes after midnight of a time in a period of day, or null when it is not a real time. */
export function clockMinutes(time: Pick<TimeHit, 'hour' | 'minute' | 'period'>, defaultPeriod: string | null = null): number | null {
  const period = time.period ?? defaultPeriod
  let hour = time.hour
  if (!Number.isInteger(hour) || !Number.isInteger(time.minute)) return null
  if ((period === '下午' || period === '晚上' || period === '傍晚') && hour < 12) hour += 12
  else if (period === '中午' && hour < 11) hour += 12
  else if (period === '凌晨' && hour === 12) hour = 0
  if (hour < 0 || hour > 23 || time.minute < 0 || time.minute > 59) return null
  return hour * 60 + time.minute
}

export function clockText(minutes: number): string {
  return `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`
}

// ---- durations --------------------------------------------------------------------------------

export interface DurationHit {
  start: number
  end: number
  minutes: number
  /** Counted in days (subtracted as calendar days). */
  inDays: boolean
}

const DURATION_PATTERN = sticky(`半小时|(${NUMBER})(分钟|小时|天)`)
const DURATION_FACTORS: Readonly<Record<string, number>> = { 分钟: 1, 小时: 60, 天: 1440 }

export function matchDuration(text: string, at: number): DurationHit | null {
  if (cannotStart(text, at, DURATION_START)) return null
  const m = execAt(DURATION_PATTERN, text, at)
  if (!m) return null
  const base = { start: at, end: at + m[0].length }
  if (m[1] === undefined) return { ...base, minutes: 30, inDays: false }
  const amount = numberValue(m[1])
  if (!Number.isFinite(amount) || amount <= 0) return null
  return { ...base, minutes: amount * (DURATION_FACTORS[m[2] as string] as number), inDays: m[2] === '天' }
}
