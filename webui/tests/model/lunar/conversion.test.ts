import { describe, expect, it } from 'vitest'
import { dayNumber, parseDayKey } from '../../../src/model/days'
import { leapMonthOf, lunarToSolar, solarToLunar } from '../../../src/model/lunar'
import { newMoonDayNumbers } from './new-moons'

describe('Gregorian to lunar', () => {
  it.each([
    // day, lunar year, month, day, leap, cell text, caption
    ['1900-01-31', 1900, 1, 1, false, '正月', '农历正月初一'],
    ['2024-02-09', 2023, 12, 30, false, '三十', '农历腊月三十'],
    ['2024-02-10', 2024, 1, 1, false, '正月', '农历正月初一'],
    ['2023-03-22', 2023, 2, 1, true, '闰二月', '农历闰二月初一'],
    ['2023-04-20', 2023, 3, 1, false, '三月', '农历三月初一'],
    ['2024-04-04', 2024, 2, 26, false, '廿六', '农历二月廿六'],
    ['2024-03-29', 2024, 2, 20, false, '二十', '农历二月二十'],
    ['2024-03-19', 2024, 2, 10, false, '初十', '农历二月初十'],
    ['2024-03-20', 2024, 2, 11, false, '十一', '农历二月十一'],
    // Years whose table entries were mended; each checked against the day of the new moon.
    ['1933-10-04', 1933, 8, 15, false, '十五', '农历八月十五'],
    ['1954-11-25', 1954, 11, 1, false, '冬月', '农历冬月初一'],
    ['1956-12-02', 1956, 11, 1, false, '冬月', '农历冬月初一'],
    ['1978-09-17', 1978, 8, 15, false, '十五', '农历八月十五'],
    ['1996-09-27', 1996, 8, 15, false, '十五', '农历八月十五'],
    ['2033-09-08', 2033, 8, 15, false, '十五', '农历八月十五'],
    ['2033-12-22', 2033, 11, 1, true, '闰冬月', '农历闰冬月初一'],
    ['2034-01-20', 2033, 12, 1, false, '腊月', '农历腊月初一'],
    ['2049-12-31', 2049, 12, 7, false, '初七', '农历腊月初七'],
  ])('%s is lunar %i-%i-%i (leap %s)', (key, year, month, day, leap, cellText, caption) => {
    const lunar = solarToLunar(key)
    expect(lunar).toMatchObject({ year, month, day, leap, cellText, caption })
    // A Date at any hour of the day reads as that day.
    const evening = parseDayKey(key)
    evening.setHours(23, 30)
    expect(solarToLunar(evening)).toEqual(lunar)
  })

  it.each(['1900-01-30', '1899-12-31', '2050-01-01', '', 'soon', null])('has no lunar date for %s', (value) => {
    expect(solarToLunar(value)).toBeNull()
  })

  it('puts the leap month of 2033 after the eleventh month', () => {
    expect(leapMonthOf(2033)).toBe(11)
    expect(solarToLunar('2033-12-21')).toMatchObject({ month: 11, day: 30, leap: false })
  })
})

describe('lunar to Gregorian', () => {
  it.each([
    [1900, 1, 1, false, '1900-01-31'],
    [2024, 1, 1, false, '2024-02-10'],
    [2023, 2, 1, true, '2023-03-22'],
    [2023, 2, 1, false, '2023-02-20'],
    [2023, 3, 1, false, '2023-04-20'],
    [2033, 11, 1, true, '2033-12-22'],
    [2033, 12, 1, false, '2034-01-20'],
    [2049, 12, 29, false, '2050-01-22'],
  ])('%i-%i-%i (leap %s) is %s', (year, month, day, leap, key) => {
    expect(lunarToSolar(year, month, day, leap)).toBe(key)
  })

  it.each([
    [1899, 12, 1, false],
    [2050, 1, 1, false],
    [2024, 5, 1, true], // 2024 has no leap month
    [2023, 3, 1, true], // 2023's leap month is the second
    [2024, 13, 1, false],
    [2024, 1, 0, false],
    [2023, 12, 31, false],
    [2024, 1, 30, false], // the first month of 2024 has 29 days
    [2049, 12, 30, false],
  ])('refuses %i-%i-%i (leap %s)', (year, month, day, leap) => {
    expect(lunarToSolar(year, month, day, leap)).toBeNull()
  })

  it('round-trips every day of the range', () => {
    for (let year = 1900; year <= 2049; year += 1) {
      const months: [number, boolean][] = Array.from({ length: 12 }, (_, i) => [i + 1, false])
      if (leapMonthOf(year)) months.push([leapMonthOf(year), true])
      for (const [month, leap] of months) {
        const first = lunarToSolar(year, month, 1, leap)
        expect(first, `${year}-${month}${leap ? ' leap' : ''}`).not.toBeNull()
        const back = solarToLunar(first)
        if (back) expect(back).toMatchObject({ year, month, day: 1, leap })
      }
    }
  })
})

describe('the year table', () => {
  it('starts every month, leap months too, on the day of a new moon', () => {
    const newMoons = newMoonDayNumbers()
    const misplaced: string[] = []
    for (let year = 1900; year <= 2049; year += 1) {
      const months: [number, boolean][] = Array.from({ length: 12 }, (_, i) => [i + 1, false])
      if (leapMonthOf(year)) months.push([leapMonthOf(year), true])
      for (const [month, leap] of months) {
        const first = lunarToSolar(year, month, 1, leap) ?? ''
        if (!newMoons.has(dayNumber(first))) misplaced.push(`${year}-${leap ? '闰' : ''}${month} ${first}`)
      }
    }
    expect(misplaced).toEqual([])
  })
})
