// Statutory days off and adjusted weekend workdays of the mainland Chinese calendar, 2024 to 2026,
// and the workday test built on them. The table is built once when the module loads and never
// changes; outside it, Monday to Friday are workdays.
import { addDaysToKey, type DateInput, dayKey, weekdayOfKey } from './days'

export type WorkdayStatus = 'off' | 'work'

// Each year: ranges of days off (both ends included; a single day stands alone), then adjusted
// workdays. Filled in this order, no day twice.
const HOLIDAY_TABLE: ReadonlyArray<{ off: readonly (string | readonly [string, string])[]; work: readonly string[] }> = [
  {
    off: [
      '2024-01-01',
      ['2024-02-10', '2024-02-17'],
      ['2024-04-04', '2024-04-06'],
      ['2024-05-01', '2024-05-05'],
      ['2024-06-08', '2024-06-10'],
      ['2024-09-15', '2024-09-17'],
      ['2024-10-01', '2024-10-07'],
    ],
    work: ['2024-02-04', '2024-02-18', '2024-04-07', '2024-04-28', '2024-05-11', '2024-09-14', '2024-09-29', '2024-10-12'],
  },
  {
    off: [
      '2025-01-01',
      ['2025-01-28', '2025-02-04'],
      ['2025-04-04', '2025-04-06'],
      ['2025-05-01', '2025-05-05'],
      ['2025-05-31', '2025-06-02'],
      ['2025-10-01', '2025-10-08'],
    ],
    work: ['2025-01-26', '2025-02-08', '2025-04-27', '2025-09-28', '2025-10-11'],
  },
  {
    off: [
      ['2026-01-01', '2026-01-03'],
      ['2026-02-15', '2026-02-23'],
      ['2026-04-04', '2026-04-06'],
      ['2026-05-01', '2026-05-05'],
      ['2026-06-19', '2026-06-21'],
      ['2026-09-25', '2026-09-27'],
      ['2026-10-01', '2026-10-07'],
    ],
    work: ['2026-01-04', '2026-02-14', '2026-02-28', '2026-05-09', '2026-09-20', '2026-10-10'],
  },
]

function buildCalendar(): ReadonlyMap<string, WorkdayStatus> {
  const map = new Map<string, WorkdayStatus>()
  for (const year of HOLIDAY_TABLE) {
    for (const entry of year.off) {
      const [from, to] = typeof entry === 'string' ? [entry, entry] : entry
      for (let day = from; day !== '' && day <= to; day = addDaysToKey(day, 1)) map.set(day, 'off')
    }
    for (const day of year.work) map.set(day, 'work')
  }
  return map
}

/** Day key → "off" (statutory day off) or "work" (adjusted workday on a weekend). */
export const statutoryWorkdayCalendar: ReadonlyMap<string, WorkdayStatus> = buildCalendar()

export function workdayStatus(key: string): WorkdayStatus | null {
  return statutoryWorkdayCalendar.get(key) ?? null
}

/** Statutory workday: the table's answer when it has one, else Monday to Friday. */
export function isStatutoryWorkday(date: DateInput): boolean {
  const key = dayKey(date)
  if (!key) return false
  const status = workdayStatus(key)
  if (status) return status === 'work'
  const weekday = weekdayOfKey(key)
  return weekday >= 1 && weekday <= 5
}
