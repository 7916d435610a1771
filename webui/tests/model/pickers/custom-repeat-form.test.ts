// The custom repeat dialog's form: where it starts, the rule text it makes, its status texts, the
// coverage note of the rest-day data, and the next dates.
import { describe, expect, it } from 'vitest'
import {
  coverageNote,
  customRepeatDraft,
  customRepeatStatus,
  customRuleText,
  offersSkipHolidays,
  offersWeekInterval,
  thisYearOnly,
  type CustomRepeatDraft,
} from '../../../src/model/pickers'
import { parseCustomRepeatRule } from '../../../src/model/repeat'

const TODAY = '2025-05-14'
const start = customRepeatDraft(null, TODAY)
const draft = (patch: Partial<CustomRepeatDraft>): CustomRepeatDraft => ({ ...start, ...patch })
const custom = (rule: object) => `custom:${JSON.stringify(rule)}`

describe('starting form', () => {
  it('defaults to statutory workdays from today to the end of the month, with this month as the month pattern', () => {
    expect(start).toMatchObject({ form: 'range', start: TODAY, end: '2025-05-31', frequency: 'statutory-workdays', scope: 'this-year', year: 2025, months: [5], mode: 'weekdays', weekdays: [], dates: [1], lastDay: false, skipHolidays: false })
    expect(customRepeatDraft(null, '2024-02-03').end).toBe('2024-02-29')
  })

  it.each([
    ['a range rule', custom({ range: 'dates', start: '2025-06-01', end: '2025-06-30', frequency: 'selected-weekdays', weekdays: [2, 4], weekInterval: 2 })],
    ['a month rule', custom({ scope: 'yearly', year: 2025, months: [1, 7], mode: 'dates', weekdays: [], dates: [1, 15], lastDay: true, skipHolidays: true, start: '2025-01-01' })],
  ])('reopens %s as the same rule', (_what, rule) => {
    expect(parseCustomRepeatRule(customRuleText(customRepeatDraft(rule, TODAY)))).toEqual(parseCustomRepeatRule(rule))
  })

  it('"仅本年" counts from today', () => {
    expect(thisYearOnly(draft({ form: 'months', scope: 'yearly', year: 2020, start: '2020-01-01' }), TODAY)).toMatchObject({ scope: 'this-year', year: 2025, start: TODAY })
  })
})

describe('rule text', () => {
  it('sends only the chosen form, without hidden switches', () => {
    const text = customRuleText(draft({ frequency: 'statutory-workdays', skipHolidays: true, weekdays: [1], weekInterval: 3 }))
    expect(JSON.parse(text.slice('custom:'.length))).toEqual({ range: 'dates', start: TODAY, end: '2025-05-31', frequency: 'statutory-workdays', weekdays: [], skipHolidays: false })
    const months = customRuleText(draft({ form: 'months', mode: 'dates', weekdays: [3], dates: [5], weekInterval: 2 }))
    expect(JSON.parse(months.slice('custom:'.length))).toEqual({ scope: 'this-year', year: 2025, months: [5], mode: 'dates', weekdays: [], dates: [5], lastDay: false, skipHolidays: false, start: TODAY })
  })

  it('offers the skip switch and the week interval where they apply', () => {
    expect([offersSkipHolidays(start), offersWeekInterval(start)]).toEqual([false, false])
    expect([offersSkipHolidays(draft({ frequency: 'daily' })), offersWeekInterval(draft({ frequency: 'daily' }))]).toEqual([true, false])
    expect(offersWeekInterval(draft({ frequency: 'selected-weekdays' }))).toBe(true)
    expect(offersWeekInterval(draft({ form: 'months', mode: 'weekdays' }))).toBe(true)
    expect(offersWeekInterval(draft({ form: 'months', mode: 'dates' }))).toBe(false)
  })
})

describe('status', () => {
  it.each([
    ['weekdays needed in a range', draft({ frequency: 'selected-weekdays', weekdays: [] }), '请至少选择一个星期'],
    ['weekdays needed in months', draft({ form: 'months', mode: 'weekdays', weekdays: [] }), '请至少选择一个星期'],
    ['an end before the start', draft({ end: '2025-05-01' }), '请选择有效的起止日期及重复方式'],
    ['no month', draft({ form: 'months', mode: 'dates', months: [] }), '请选择月份及出现日期'],
    ['no day of the month', draft({ form: 'months', mode: 'dates', dates: [], lastDay: false }), '请选择月份及出现日期'],
  ])('%s', (_what, form, text) => {
    expect(customRepeatStatus(form, TODAY)).toEqual({ rule: null, text, next: [], nextText: '' })
  })

  it('describes a valid rule and lists up to four dates from today', () => {
    const status = customRepeatStatus(draft({ frequency: 'selected-weekdays', weekdays: [3, 5] }), TODAY)
    expect(status.text).toBe('2025/05/14 - 2025/05/31，每周三、五')
    expect(status.next).toEqual(['2025-05-14', '2025-05-16', '2025-05-21', '2025-05-23'])
    expect(status.nextText).toBe('接下来：5月14日、5月16日、5月21日、5月23日')
  })

  it('skips the statutory days off of the range', () => {
    // 2025-05-31 to 2025-06-02 is the Dragon Boat break.
    const status = customRepeatStatus(draft({ start: '2025-05-29', end: '2025-06-04' }), TODAY)
    expect(status.next).toEqual(['2025-05-29', '2025-05-30', '2025-06-03', '2025-06-04'])
  })

  it('says when nothing is left of the range', () => {
    const status = customRepeatStatus(draft({ start: '2025-05-01', end: '2025-05-10' }), TODAY)
    expect(status.next).toEqual([])
    expect(status.nextText).toBe('所选范围已无符合日期，请调整选择。')
  })
})

describe('coverage note', () => {
  const outside = '班休数据目前覆盖2024—2026年；未收录年份暂按周一至周五计算。'
  const inside = '按全国统一放假调休安排，包含周末补班。'
  it.each([
    ['statutory workdays inside the table', draft({}), inside],
    ['statutory workdays into 2027', draft({ end: '2027-01-05' }), outside],
    ['a range starting in 2023 that skips holidays', draft({ frequency: 'daily', start: '2023-12-30', skipHolidays: true }), outside],
    ['a daily range that keeps holidays', draft({ frequency: 'daily' }), ''],
    ['months every year skipping holidays', draft({ form: 'months', scope: 'yearly', skipHolidays: true }), outside],
    ['months of this year skipping holidays', draft({ form: 'months', skipHolidays: true }), inside],
  ])('%s', (_what, form, note) => {
    expect(coverageNote(form)).toBe(note)
  })
})
