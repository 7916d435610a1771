import { describe, expect, it } from 'vitest'
import { dayKey, toLocalTimestamp } from '../../src/model/days'
import {
  advancedReminderDueTime,
  deferForQuietHours,
  deliveryTime,
  isCurrentOccurrence,
  isReminderLive,
  isValidReminderCalendarRule,
  nextCycleSlot,
  nextReminderCalendarTime,
  normalizeCycleInterval,
  occurrenceLastDay,
  type ReminderRecord,
} from '../../src/model/reminders'
import { reminderDayKey } from '../../src/model/reminders/time'

/** Local wall-clock instant (month 1-based), so the cases mean the same in every zone. */
function at(y: number, m: number, d: number, h = 0, min = 0): number {
  return new Date(y, m - 1, d, h, min).getTime()
}
function ts(y: number, m: number, d: number, h = 0, min = 0): string {
  return toLocalTimestamp(at(y, m, d, h, min))
}

const NIGHT = { enabled: true, start: '22:00', end: '07:00' }
const LUNCH = { enabled: true, start: '12:00', end: '13:30' }

describe('quiet hours', () => {
  it.each([
    ['23:30 waits for the morning', NIGHT, at(2025, 3, 10, 23, 30), at(2025, 3, 11, 7)],
    ['06:59 waits until 07:00 the same day', NIGHT, at(2025, 3, 11, 6, 59), at(2025, 3, 11, 7)],
    ['07:00 is outside', NIGHT, at(2025, 3, 11, 7), at(2025, 3, 11, 7)],
    ['22:00 is inside', NIGHT, at(2025, 3, 10, 22), at(2025, 3, 11, 7)],
    ['a window inside one day', LUNCH, at(2025, 3, 10, 12, 45), at(2025, 3, 10, 13, 30)],
    ['its end is outside', LUNCH, at(2025, 3, 10, 13, 30), at(2025, 3, 10, 13, 30)],
    ['start equal to end defers nothing', { enabled: true, start: '13:00', end: '13:00' }, at(2025, 3, 10, 13), at(2025, 3, 10, 13)],
    ['switched off', { ...NIGHT, enabled: false }, at(2025, 3, 10, 23), at(2025, 3, 10, 23)],
    ['a clock that is not HH:MM', { enabled: true, start: '7:00', end: '22:00' }, at(2025, 3, 10, 8), at(2025, 3, 10, 8)],
    ['a clock past 23:59', { enabled: true, start: '24:00', end: '07:00' }, at(2025, 3, 10, 3), at(2025, 3, 10, 3)],
  ])('%s', (_name, quiet, time, expected) => {
    expect(deferForQuietHours(time, quiet)).toBe(expected)
  })

  it('drops seconds when it moves a time', () => {
    const time = new Date(2025, 2, 10, 23, 30, 17, 250).getTime()
    expect(deferForQuietHours(time, NIGHT)).toBe(at(2025, 3, 11, 7))
  })

  it.each([
    ['a future time: its deferred time', at(2025, 3, 10, 23), at(2025, 3, 10, 21), at(2025, 3, 11, 7)],
    ['a missed time, now outside: now', at(2025, 3, 10, 9), at(2025, 3, 10, 10), at(2025, 3, 10, 10)],
    ['a missed time, now quiet: end of quiet hours', at(2025, 3, 10, 9), at(2025, 3, 10, 23), at(2025, 3, 11, 7)],
    ['a missed quiet time: deferred time when later than now', at(2025, 3, 11, 6), at(2025, 3, 11, 6, 30), at(2025, 3, 11, 7)],
  ])('delivery of %s', (_name, time, now, expected) => {
    expect(deliveryTime(time, now, NIGHT)).toBe(expected)
  })
})

