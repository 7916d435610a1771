import { describe, expect, it } from 'vitest'
import { dayKey, dayKeysBetween, parseDayKey } from '../../src/model/days'
import {
  customRuleMatchesDay,
  describeCustomRepeatRule,
  isValidRepeatRule,
  nextCustomRuleDay,
  nextRepeatDate,
  normalizeRepeatAheadCount,
  parseCustomRepeatRule,
  repeatRuleLabel,
  type CustomRepeatRule,
} from '../../src/model/repeat'

const custom = (rule: object) => `custom:${JSON.stringify(rule)}`
const next = (rule: string | null, day: string) => dayKey(nextRepeatDate(rule, day))

describe('nextRepeatDate', () => {
  it.each([
    ['daily', '2025-03-29', '2025-03-30'],
    ['daily', '2025-10-25', '2025-10-26'],
    ['weekdays', '2025-10-03', '2025-10-06'],
    ['weekdays', '2025-10-01', '2025-10-02'],
    ['statutory-workdays', '2025-09-30', '2025-10-09'],
    ['statutory-workdays', '2025-10-10', '2025-10-11'],
    ['statutory-workdays', '2027-01-01', '2027-01-04'],
    ['weekly', '2025-03-26', '2025-04-02'],
    ['after-week', '2025-10-22', '2025-10-29'],
    ['monthly', '2024-01-31', '2024-02-29'],
    ['monthly', '2024-02-29', '2024-03-29'],
    ['monthly', '2024-12-15', '2025-01-15'],
    ['unknown', '2025-01-01', ''],
    [null, '2025-01-01', ''],
    ['custom:{broken', '2025-01-01', ''],
  ])('%s after %s is %j', (rule, day, expected) => {
    expect(next(rule, day)).toBe(expected)
  })

  it('steps from the local midnight of a timestamp and answers local midnight', () => {
    const at = nextRepeatDate('daily', '2025-03-29T23:30:00')!
    expect([dayKey(at), at.getHours(), at.getMinutes()]).toEqual(['2025-03-30', 0, 0])
    expect(nextRepeatDate('daily', 'bad')).toBeNull()
  })
})

describe('parseCustomRepeatRule', () => {
  const range = { range: 'dates', start: '2025-03-01', end: '2025-03-31', frequency: 'daily' }
  const pattern = { scope: 'yearly', year: 2025, months: [3], mode: 'weekdays', weekdays: [1], start: '2025-03-01' }

  it('fills the date-range form and cleans lists', () => {
    expect(parseCustomRepeatRule(custom({ ...range, frequency: 'selected-weekdays', weekdays: [5, 1, 1, 9, 2.5, '3'] })))
      .toEqual({
        scope: 'yearly',
        year: 2025,
        months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12],
        mode: 'weekdays',
        weekdays: [1, 5],
        dates: [],
        lastDay: false,
        skipHolidays: false,
        start: '2025-03-01',
        range: 'dates',
        end: '2025-03-31',
        frequency: 'selected-weekdays',
      })
  })

  it.each([
    ['valid range', range, true],
    ['end before start', { ...range, end: '2025-02-28' }, false],
    ['impossible start', { ...range, start: '2025-02-30' }, false],
    ['unknown frequency', { ...range, frequency: 'hourly' }, false],
    ['selected weekdays without any', { ...range, frequency: 'selected-weekdays', weekdays: [7] }, false],
    ['valid pattern', pattern, true],
    ['no months', { ...pattern, months: [13] }, false],
    ['bad scope', { ...pattern, scope: 'monthly' }, false],
    ['year too early', { ...pattern, year: 1969 }, false],
    ['fractional year', { ...pattern, year: 2025.5 }, false],
    ['weekdays mode without weekdays', { ...pattern, weekdays: [] }, false],
    ['dates mode without dates', { ...pattern, mode: 'dates', dates: [] }, false],
    ['dates mode with last day only', { ...pattern, mode: 'dates', dates: [], lastDay: true }, true],
    ['interval 0', { ...pattern, weekInterval: 0 }, false],
    ['interval 53', { ...pattern, weekInterval: 53 }, false],
    ['interval 52', { ...pattern, weekInterval: 52 }, true],
  ])('%s', (_name, rule, valid) => {
    expect(parseCustomRepeatRule(custom(rule)) !== null).toBe(valid)
    expect(isValidRepeatRule(custom(rule))).toBe(valid)
  })

  it('drops a week interval where it does not apply', () => {
    expect(parseCustomRepeatRule(custom({ ...range, weekInterval: 3 }))).not.toHaveProperty('weekInterval')
    expect(parseCustomRepeatRule(custom({ ...range, weekInterval: 53 }))).not.toBeNull()
    expect(parseCustomRepeatRule(custom({ ...pattern, mode: 'dates', dates: [1], weekInterval: 0 }))).not.toHaveProperty(
      'weekInterval',
    )
  })

  it.each(['custom:', 'custom:null', 'custom:[1]', 'custom:"x"', 'daily', 42, null])('rejects %j', (text) => {
    expect(parseCustomRepeatRule(text)).toBeNull()
  })

  it('hands out copies the caller may change', () => {
    const text = custom(pattern)
    parseCustomRepeatRule(text)!.months.push(4)
    expect(parseCustomRepeatRule(text)!.months).toEqual([3])
  })

  it('accepts the plain rule values', () => {
    for (const rule of ['daily', 'weekdays', 'statutory-workdays', 'weekly', 'monthly', 'after-week']) {
      expect(isValidRepeatRule(rule)).toBe(true)
    }
    expect(isValidRepeatRule('custom')).toBe(false)
    expect(isValidRepeatRule('')).toBe(false)
  })
})

