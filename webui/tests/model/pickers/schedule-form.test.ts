// The schedule popover's form: the schedule "确定安排" applies, its time checks in order, and when
// the day shortcuts and "待安排" may be used.
import { describe, expect, it } from 'vitest'
import {
  INVALID_TIME_TEXT,
  moveDraftToDay,
  scheduleChoice,
  scheduleDraft,
  scheduleInBounds,
  scheduleTimeProblem,
  shortcutAllowed,
  shortcutDay,
  TIME_ORDER_TEXT,
  unscheduleAllowed,
  unscheduledChoice,
  type ScheduleDraft,
} from '../../../src/model/pickers'

const TODAY = '2025-05-14'
const draft = (patch: Partial<ScheduleDraft>): ScheduleDraft => ({
  startDay: '2025-05-20',
  endDay: '',
  timesOn: false,
  timeForm: 'point',
  startTime: '09:00',
  endTime: '10:00',
  ...patch,
})

describe('starting form', () => {
  it.each([
    ['no schedule', null, null, false, { startDay: TODAY, endDay: '', timesOn: false, timeForm: 'point', startTime: '09:00', endTime: '10:00' }],
    ['a day range', '2025-05-20T00:00:00', '2025-05-22T00:00:00', false, { startDay: '2025-05-20', endDay: '2025-05-22', timesOn: false, timeForm: 'point', startTime: '09:00', endTime: '10:00' }],
    ['a timed range', '2025-05-20T08:15:00', '2025-05-20T11:45:00', true, { startDay: '2025-05-20', endDay: '2025-05-20', timesOn: true, timeForm: 'range', startTime: '08:15', endTime: '11:45' }],
    ['a timed point', '2025-05-20T08:15:00', null, true, { startDay: '2025-05-20', endDay: '', timesOn: true, timeForm: 'point', startTime: '08:15', endTime: '10:00' }],
  ] as const)('%s', (_what, due, end, timed, expected) => {
    expect(scheduleDraft(due, end, timed, TODAY)).toEqual(expected)
  })
})

describe('applied schedule', () => {
  it.each([
    ['a day', draft({}), true, false, { dueDate: '2025-05-20T00:00:00', dueEndDate: null }],
    ['a day range', draft({ endDay: '2025-05-23' }), true, false, { dueDate: '2025-05-20T00:00:00', dueEndDate: '2025-05-23T00:00:00' }],
    ['a day range where ranges are not allowed', draft({ endDay: '2025-05-23' }), false, false, { dueDate: '2025-05-20T00:00:00', dueEndDate: null }],
    ['times switched off on a timed to-do', draft({}), false, true, { dueDate: '2025-05-20T00:00:00', dueEndDate: null, scheduleHasTime: false }],
    ['a time point', draft({ timesOn: true, startTime: '07:30' }), false, false, { dueDate: '2025-05-20T07:30:00', dueEndDate: null, scheduleHasTime: true }],
    ['a time range on the start day', draft({ timesOn: true, timeForm: 'range', startTime: '22:00', endTime: '23:30' }), false, false, { dueDate: '2025-05-20T22:00:00', dueEndDate: '2025-05-20T23:30:00', scheduleHasTime: true }],
    ['a time range over days', draft({ timesOn: true, timeForm: 'range', endDay: '2025-05-21', startTime: '22:00', endTime: '06:00' }), true, false, { dueDate: '2025-05-20T22:00:00', dueEndDate: '2025-05-21T06:00:00', scheduleHasTime: true }],
  ])('%s', (_what, form, allowRange, wasTimed, expected) => {
    expect(scheduleChoice(form, allowRange, wasTimed)).toEqual(expected)
  })

  it('clears the schedule, and the time flag only where it was set', () => {
    expect(unscheduledChoice(false)).toEqual({ dueDate: null, dueEndDate: null })
    expect(unscheduledChoice(true)).toEqual({ dueDate: null, dueEndDate: null, scheduleHasTime: false })
  })
})

describe('time checks', () => {
  it.each([
    ['times off ignore the fields', draft({ startTime: 'x' }), ''],
    ['a valid point', draft({ timesOn: true, startTime: '23:59' }), ''],
    ['an hour past 23', draft({ timesOn: true, startTime: '24:00' }), INVALID_TIME_TEXT],
    ['a clock without its leading zero', draft({ timesOn: true, startTime: '9:00' }), INVALID_TIME_TEXT],
    ['an invalid end of a range, before its order', draft({ timesOn: true, timeForm: 'range', startTime: '10:00', endTime: '09:60' }), INVALID_TIME_TEXT],
    ['a range ending when it starts', draft({ timesOn: true, timeForm: 'range', startTime: '10:00', endTime: '10:00' }), TIME_ORDER_TEXT],
    ['a range ending on a later day at an earlier clock', draft({ timesOn: true, timeForm: 'range', endDay: '2025-05-21', startTime: '10:00', endTime: '08:00' }), ''],
  ])('%s', (_what, form, problem) => {
    expect(scheduleTimeProblem(form, true)).toBe(problem)
  })
})

describe('shortcuts and bounds', () => {
  const bounds = { minDate: '2025-05-14', maxDate: '2025-05-16' }

  it('moves a schedule keeping its length', () => {
    expect(moveDraftToDay(draft({ endDay: '2025-05-22' }), '2025-06-01')).toMatchObject({ startDay: '2025-06-01', endDay: '2025-06-03' })
    expect(shortcutDay('后天', TODAY)).toBe('2025-05-16')
  })

  it.each([
    ['today inside the bounds', draft({}), '2025-05-14', true],
    ['a day after the bounds', draft({}), '2025-05-17', false],
    ['a range that would run past the bounds', draft({ startDay: '2025-05-14', endDay: '2025-05-15' }), '2025-05-16', false],
    ['a range that stays inside', draft({ startDay: '2025-05-14', endDay: '2025-05-15' }), '2025-05-15', true],
    ['an invalid time', draft({ timesOn: true, startTime: '25:00' }), '2025-05-14', false],
  ])('%s', (_what, form, day, allowed) => {
    expect(shortcutAllowed(form, day, true, bounds)).toBe(allowed)
  })

  it('keeps "确定安排" to the bounds and offers "待安排" only without them', () => {
    expect(scheduleInBounds(draft({ startDay: '2025-05-15', endDay: '2025-05-17' }), true, bounds)).toBe(false)
    expect(scheduleInBounds(draft({ startDay: '2025-05-15', endDay: '2025-05-17' }), false, bounds)).toBe(true)
    expect(unscheduleAllowed(bounds)).toBe(false)
    expect(unscheduleAllowed({ minDate: '', maxDate: '' })).toBe(true)
  })
})
