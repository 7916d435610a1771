// The advanced reminder cycle: the form an item's follow-up reminder gives, the cycle the form
// sends, its checks in order, the time slots, and the summary and next times of the preview.
import { describe, expect, it } from 'vitest'
import {
  cycleDraftFrom,
  cycleOf,
  cycleProblem,
  cycleSummary,
  firstReminderTime,
  followReminderTime,
  nextCycleTimes,
  nextFreeSlot,
  type CycleDraft,
} from '../../../src/model/pickers'
import { buildFollowUpReminder, followUpSettings } from '../../../src/model/reminders'

const base = { day: '2025-05-20', time: '08:30' }
const fresh = cycleDraftFrom(null, base, false)
const draft = (patch: Partial<CycleDraft>): CycleDraft => ({ ...fresh, ...patch })
const ms = (text: string) => new Date(text).getTime()
const NOW = ms('2025-05-14T10:00:00')
const LATER = ms('2025-05-20T08:30:00')

describe('starting form', () => {
  it('defaults to no cycle: every 3 days, 30 minutes, until done (a limit of 3 in the timeline), slots at the reminder time', () => {
    expect(fresh).toMatchObject({ choice: 'none', everyDays: 3, hours: 0, minutes: 30, untilDone: true, count: 3, times: ['08:30'], weekdays: [2], monthDay: 20 })
    expect(cycleDraftFrom(null, base, true)).toMatchObject({ untilDone: false, count: 3 })
  })

  it.each([
    ['a weekly calendar rule', { mode: 'calendar', intervalMinutes: 1440, count: 4, calendarRule: { frequency: 'weekly', times: ['21:00', '07:00'], weekdays: [5, 1] } }, { choice: 'weekly', times: ['07:00', '21:00'], weekdays: [1, 5], untilDone: false, count: 4, timesEdited: true }],
    ['a monthly rule on chosen months', { mode: 'calendar', intervalMinutes: 1440, count: null, calendarRule: { frequency: 'monthly', times: ['09:00'], monthDay: 'last', months: [2] } }, { choice: 'monthly', monthDay: 'last', allMonths: false, months: [2], untilDone: true }],
    ['a one-day calendar cycle', { mode: 'calendar', intervalMinutes: 1440, count: null }, { choice: 'daily', timesEdited: false }],
    ['a four-day calendar cycle', { mode: 'calendar', intervalMinutes: 5760, count: null }, { choice: 'interval', intervalKind: 'days', everyDays: 4 }],
    ['an interval cycle', { mode: 'interval', intervalMinutes: 95, count: 2 }, { choice: 'interval', intervalKind: 'minutes', hours: 1, minutes: 35, untilDone: false, count: 2 }],
  ])('starts from %s', (_what, existing, expected) => {
    expect(cycleDraftFrom(existing, base, false)).toMatchObject(expected)
  })

  it('reads a stored follow-up reminder back into the same cycle it was made from', () => {
    const sent = cycleOf(draft({ choice: 'weekly', weekdays: [1, 3], untilDone: false, count: 5 }))!
    const stored = { ...buildFollowUpReminder('2025-05-20T08:30:00.000', sent)!, status: 'scheduled' as const, id: 'f1' }
    expect(cycleOf(cycleDraftFrom(followUpSettings([stored]), base, false))).toEqual(sent)
  })

  it('lets the slots follow the reminder time until the user edits one', () => {
    expect(followReminderTime(fresh, '10:15').times).toEqual(['10:15'])
    expect(followReminderTime(draft({ times: ['09:00'], timesEdited: true }), '10:15').times).toEqual(['09:00'])
  })
})

describe('time slots', () => {
  it.each([
    [['08:30'], '18:00'],
    [['18:00', '19:00'], '20:00'],
    [['08:30', '18:00', '20:00'], '19:00'],
    [['18:00', '19:00', '20:00', '21:00', '22:00', '23:00'], null],
  ])('after %j the next slot is %s', (times, slot) => {
    expect(nextFreeSlot(times)).toBe(slot)
  })
})

describe('sent cycle', () => {
  it.each([
    ['no cycle', draft({}), null],
    ['daily at the reminder time', draft({ choice: 'daily' }), { mode: 'calendar', intervalMinutes: 1440, count: null }],
    ['daily with edited slots', draft({ choice: 'daily', times: ['20:00', '08:30'], timesEdited: true }), { mode: 'calendar', intervalMinutes: 1440, count: null, calendarRule: { frequency: 'daily', times: ['08:30', '20:00'] } }],
    ['weekly', draft({ choice: 'weekly', weekdays: [5, 1], untilDone: false, count: 2 }), { mode: 'calendar', intervalMinutes: 1440, count: 2, calendarRule: { frequency: 'weekly', times: ['08:30'], weekdays: [1, 5] } }],
    ['monthly all year', draft({ choice: 'monthly', monthDay: 15 }), { mode: 'calendar', intervalMinutes: 1440, count: null, calendarRule: { frequency: 'monthly', times: ['08:30'], monthDay: 15 } }],
    ['monthly in chosen months', draft({ choice: 'monthly', allMonths: false, months: [12, 3], monthDay: 'last' }), { mode: 'calendar', intervalMinutes: 1440, count: null, calendarRule: { frequency: 'monthly', times: ['08:30'], monthDay: 'last', months: [3, 12] } }],
    ['every 5 days', draft({ choice: 'interval', everyDays: 5 }), { mode: 'calendar', intervalMinutes: 7200, count: null }],
    ['every 2 hours 15 minutes', draft({ choice: 'interval', intervalKind: 'minutes', hours: 2, minutes: 15 }), { mode: 'interval', intervalMinutes: 135, count: null }],
  ])('%s', (_what, form, cycle) => {
    expect(cycleOf(form)).toEqual(cycle)
  })
})

