import { describe, expect, it } from 'vitest'
import { dayInfo, dayLabel, festivalOf, headingText } from '../../../src/model/lunar'

describe('festivals', () => {
  it.each([
    ['2024-02-09', '除夕'],
    ['2024-02-10', '春节'],
    ['2024-02-24', '元宵节'],
    ['2024-06-10', '端午节'],
    ['2024-09-17', '中秋节'],
    ['2024-02-02', '小年'],
    ['2033-09-08', '中秋节'],
    // Gregorian festivals win over lunar ones: 2023-10-01 is also 八月十七, 2001-10-01 is 八月十五.
    ['2001-10-01', '国庆节'],
    ['2024-05-12', '护士节'], // also the second Sunday of May
    ['2024-05-11', null],
    ['2025-05-11', '母亲节'],
    ['2024-06-16', '父亲节'],
    ['2024-11-28', '感恩节'],
    ['2024-11-21', null],
    ['2051-11-23', '感恩节'], // weekday festivals hold outside the lunar range
    ['2051-12-25', '圣诞节'],
    ['2050-01-22', null], // lunar new year's eve past the range
    ['1900-01-30', null],
  ])('%s is %s', (key, festival) => {
    expect(festivalOf(key)).toBe(festival)
  })

  it('shows no lunar festival in a leap month', () => {
    // 2023's leap second month: its second day is not 龙抬头, the regular month's is.
    expect(festivalOf('2023-03-23')).toBeNull()
    expect(festivalOf('2023-02-21')).toBe('龙抬头')
    // 2025 has a leap sixth month; 2025 lunar 5-5 is 端午节, leap 6-15 nothing.
    expect(festivalOf('2025-05-31')).toBe('端午节')
  })

  describe('solar terms by the ephemeris, in Beijing time', () => {
    it.each([
      [2024, '04-04'],
      [2026, '04-05'],
      [2042, '04-04'],
      [2045, '04-04'],
      [2046, '04-04'],
      [2047, '04-05'],
      [1902, '04-06'],
      [1976, '04-04'],
      [2008, '04-04'],
      [2019, '04-05'],
    ])('清明 %i is on %s', (year, monthDay) => {
      expect(festivalOf(`${year}-${monthDay}`)).toBe('清明节')
      for (const other of ['04-04', '04-05', '04-06'].filter((d) => d !== monthDay)) {
        expect(festivalOf(`${year}-${other}`)).not.toBe('清明节')
      }
    })

    it.each([
      [2037, '12-21'],
      [2021, '12-21'], // the moment falls less than a minute before midnight
      [2022, '12-22'],
      [2024, '12-21'],
      [1902, '12-23'],
      [2016, '12-21'],
      [1950, '12-22'],
    ])('冬至 %i is on %s', (year, monthDay) => {
      expect(festivalOf(`${year}-${monthDay}`)).toBe('冬至')
      for (const other of ['12-21', '12-22', '12-23'].filter((d) => d !== monthDay)) {
        expect(festivalOf(`${year}-${other}`)).not.toBe('冬至')
      }
    })
  })
})

describe('day records', () => {
  it.each([
    // key, cell text, flag, hint, heading meta, label
    ['2024-02-10', '春节', '休', '2024-02-10 农历正月初一 春节 放假', '春节 休', '2024-02-10 春节 放假'],
    ['2024-02-18', '初九', '班', '2024-02-18 农历正月初九 补班', '初九 班', '2024-02-18 正月初九 补班'],
    ['2024-04-07', '廿九', '班', '2024-04-07 农历二月廿九 补班', '廿九 班', '2024-04-07 二月廿九 补班'],
    ['2024-09-14', '十二', '班', '2024-09-14 农历八月十二 补班', '十二 班', '2024-09-14 八月十二 补班'],
    ['2024-09-16', '十四', '休', '2024-09-16 农历八月十四 放假', '十四 休', '2024-09-16 八月十四 放假'],
    ['2023-03-22', '闰二月', '', '2023-03-22 农历闰二月初一', '闰二月', '2023-03-22 闰二月初一'],
    ['2050-01-03', '', '', '2050-01-03', '', '2050-01-03'],
    ['2050-01-01', '元旦', '', '2050-01-01 元旦', '元旦', '2050-01-01 元旦'],
  ])('%s', (key, cellText, flag, hint, headingMeta, label) => {
    expect(dayInfo(key)).toMatchObject({ key, cellText, flag, hint, headingMeta })
    expect(headingText(key)).toBe(headingMeta)
    expect(dayLabel(key)).toBe(label)
  })

  it('keeps the lunar text beside a festival and the official status', () => {
    expect(dayInfo('2024-10-01')).toMatchObject({ lunarText: '廿九', lunarCaption: '农历八月廿九', festival: '国庆节', official: 'off' })
    expect(dayInfo('2027-10-01')).toMatchObject({ official: null, flag: '' })
  })

  it('gives the same record for the same day', () => {
    expect(dayInfo('2024-06-10')).toBe(dayInfo('2024-06-10'))
  })

  it('asks for a day without one', () => {
    expect(dayLabel(null)).toBe('请选择日期')
    expect(dayLabel('')).toBe('请选择日期')
    expect(dayInfo('2024-02-30')).toMatchObject({ key: '', cellText: '', hint: '' })
  })
})