describe('custom rule days', () => {
  const matches = (rule: CustomRepeatRule, from: string, to: string) =>
    dayKeysBetween(from, to).filter((d) => customRuleMatchesDay(rule, parseDayKey(d)))

  it('counts week intervals from the week of start, across daylight saving', () => {
    const rule = parseCustomRepeatRule(
      custom({ scope: 'yearly', year: 2025, months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], mode: 'weekdays', weekdays: [1], weekInterval: 2, start: '2025-03-05' }),
    )!
    expect(matches(rule, '2025-03-01', '2025-04-15')).toEqual(['2025-03-17', '2025-03-31', '2025-04-14'])
    expect(matches(rule, '2025-10-20', '2025-11-05')).toEqual(['2025-10-27'])
  })

  it('applies the date-range frequencies and skips holidays', () => {
    const base = { range: 'dates', start: '2025-09-26', end: '2025-10-12' }
    const rule = (extra: object) => parseCustomRepeatRule(custom({ ...base, ...extra }))!
    expect(matches(rule({ frequency: 'statutory-workdays' }), '2025-09-26', '2025-10-12')).toEqual([
      '2025-09-26',
      '2025-09-28',
      '2025-09-29',
      '2025-09-30',
      '2025-10-09',
      '2025-10-10',
      '2025-10-11',
    ])
    expect(matches(rule({ frequency: 'weekdays', skipHolidays: true }), '2025-09-26', '2025-10-12')).toEqual([
      '2025-09-26',
      '2025-09-29',
      '2025-09-30',
      '2025-10-09',
      '2025-10-10',
    ])
    expect(matches(rule({ frequency: 'selected-weekdays', weekdays: [0, 6] }), '2025-10-10', '2025-10-20')).toEqual([
      '2025-10-11',
      '2025-10-12',
    ])
  })

  it('matches month days and the last day of the month', () => {
    const rule = parseCustomRepeatRule(
      custom({ scope: 'this-year', year: 2024, months: [2, 4], mode: 'dates', dates: [30, 31], lastDay: true, start: '2024-01-01' }),
    )!
    expect(matches(rule, '2024-01-01', '2024-12-31')).toEqual(['2024-02-29', '2024-04-30'])
  })

  it('stops a this-year rule after its year and a range rule after its end', () => {
    const yearRule = parseCustomRepeatRule(
      custom({ scope: 'this-year', year: 2025, months: [12], mode: 'dates', dates: [1, 15], start: '2025-01-01' }),
    )!
    expect(dayKey(nextCustomRuleDay(yearRule, '2025-11-20'))).toBe('2025-12-01')
    expect(nextCustomRuleDay(yearRule, '2025-12-15')).toBeNull()
    expect(dayKey(nextCustomRuleDay(yearRule, '2025-12-15', true))).toBe('2025-12-15')
    const rangeRule = parseCustomRepeatRule(custom({ range: 'dates', start: '2025-03-10', end: '2025-03-12', frequency: 'daily' }))!
    expect(dayKey(nextCustomRuleDay(rangeRule, '2025-01-01'))).toBe('2025-03-10')
    expect(nextCustomRuleDay(rangeRule, '2025-03-12')).toBeNull()
    expect(next(custom({ range: 'dates', start: '2025-03-10', end: '2025-03-12', frequency: 'daily' }), '2025-03-10')).toBe(
      '2025-03-11',
    )
  })

  it('gives up after the search bound when no day can match', () => {
    // February 30 never exists: the yearly rule is valid but has no day.
    const rule = parseCustomRepeatRule(custom({ scope: 'yearly', year: 2025, months: [2], mode: 'dates', dates: [30], start: '2025-01-01' }))!
    expect(nextCustomRuleDay(rule, '2025-01-01')).toBeNull()
  })
})

