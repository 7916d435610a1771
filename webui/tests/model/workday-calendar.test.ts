import { describe, expect, it } from 'vitest'
import { dayKeysBetween, parseDayKey } from '../../src/model/days'
import { isStatutoryWorkday, statutoryWorkdayCalendar, workdayStatus } from '../../src/model/workday-calendar'

describe('statutory workday calendar', () => {
  it.each([
    ['2026-01-04', true], // Sunday, adjusted workday
    ['2025-02-08', true], // Saturday, adjusted workday
    ['2025-10-08', false], // Wednesday, holiday
    ['2027-01-02', false], // Saturday of a year without table
    ['2027-01-04', true], // Monday of a year without table
    ['2024-02-18', true],
    ['2024-02-17', false],
    ['2024-04-07', true], // Sunday, adjusted workday before Qingming
    ['2024-09-14', true], // Saturday, adjusted workday before Mid-Autumn
    ['2025-09-30', true],
    ['2025-10-11', true],
    ['2026-02-23', false],
    ['2023-12-29', true],
  ])('isStatutoryWorkday(%s) is %s', (day, expected) => {
    expect(isStatutoryWorkday(day)).toBe(expected)
    expect(isStatutoryWorkday(parseDayKey(day))).toBe(expected)
  })

  it('holds exactly the listed days', () => {
    const counts = { off: 0, work: 0 }
    for (const status of statutoryWorkdayCalendar.values()) counts[status] += 1
    // 2024: 1+8+3+5+3+3+7 off, 8 work; 2025: 1+8+3+5+3+8 off, 5 work; 2026: 3+9+3+5+3+3+7 off, 6 work.
    expect(counts).toEqual({ off: 30 + 28 + 33, work: 19 })
    expect(workdayStatus('2025-01-28')).toBe('off')
    expect(workdayStatus('2025-02-04')).toBe('off')
    expect(workdayStatus('2025-02-05')).toBeNull()
    expect(workdayStatus('2025-04-27')).toBe('work')
    for (const day of dayKeysBetween('2026-09-25', '2026-09-27')) expect(workdayStatus(day)).toBe('off')
  })

  it('lists adjusted workdays only on weekends', () => {
    for (const [day, status] of statutoryWorkdayCalendar) {
      if (status === 'work') expect([0, 6]).toContain(parseDayKey(day).getDay())
    }
  })

  it('answers false for an unreadable day', () => {
    expect(isStatutoryWorkday('soon')).toBe(false)
    expect(isStatutoryWorkday(null)).toBe(false)
  })
})