describe('liveness and occurrences', () => {
  const since = at(2025, 3, 10, 10)
  const repeating = { repeatRule: 'daily', dueDate: '2025-03-10T00:00:00' }
  it.each([
    ['later than since', ts(2025, 3, 10, 11), null, true],
    ['missed earlier today', ts(2025, 3, 10, 8), null, true],
    ['from yesterday: stale', ts(2025, 3, 9, 8), null, false],
    ['the evening before a repeating occurrence due today', ts(2025, 3, 9, 20), repeating, true],
    ['two days before a repeating occurrence', ts(2025, 3, 8, 20), repeating, false],
    ['the evening before, legacy rule', ts(2025, 3, 9, 20), { ...repeating, repeatRule: 'after-week' }, false],
    ['unreadable', 'soon', null, false],
  ])('%s', (_name, time, owner, expected) => {
    expect(isReminderLive(time, since, null, owner)).toBe(expected)
  })

  it('counts a reminder held back into today by quiet hours as live', () => {
    const morning = at(2025, 3, 11, 8)
    expect(isReminderLive(ts(2025, 3, 10, 23), morning, NIGHT)).toBe(true)
    expect(isReminderLive(ts(2025, 3, 10, 23), morning, null)).toBe(false)
  })

  it.each([
    ['no rule', { remindAt: ts(2025, 3, 1, 9) }, true],
    ['legacy rule', { repeatRule: 'after-week', remindAt: ts(2025, 3, 1, 9) }, true],
    ['past occurrence', { repeatRule: 'daily', dueDate: '2025-03-09T00:00:00', remindAt: ts(2025, 3, 9, 9) }, false],
    ['reminder today', { repeatRule: 'daily', dueDate: '2025-03-11T00:00:00', remindAt: ts(2025, 3, 10, 20) }, true],
    ['range still running', { repeatRule: 'weekly', dueDate: '2025-03-08T00:00:00', dueEndDate: '2025-03-12T00:00:00' }, true],
  ])('current occurrence: %s', (_name, owner, expected) => {
    expect(isCurrentOccurrence(owner, at(2025, 3, 10, 12))).toBe(expected)
  })

  it('takes the later of reminder day and end day as the last day', () => {
    expect(occurrenceLastDay({ dueDate: '2025-03-10T00:00:00', remindAt: ts(2025, 3, 12, 9) })).toBe('2025-03-12')
    expect(occurrenceLastDay({ dueDate: '2025-03-10T00:00:00', dueEndDate: '2025-03-14T00:00:00' })).toBe('2025-03-14')
    expect(occurrenceLastDay({})).toBe('')
  })
})

describe('calendar rules', () => {
  it.each([
    ['daily, one time', { frequency: 'daily', times: ['08:00'] }, true],
    ['seven times', { frequency: 'daily', times: ['01:00', '02:00', '03:00', '04:00', '05:00', '06:00', '07:00'] }, false],
    ['no time', { frequency: 'daily', times: [] }, false],
    ['repeated time', { frequency: 'daily', times: ['08:00', '08:00'] }, false],
    ['bad clock', { frequency: 'daily', times: ['24:00'] }, false],
    ['weekly without weekdays', { frequency: 'weekly', times: ['08:00'], weekdays: [] }, false],
    ['weekly with weekday 7', { frequency: 'weekly', times: ['08:00'], weekdays: [7] }, false],
    ['monthly 30 in February only', { frequency: 'monthly', times: ['08:00'], months: [2], monthDay: 30 }, false],
    ['monthly 30 in February and March', { frequency: 'monthly', times: ['08:00'], months: [2, 3], monthDay: 30 }, true],
    ['monthly 29 in February (leap year judged)', { frequency: 'monthly', times: ['08:00'], months: [2], monthDay: 29 }, true],
    ['monthly 31, any month', { frequency: 'monthly', times: ['08:00'], monthDay: 31 }, true],
    ['monthly last day', { frequency: 'monthly', times: ['08:00'], monthDay: 'last' }, true],
    ['monthly day 0', { frequency: 'monthly', times: ['08:00'], monthDay: 0 }, false],
    ['unknown frequency', { frequency: 'yearly', times: ['08:00'] }, false],
    ['not an object', 'daily', false],
  ])('%s', (_name, rule, valid) => {
    expect(isValidReminderCalendarRule(rule)).toBe(valid)
  })

  it.each([
    ['weekly Monday, asked Monday noon', { frequency: 'weekly', times: ['20:00', '08:00'], weekdays: [1] }, at(2025, 3, 10, 12), at(2025, 3, 10, 20)],
    ['weekly Monday, asked Monday night', { frequency: 'weekly', times: ['08:00', '20:00'], weekdays: [1] }, at(2025, 3, 10, 21), at(2025, 3, 17, 8)],
    ['a time equal to from counts', { frequency: 'daily', times: ['08:00'] }, at(2025, 3, 10, 8), at(2025, 3, 10, 8)],
    ['monthly 30 skips February', { frequency: 'monthly', times: ['09:00'], months: [2, 3], monthDay: 30 }, at(2025, 2, 1), at(2025, 3, 30, 9)],
    ['monthly last day of February', { frequency: 'monthly', times: ['09:00'], monthDay: 'last' }, at(2024, 2, 10), at(2024, 2, 29, 9)],
    ['February 29 waits for a leap year', { frequency: 'monthly', times: ['09:00'], months: [2], monthDay: 29 }, at(2025, 3, 1), at(2028, 2, 29, 9)],
  ])('next time: %s', (_name, rule, from, expected) => {
    expect(nextReminderCalendarTime(rule, from)).toBe(expected)
  })

  it('answers null for an invalid rule or time', () => {
    expect(nextReminderCalendarTime({ frequency: 'weekly', times: ['08:00'] }, at(2025, 3, 10))).toBeNull()
    expect(nextReminderCalendarTime({ frequency: 'daily', times: ['08:00'] }, Number.NaN)).toBeNull()
  })
})