describe('labels and descriptions', () => {
  it.each([
    [null, '不重复'],
    ['', '不重复'],
    ['daily', '每天'],
    ['statutory-workdays', '法定工作日'],
    ['after-week', '完成后7天（原设置）'],
    ['custom:{}', '不重复'],
    ['nonsense', '不重复'],
    [custom({ range: 'dates', start: '2025-03-01', end: '2025-03-31', frequency: 'daily' }), '自定义'],
  ])('repeatRuleLabel(%j) is %s', (rule, label) => {
    expect(repeatRuleLabel(rule)).toBe(label)
  })

  it.each([
    [
      { scope: 'this-year', year: 2025, months: [1, 2, 3], mode: 'dates', dates: [1, 15], lastDay: true, skipHolidays: true, start: '2025-01-01' },
      '仅2025年，1、2、3月，每月1号、15号、最后一天，跳过法定休息日',
    ],
    [
      { scope: 'yearly', year: 2025, months: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], mode: 'weekdays', weekdays: [5, 1, 3], weekInterval: 2, start: '2025-03-03' },
      '每年，全年，每2周的周一、周三、周五，以2025/03/03所在周起算',
    ],
    [
      { range: 'dates', start: '2025-03-01', end: '2025-03-31', frequency: 'statutory-workdays', skipHolidays: true },
      '2025/03/01 - 2025/03/31，每个法定工作日',
    ],
    [
      { range: 'dates', start: '2025-03-01', end: '2025-03-31', frequency: 'selected-weekdays', weekdays: [1, 3], skipHolidays: true },
      '2025/03/01 - 2025/03/31，每周一、三，跳过法定休息日',
    ],
    [{ range: 'dates', start: '2025-03-01', end: '2025-03-31', frequency: 'weekdays' }, '2025/03/01 - 2025/03/31，周一至周五'],
  ])('describes %#', (rule, text) => {
    expect(describeCustomRepeatRule(parseCustomRepeatRule(custom(rule)))).toBe(text)
  })

  it.each([
    [5, 5],
    [0, 0],
    [100, 100],
    [101, 0],
    [-1, 0],
    [1.5, 0],
    ['3', 0],
    [null, 0],
  ])('normalizeRepeatAheadCount(%j) is %i', (value, expected) => {
    expect(normalizeRepeatAheadCount(value)).toBe(expected)
  })
})
