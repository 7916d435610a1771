// Conversion between Gregorian days and Chinese lunar dates, 1900–2049. Lunar 1900-01-01 fell on
// Gregorian 1900-01-31; every later day is counted from there through the year table.
import { type DateInput, dayKey, dayKeyFromNumber, dayNumber } from '../days'
import {
  isLunarYearInRange,
  LUNAR_FIRST_YEAR,
  LUNAR_LAST_YEAR,
  leapMonthDays,
  leapMonthOf,
  lunarYearDays,
  regularMonthDays,
} from './year-table'

export interface LunarDate {
  year: number
  month: number
  day: number
  leap: boolean
  /** "正" … "腊", with "闰" before a leap month. */
  monthName: string
  /** "初一" … "三十". */
  dayName: string
  /** "<monthName>月" on the first day of a month, else the day name. */
  cellText: string
  /** "农历<monthName>月<dayName>". */
  caption: string
}

const EPOCH_DAY = dayNumber('1900-01-31')
const MONTH_NAMES = ['正', '二', '三', '四', '五', '六', '七', '八', '九', '十', '冬', '腊']
const DIGITS = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十']

/** Days from the epoch to lunar new year of each year, one more entry for the end of the range. */
const YEAR_STARTS: readonly number[] = (() => {
  const starts = [0]
  for (let year = LUNAR_FIRST_YEAR; year <= LUNAR_LAST_YEAR; year += 1) starts.push(starts[starts.length - 1] + lunarYearDays(year))
  return starts
})()

function dayName(day: number): string {
  if (day <= 10) return `初${DIGITS[day - 1]}`
  if (day < 20) return `十${DIGITS[day - 11]}`
  if (day === 20) return '二十'
  if (day < 30) return `廿${DIGITS[day - 21]}`
  return '三十'
}

function lunarDate(year: number, month: number, day: number, leap: boolean): LunarDate {
  const monthName = `${leap ? '闰' : ''}${MONTH_NAMES[month - 1]}`
  const name = dayName(day)
  return {
    year,
    month,
    day,
    leap,
    monthName,
    dayName: name,
    cellText: day === 1 ? `${monthName}月` : name,
    caption: `农历${monthName}月${name}`,
  }
}

/** The months of a lunar year in order, the leap month right after its regular namesake. */
function monthsOf(year: number): { month: number; leap: boolean; days: number }[] {
  const leapMonth = leapMonthOf(year)
  const months: { month: number; leap: boolean; days: number }[] = []
  for (let month = 1; month <= 12; month += 1) {
    months.push({ month, leap: false, days: regularMonthDays(year, month) })
    if (month === leapMonth) months.push({ month, leap: true, days: leapMonthDays(year) })
  }
  return months
}

/** The lunar date of a day (local calendar day of the value); null outside 1900–2049 or before the epoch. */
export function solarToLunar(value: DateInput): LunarDate | null {
  const key = dayKey(value)
  const gregorianYear = Number(key.slice(0, 4))
  if (!key || !isLunarYearInRange(gregorianYear)) return null
  let offset = dayNumber(key) - EPOCH_DAY
  if (offset < 0) return null
  let index = 0
  while (index + 1 < YEAR_STARTS.length - 1 && YEAR_STARTS[index + 1] <= offset) index += 1
  const year = LUNAR_FIRST_YEAR + index
  offset -= YEAR_STARTS[index]
  for (const month of monthsOf(year)) {
    if (offset < month.days) return lunarDate(year, month.month, offset + 1, month.leap)
    offset -= month.days
  }
  return null
}

/** The day key of a lunar date; null outside 1900–2049, for a day the month lacks, or for a leap
 *  month the year does not have. */
export function lunarToSolar(year: number, month: number, day: number, leap = false): string | null {
  if (!isLunarYearInRange(year) || !Number.isInteger(month) || !Number.isInteger(day)) return null
  if (leap && leapMonthOf(year) !== month) return null
  let offset = YEAR_STARTS[year - LUNAR_FIRST_YEAR]
  for (const entry of monthsOf(year)) {
    if (entry.month === month && entry.leap === leap) {
      if (day < 1 || day > entry.days) return null
      return dayKeyFromNumber(EPOCH_DAY + offset + day - 1)
    }
    offset += entry.days
  }
  return null
}