describe('cycle intervals and slots', () => {
  it.each([
    [3, 'interval', 5],
    [29.9, 'interval', 29],
    [5000, 'interval', 1440],
    [5000, 'other', 5000],
    [20000, undefined, 10080],
    [2 * 1440 + 100, 'calendar', 2880],
    [400 * 1440, 'calendar', 365 * 1440],
    [10, 'calendar', 1440],
    ['30', 'interval', 30],
    [null, 'interval', null],
    ['soon', 'interval', null],
    [Number.NaN, 'calendar', null],
  ])('normalise %s minutes in mode %s', (minutes, mode, expected) => {
    expect(normalizeCycleInterval(minutes, mode)).toBe(expected)
  })

  const everyTwoDays: ReminderRecord = { cycleMode: 'calendar', repeatIntervalMinutes: 2880 }
  it.each([
    ['before the second day', at(2025, 3, 2), at(2025, 3, 3, 9), 1],
    ['on the third day after 09:00', at(2025, 3, 3, 10), at(2025, 3, 5, 9), 2],
    ['on the fourth day', at(2025, 3, 4), at(2025, 3, 5, 9), 2],
    ['before the base', at(2025, 2, 20), at(2025, 3, 1, 9), 0],
  ])('calendar cycle of 2 days from 03-01 09:00, %s', (_name, from, nextAt, slots) => {
    expect(nextCycleSlot(everyTwoDays, ts(2025, 3, 1, 9), from)).toEqual({ nextAt, slots })
  })

  it('keeps the clock of a calendar cycle across a daylight-saving change', () => {
    // Berlin moves its clocks on 2025-03-30; a daily cycle stays at 09:00 through it.
    const slot = nextCycleSlot({ cycleMode: 'calendar', repeatIntervalMinutes: 1440 }, ts(2025, 3, 29, 9), at(2025, 3, 31))
    expect(new Date(slot!.nextAt).getHours()).toBe(9)
  })

  it('walks a calendar rule from the base, slot by slot', () => {
    const reminder: ReminderRecord = {
      calendarRule: { frequency: 'daily', times: ['08:00', '20:00'] },
      repeatRemaining: 2,
    }
    const base = ts(2025, 3, 10, 8)
    expect(nextCycleSlot(reminder, base, at(2025, 3, 10, 7))).toEqual({ nextAt: at(2025, 3, 10, 8), slots: 0 })
    expect(nextCycleSlot(reminder, base, at(2025, 3, 10, 12))).toEqual({ nextAt: at(2025, 3, 10, 20), slots: 1 })
    expect(nextCycleSlot(reminder, base, at(2025, 3, 11, 0))).toEqual({ nextAt: at(2025, 3, 11, 8), slots: 2 })
    expect(nextCycleSlot(reminder, base, at(2025, 3, 11, 9))).toBeNull()
    expect(nextCycleSlot({ ...reminder, repeatUntilDone: true }, base, at(2025, 3, 20, 9))).toEqual({
      nextAt: at(2025, 3, 20, 20),
      slots: 0,
    })
  })

  it('has no slot without a cycle', () => {
    expect(nextCycleSlot({ repeatIntervalMinutes: 30 }, ts(2025, 3, 10), at(2025, 3, 11))).toBeNull()
    expect(nextCycleSlot({ cycleMode: 'interval', repeatIntervalMinutes: 0 }, ts(2025, 3, 10), at(2025, 3, 11))).toBeNull()
  })
})

