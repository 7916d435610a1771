// What a date grid shows for one day: the lunar text or festival, the rest or make-up workday flag,
// and the texts built from them. Grids ask for the same days on every redraw, so each day's record
// is computed once and kept for the life of the page.
import { isDayKey } from '../days'
import { workdayStatus, type WorkdayStatus } from '../workday-calendar'
import { solarToLunar } from './conversion'
import { festivalOf } from './festivals'

export interface DayInfo {
  key: string
  /** The lunar cell text; empty outside the lunar range. */
  lunarText: string
  lunarCaption: string
  festival: string | null
  official: WorkdayStatus | null
  /** The festival, else the lunar text. */
  cellText: string
  /** "休", "班" or empty. */
  flag: string
  hint: string
  headingMeta: string
}

const FLAGS: Readonly<Record<WorkdayStatus, string>> = { off: '休', work: '班' }
const OFFICIAL_WORDS: Readonly<Record<WorkdayStatus, string>> = { off: '放假', work: '补班' }

const cache = new Map<string, DayInfo>()

function joined(parts: readonly (string | null | undefined)[]): string {
  return parts.filter((part) => part).join(' ')
}

function buildDayInfo(key: string): DayInfo {
  const lunar = solarToLunar(key)
  const festival = festivalOf(key)
  const official = workdayStatus(key)
  const lunarText = lunar?.cellText ?? ''
  const lunarCaption = lunar?.caption ?? ''
  const cellText = festival ?? lunarText
  const flag = official ? FLAGS[official] : ''
  return {
    key,
    lunarText,
    lunarCaption,
    festival,
    official,
    cellText,
    flag,
    hint: joined([key, lunarCaption, festival, official && OFFICIAL_WORDS[official]]),
    headingMeta: joined([cellText, flag]),
  }
}

/** The record of a day key; an unreadable key gets an empty record that is not kept. */
export function dayInfo(key: string): DayInfo {
  const known = cache.get(key)
  if (known) return known
  const info = buildDayInfo(isDayKey(key) ? key : '')
  if (info.key) cache.set(key, info)
  return info
}

/** The pickers' footer text for a chosen day. */
export function dayLabel(key: string | null | undefined): string {
  if (!key) return '请选择日期'
  const info = dayInfo(key)
  const lunar = info.lunarCaption.replace(/^农历/, '')
  return joined([key, info.festival ?? lunar, info.official && OFFICIAL_WORDS[info.official]])
}

/** The meta text beside a day's heading in the calendar. */
export function headingText(key: string): string {
  return dayInfo(key).headingMeta
}
