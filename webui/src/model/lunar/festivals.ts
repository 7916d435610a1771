// The festival a day shows: fixed Gregorian days first, then two solar terms and the lunar days
// (inside the lunar range only), then the festivals on an nth weekday of a month.
import { addDaysToKey, isDayKey, weekdayOfKey } from '../days'
import { solarToLunar, type LunarDate } from './conversion'
import { DONGZHI_DECEMBER_DAYS, QINGMING_APRIL_DAYS, SOLAR_TERM_FIRST_YEAR } from './solar-term-days'

const GREGORIAN_FESTIVALS: Readonly<Record<string, string>> = {
  '01-01': '元旦',
  '02-14': '情人节',
  '03-08': '妇女节',
  '03-12': '植树节',
  '04-01': '愚人节',
  '05-01': '劳动节',
  '05-04': '五四青年节',
  '05-12': '护士节',
  '06-01': '儿童节',
  '07-01': '建党节',
  '08-01': '建军节',
  '09-03': '抗战胜利日',
  '09-10': '教师节',
  '10-01': '国庆节',
  '10-31': '万圣节',
  '12-24': '平安夜',
  '12-25': '圣诞节',
}

const LUNAR_FESTIVALS: Readonly<Record<string, string>> = {
  '1-1': '春节',
  '1-15': '元宵节',
  '2-2': '龙抬头',
  '5-5': '端午节',
  '7-7': '七夕节',
  '7-15': '中元节',
  '8-15': '中秋节',
  '9-9': '重阳节',
  '10-1': '寒衣节',
  '10-15': '下元节',
  '12-8': '腊八节',
  '12-23': '小年',
}

// Month, weekday (0 = Sunday), which occurrence.
const WEEKDAY_FESTIVALS: readonly (readonly [number, number, number, string])[] = [
  [5, 0, 2, '母亲节'],
  [6, 0, 3, '父亲节'],
  [11, 4, 4, '感恩节'],
]

/** Day of the month of a solar term in a year of the table. */
function solarTermDay(digits: string, base: number, year: number): number {
  return base + Number(digits[year - SOLAR_TERM_FIRST_YEAR])
}

function termOrLunarFestival(key: string, lunar: LunarDate): string | null {
  const year = Number(key.slice(0, 4))
  const month = Number(key.slice(5, 7))
  const day = Number(key.slice(8, 10))
  if (month === 4 && day === solarTermDay(QINGMING_APRIL_DAYS, 0, year)) return '清明节'
  if (month === 12 && day === solarTermDay(DONGZHI_DECEMBER_DAYS, 20, year)) return '冬至'
  const next = solarToLunar(addDaysToKey(key, 1))
  if (next && next.month === 1 && next.day === 1 && !next.leap) return '除夕'
  if (lunar.leap) return null
  return LUNAR_FESTIVALS[`${lunar.month}-${lunar.day}`] ?? null
}

function weekdayFestival(key: string): string | null {
  const month = Number(key.slice(5, 7))
  const day = Number(key.slice(8, 10))
  const weekday = weekdayOfKey(key)
  for (const [m, w, nth, name] of WEEKDAY_FESTIVALS) {
    if (month === m && weekday === w && Math.ceil(day / 7) === nth) return name
  }
  return null
}

/** The festival of a day key, or null. */
export function festivalOf(key: string): string | null {
  if (!isDayKey(key)) return null
  const fixed = GREGORIAN_FESTIVALS[key.slice(5)]
  if (fixed) return fixed
  const lunar = solarToLunar(key)
  const byCalendar = lunar ? termOrLunarFestival(key, lunar) : null
  return byCalendar ?? weekdayFestival(key)
}