describe('checks, first failing shown', () => {
  it.each([
    ['an invalid time', draft({ choice: 'weekly', weekdays: [] }), null, true, '请选择有效的提醒时间'],
    ['a week without days', draft({ choice: 'weekly', weekdays: [] }), LATER, true, '请至少选择一个提醒星期'],
    ['chosen months without a month', draft({ choice: 'monthly', allMonths: false, months: [] }), LATER, true, '请至少选择一个提醒月份'],
    ['two equal slots', draft({ choice: 'daily', times: ['09:00', '09:00'], timesEdited: true }), LATER, true, '提醒时间不能重复'],
    ['day 31 in February only', draft({ choice: 'monthly', allMonths: false, months: [2], monthDay: 31 }), LATER, true, '所选月份没有该日期，请调整日期或选择最后一天'],
    ['day 29 in February only (leap years have it)', draft({ choice: 'monthly', allMonths: false, months: [2], monthDay: 29 }), LATER, true, ''],
    ['a changed time in the past', draft({}), ms('2025-05-14T09:00:00'), true, '请选择未来的提醒时间'],
    ['an unchanged time in the past', draft({}), ms('2025-05-14T09:00:00'), false, ''],
    ['0 hours 4 minutes', draft({ choice: 'interval', intervalKind: 'minutes', hours: 0, minutes: 4 }), LATER, true, '循环间隔需为 5 分钟到 24 小时'],
    ['24 hours 1 minute', draft({ choice: 'interval', intervalKind: 'minutes', hours: 24, minutes: 1 }), LATER, true, '循环间隔需为 5 分钟到 24 小时'],
    ['24 hours 0 minutes', draft({ choice: 'interval', intervalKind: 'minutes', hours: 24, minutes: 0 }), LATER, true, ''],
    ['an empty hour field', draft({ choice: 'interval', intervalKind: 'minutes', hours: Number.NaN, minutes: 30 }), LATER, true, '循环间隔需为 5 分钟到 24 小时'],
    ['every day as an interval', draft({ choice: 'interval', everyDays: 1 }), LATER, true, '请输入 2 到 365 天的循环间隔'],
    ['366 days', draft({ choice: 'interval', everyDays: 366 }), LATER, true, '请输入 2 到 365 天的循环间隔'],
    ['21 reminders', draft({ choice: 'daily', untilDone: false, count: 21 }), LATER, true, '请输入 1 到 20 次的提醒次数'],
    ['a count while until done', draft({ choice: 'daily', untilDone: true, count: 0 }), LATER, true, ''],
  ])('%s', (_what, form, at, changed, problem) => {
    expect(cycleProblem(form, at, changed, NOW)).toBe(problem)
  })
})

describe('preview', () => {
  it.each([
    ['daily', draft({ choice: 'daily', times: ['20:00', '08:30'], timesEdited: true }), '每天 08:30、20:00 · 直到完成'],
    ['weekly', draft({ choice: 'weekly', weekdays: [0, 1, 3], untilDone: false, count: 2 }), '每周一、三、日 08:30 · 首次后再提醒 2 次'],
    ['monthly', draft({ choice: 'monthly', monthDay: 'last' }), '每月最后一天 08:30 · 直到完成'],
    ['in chosen months', draft({ choice: 'monthly', allMonths: false, months: [10, 1], monthDay: 5 }), '每年 1、10 月5日 08:30 · 直到完成'],
    ['every n days', draft({ choice: 'interval', everyDays: 4 }), '每隔 4 天 08:30 · 直到完成'],
    ['an interval', draft({ choice: 'interval', intervalKind: 'minutes', hours: 1, minutes: 5 }), '每 1 小时 5 分钟 · 直到完成'],
    ['no cycle', draft({}), ''],
  ])('summarises %s', (_what, form, text) => {
    expect(cycleSummary(form, '08:30')).toBe(text)
  })

  it('lists the reminders after the first: the count, or five until done', () => {
    const weekly = draft({ choice: 'weekly', weekdays: [1, 5], untilDone: false, count: 3 })
    const first = firstReminderTime(weekly, LATER)
    // 2025-05-20 is a Tuesday: the rule's first time is Friday's.
    expect(new Date(first).getDate()).toBe(23)
    expect(nextCycleTimes(weekly, first)).toEqual(['05-26 08:30', '05-30 08:30', '06-02 08:30'])
    const interval = draft({ choice: 'interval', intervalKind: 'minutes', hours: 0, minutes: 45 })
    expect(firstReminderTime(interval, LATER)).toBe(LATER)
    expect(nextCycleTimes(interval, LATER)).toEqual(['05-20 09:15', '05-20 10:00', '05-20 10:45', '05-20 11:30', '05-20 12:15'])
  })

  it('keeps the clock of a day cycle across a daylight-saving change', () => {
    const every2 = draft({ choice: 'interval', everyDays: 2, untilDone: false, count: 2 })
    expect(nextCycleTimes(every2, ms('2025-03-29T08:30:00'))).toEqual(['03-31 08:30', '04-02 08:30'])
  })
})