describe('due time of an advanced reminder', () => {
  const now = at(2025, 3, 10, 10)
  const scheduled = (fields: ReminderRecord): ReminderRecord => ({ status: 'scheduled', ...fields })

  it('is its own time while that is live, cyclic or not', () => {
    const remindAt = ts(2025, 3, 10, 8)
    expect(advancedReminderDueTime(scheduled({ remindAt }), now, null)).toBe(remindAt)
    expect(advancedReminderDueTime(scheduled({ remindAt, cycleMode: 'interval', repeatIntervalMinutes: 30 }), now, null)).toBe(
      remindAt,
    )
    expect(advancedReminderDueTime({ remindAt, status: 'fired' }, now, null)).toBeNull()
  })

  it.each([
    ['three repetitions left: the 00:00 slot (slot 2)', 3, false, ts(2025, 3, 10, 0)],
    ['one repetition left: nothing', 1, false, null],
    ['until done: the 00:00 slot', 0, true, ts(2025, 3, 10, 0)],
  ])('every 30 minutes from 23:00 yesterday, %s', (_name, repeatRemaining, repeatUntilDone, expected) => {
    const reminder = scheduled({
      remindAt: ts(2025, 3, 9, 23),
      cycleMode: 'interval',
      repeatIntervalMinutes: 30,
      repeatRemaining,
      repeatUntilDone,
    })
    expect(advancedReminderDueTime(reminder, now, null)).toBe(expected)
  })

  it('stops a calendar-rule reminder at the next occurrence of its repeating to-do', () => {
    const owner = { repeatRule: 'daily', dueDate: '2025-03-09T00:00:00', remindAt: ts(2025, 3, 9, 9) }
    const reminder = scheduled({
      remindAt: ts(2025, 3, 9, 8),
      cycleMode: 'interval',
      repeatIntervalMinutes: 60,
      repeatUntilDone: true,
      calendarRule: { frequency: 'daily', times: ['08:00', '20:00'] },
    })
    // The next occurrence's reminder is 03-10 09:00: the 03-10 08:00 slot is still before it.
    expect(advancedReminderDueTime(reminder, at(2025, 3, 10, 8, 30), null, owner)).toBe(ts(2025, 3, 10, 8))
    // From then on the next occurrence owns the reminders.
    expect(advancedReminderDueTime(reminder, at(2025, 3, 10, 9), null, owner)).toBeNull()
    // A reminder without a rule runs on.
    const plain = { ...reminder, calendarRule: undefined }
    expect(advancedReminderDueTime(plain, at(2025, 3, 10, 9), null, owner)).toBe(ts(2025, 3, 10, 0))
  })

  it('gives nothing for unreadable data', () => {
    expect(advancedReminderDueTime(scheduled({ remindAt: 'later' }), now, null)).toBeNull()
    expect(advancedReminderDueTime(null, now, null)).toBeNull()
  })
})

describe('day of a reminder time', () => {
  // The fast reading of plain local timestamps must agree with the date layer on every text.
  it.each([
    '2025-03-10T08:00:00.000',
    '2025-03-10T08:00',
    '2025-03-10T08:00:59',
    '2025-03-10T08:00:00.1',
    '2024-02-29T23:59:59.999',
    '2025-02-29T10:00:00',
    '2025-04-31T10:00:00',
    '2025-03-10T24:00:00',
    '2025-03-10T23:60:00',
    '2025-03-10T23:00:00Z',
    '2025-03-10T23:00:00+08:00',
    '2025-03-10T23:00:00.1234',
    '2025-03-10',
    '2025-13-01T00:00:00',
    'soon',
    '',
  ])('%s', (text) => {
    expect(reminderDayKey(text)).toBe(dayKey(text))
  })
})
