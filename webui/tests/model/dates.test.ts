import { describe, expect, it } from 'vitest'
import { calendarGridDays, shiftCalendarAnchor } from '../../src/model/calendar-grid'
import { completionHelp, completionStart, composeCompletionTime, todayClock, validateCompletionTime } from '../../src/model/completion-time'
import {
  formatCompletionTime,
  formatDateTime,
  formatDateWeekdayTime,
  formatMonthDayTime,
  formatRecordedTime,
  trimHourZero,
} from '../../src/model/date-texts'
import {
  addDays,
  dayKey,
  dayKeysBetween,
  isCalendarDay,
  isDayKey,
  parseDayKey,
  startOfWeek,
  toLocalTimestamp,
} from '../../src/model/days'
import { newRecordId } from '../../src/model/record-id'
import {
  buildSchedule,
  isValidTimedSchedule,
  moveScheduleToDay,
  scheduleClock,
  scheduleRange,
} from '../../src/model/schedule'
import {
  scheduleBoardLines,
  scheduleClockForDay,
  scheduleDateText,
  scheduleFullText,
  scheduleLabel,
  scheduleLines,
  shortScheduleLabel,
} from '../../src/model/schedule-texts'
import {
  completionDay,
  countsOnDay,
  type DatedTodo,
  isOverdueTodo,
  pruneRetainedSchedules,
  rescheduleTodo,
  showsInTodayList,
  showsOnDay,
} from '../../src/model/todo-days'

describe('day keys', () => {
  it.each([
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['2024-02-30', false],
    ['2024-13-01', false],
    ['2024-1-01', false],
    ['2024-01-01T00:00:00', false],
    [20240101, false],
    [null, false],
  ])('isDayKey(%j) is %s', (value, expected) => {
    expect(isDayKey(value)).toBe(expected)
  })

  it.each([
    ['1900-01-01', true],
    ['1899-12-31', false],
    ['2025-02-29', false],
    ['2025-03-30', true],
  ])('isCalendarDay(%j) is %s', (value, expected) => {
    expect(isCalendarDay(value)).toBe(expected)
  })

  it('reads a bare day key as local midnight and a timestamp as local time', () => {
    expect(dayKey('2025-03-30')).toBe('2025-03-30')
    expect(parseDayKey('2025-03-30').getHours()).toBe(0)
    expect(dayKey('2025-03-30T23:59:59.999')).toBe('2025-03-30')
    expect(dayKey('2025-10-26T00:00:00')).toBe('2025-10-26')
    expect(dayKey(new Date(2025, 2, 30, 23, 30))).toBe('2025-03-30')
  })

  it.each([undefined, null, '', 'soon', 'not-a-date', new Date(Number.NaN)])('dayKey(%j) is empty', (value) => {
    expect(dayKey(value)).toBe('')
  })

  it('rolls an impossible day over and keeps the wall clock across daylight-saving changes', () => {
    expect(dayKey(parseDayKey('2025-02-30'))).toBe('2025-03-02')
    // Spring-forward and fall-back days in Europe still count as one calendar day each.
    const before = new Date(2025, 2, 29, 9, 15)
    const after = addDays(before, 2)
    expect([dayKey(after), after.getHours(), after.getMinutes()]).toEqual(['2025-03-31', 9, 15])
    expect(dayKey(addDays(new Date(2025, 9, 27, 0, 0), -2))).toBe('2025-10-25')
    expect(dayKey(startOfWeek(new Date(2025, 2, 30, 12)))).toBe('2025-03-24')
    expect(startOfWeek(new Date(2025, 2, 30, 12)).getHours()).toBe(0)
  })

  it('lists day keys across a daylight-saving change without gaps or repeats', () => {
    expect(dayKeysBetween('2025-03-29', '2025-04-01')).toEqual(['2025-03-29', '2025-03-30', '2025-03-31', '2025-04-01'])
    expect(dayKeysBetween('2025-10-25', '2025-10-27')).toEqual(['2025-10-25', '2025-10-26', '2025-10-27'])
    expect(dayKeysBetween('2025-01-02', '2025-01-01')).toEqual([])
  })

  it('writes local timestamps without a zone and round-trips them', () => {
    const d = new Date(2025, 2, 30, 3, 4, 5, 6)
    const text = toLocalTimestamp(d)
    expect(text).toBe('2025-03-30T03:04:05.006')
    expect(new Date(text).getTime()).toBe(d.getTime())
    expect(toLocalTimestamp(new Date(Number.NaN))).toBe('')
  })

  it('makes 32-digit version-4 record ids', () => {
    const id = newRecordId()
    expect(id).toMatch(/^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$/)
    expect(newRecordId()).not.toBe(id)
  })
})

describe('text forms', () => {
  it('formats times and answers the stated fallbacks for bad values', () => {
    const at = '2025-03-05T08:07:00'
    expect(formatMonthDayTime(at)).toBe('3月5日 08:07')
    expect(formatRecordedTime(at)).toBe('2025-03-05 08:07')
    expect(formatRecordedTime(at, '/')).toBe('2025/03/05 08:07')
    expect(formatCompletionTime(at)).toBe('2025/03/05 08:07')
    expect(formatDateTime(at)).toBe('2025-03-05 08:07')
    expect(formatDateWeekdayTime(at)).toBe('2025-03-05 周三 08:07')
    expect(formatMonthDayTime('bad')).toBe('')
    expect(formatRecordedTime(null)).toBe('未记录')
    expect(formatCompletionTime('bad')).toBe('未记录')
    expect(formatDateTime('bad')).toBe('bad')
    expect(formatDateWeekdayTime('bad')).toBe('bad')
  })

  it.each([
    ['08:05 - 10:30', '8:05 - 10:30'],
    ['00:15', '0:15'],
    ['10:05', '10:05'],
    ['2025.05.01 09:00', '2025.05.01 9:00'],
  ])('trimHourZero(%j) is %j', (text, expected) => {
    expect(trimHourZero(text)).toBe(expected)
  })

  it.each([
    ['2025-05-01T09:30:00', '09:30'],
    ['2025-05-01T24:00:00', ''],
    ['2025-05-01T09:60', ''],
    ['2025-05-01', ''],
    [null, ''],
  ])('scheduleClock(%j) is %j', (value, expected) => {
    expect(scheduleClock(value)).toBe(expected)
  })
})

describe('schedule texts', () => {
  const today = '2025-05-01'
  const may1 = '2025-05-01T00:00:00'
  const may3 = '2025-05-03T00:00:00'

  it('labels all-day schedules', () => {
    expect(scheduleLabel(null, null, today)).toBe('待安排')
    expect(scheduleLabel(may1, null, today)).toBe('今天')
    expect(scheduleLabel(may3, null, today)).toBe('5月3日')
    expect(scheduleLabel(may3, may1, today)).toBe('5月1日—5月3日')
    expect(shortScheduleLabel(null, null, today)).toBe('')
    expect(shortScheduleLabel(may1, may3, today)).toBe('5.1-5.3')
    expect(scheduleDateText(null, null, true)).toBe('未安排日期')
    expect(scheduleDateText(may1, may3, false)).toBe('2025.05.01 - 2025.05.03')
    expect(scheduleDateText(may1, null, true)).toBe('2025.05.01，已过期')
  })

  it('writes timed schedules with trimmed clocks', () => {
    expect(scheduleFullText('2025-05-01T08:00:00', '2025-05-01T09:30:00', true)).toBe('2025.05.01 8:00 - 9:30')
    expect(scheduleFullText('2025-05-01T22:00:00', '2025-05-02T01:00:00', true)).toBe(
      '2025.05.01 22:00 - 2025.05.02 1:00',
    )
    expect(scheduleFullText(null, null, true)).toBe('待安排')
  })

  it.each([
    ['all-day', may3, null, false, ['5.3']],
    ['no start', null, null, true, []],
    ['timed same day, today', '2025-05-01T08:00:00', '2025-05-01T09:00:00', true, ['今天', '8:00 - 9:00']],
    ['timed over two days', '2025-05-01T22:00:00', '2025-05-02T01:00:00', true, ['5.1 22:00', '- 5.2 1:00']],
    ['timed without end', '2025-05-04T07:30:00', null, true, ['5.4 7:30']],
  ])('scheduleLines: %s', (_name, start, end, hasTime, expected) => {
    expect(scheduleLines(start, end, hasTime, today)).toEqual(expected)
  })

  it.each([
    ['before today, all-day', '2025-04-28T00:00:00', null, false, false, ['4.28']],
    ['before today, timed', '2025-04-28T08:00:00', null, true, false, ['4.28 8:00']],
    ['today, timed range', '2025-05-01T08:00:00', '2025-05-01T09:00:00', true, false, ['8:00-9:00']],
    ['today, all-day', may1, null, false, false, ['今天']],
    ['after today', may3, null, false, false, ['5.3']],
    ['multi-day timed', '2025-05-01T22:00:00', '2025-05-02T01:00:00', true, false, ['5.1 22:00', '- 5.2 1:00']],
    ['multi-day timed, keep range', '2025-05-01T22:00:00', '2025-05-02T01:00:00', true, true, ['5.1-5.2']],
    ['none', null, null, false, false, []],
  ])('scheduleBoardLines: %s', (_name, start, end, hasTime, keepRange, expected) => {
    expect(scheduleBoardLines(start, end, hasTime, today, keepRange)).toEqual(expected)
  })

  it('gives the clock of a timed schedule as seen on one day', () => {
    const start = '2025-05-01T22:00:00'
    expect(scheduleClockForDay(start, '2025-05-02T01:00:00', '2025-05-01')).toBe('22:00')
    expect(scheduleClockForDay(start, '2025-05-02T01:00:00', '2025-05-02')).toBe('')
    expect(scheduleClockForDay('2025-05-01T08:00:00', '2025-05-01T09:05:00', '2025-05-01')).toBe('8:00 - 9:05')
    expect(scheduleClockForDay(start, null, '2025-05-01')).toBe('22:00')
    expect(scheduleClockForDay(null, null, '2025-05-01')).toBe('')
  })
})

describe('schedule fields', () => {
  it('swaps a reversed range and makes a one-day range end null', () => {
    expect(scheduleRange('2025-05-03T00:00:00', '2025-05-01T00:00:00')).toEqual({ start: '2025-05-01', end: '2025-05-03' })
    expect(buildSchedule('2025-05-03', '2025-05-01', false)).toEqual({
      dueDate: '2025-05-01T00:00:00',
      dueEndDate: '2025-05-03T00:00:00',
      scheduleHasTime: false,
    })
    expect(buildSchedule('2025-05-03', '2025-05-03', false).dueEndDate).toBeNull()
    expect(buildSchedule(null, '2025-05-03', false)).toEqual({ dueDate: null, dueEndDate: null, scheduleHasTime: false })
  })

  it.each([
    ['2025-05-01T09:00', null, true],
    ['2025-05-01T09:00', '2025-05-01T09:01', true],
    ['2025-05-01T09:00', '2025-05-01T09:00:59', false],
    ['2025-05-01T09:00', '2025-04-30T10:00', false],
    ['2025-02-30T09:00', null, false],
    ['2025-05-01T25:00', null, false],
    ['2025-05-01', null, false],
  ])('isValidTimedSchedule(%j, %j) is %s', (start, end, expected) => {
    expect(isValidTimedSchedule(start, end)).toBe(expected)
  })

  it('builds timed fields in the stored form and refuses invalid ones', () => {
    expect(buildSchedule('2025-05-01T09:00:41.500', '2025-05-02T01:15', true)).toEqual({
      dueDate: '2025-05-01T09:00:00',
      dueEndDate: '2025-05-02T01:15:00',
      scheduleHasTime: true,
    })
    expect(buildSchedule('2025-05-01T09:00', '2025-05-01T09:00', true).dueDate).toBeNull()
  })

  it('moves schedules by whole days, keeping clocks and span across a daylight-saving change', () => {
    expect(moveScheduleToDay('2025-05-01T22:00:00', '2025-05-02T01:00:00', '2025-05-10', true)).toEqual({
      dueDate: '2025-05-10T22:00:00',
      dueEndDate: '2025-05-11T01:00:00',
      scheduleHasTime: true,
    })
    expect(moveScheduleToDay('2025-03-28T00:00:00', '2025-04-02T00:00:00', '2025-10-24', false)).toEqual({
      dueDate: '2025-10-24T00:00:00',
      dueEndDate: '2025-10-29T00:00:00',
      scheduleHasTime: false,
    })
  })

  it('drags a multi-day to-do by the grabbed cell', () => {
    const todo: DatedTodo = { dueDate: '2025-05-01T00:00:00', dueEndDate: '2025-05-03T00:00:00' }
    expect(rescheduleTodo(todo, '2025-05-10', '2025-05-02')).toMatchObject({
      dueDate: '2025-05-09T00:00:00',
      dueEndDate: '2025-05-11T00:00:00',
    })
    expect(rescheduleTodo(todo, '2025-05-10', '2025-05-07').dueDate).toBe('2025-05-10T00:00:00')
    expect(rescheduleTodo(todo, '2025-05-10').dueDate).toBe('2025-05-10T00:00:00')
  })
})

describe('calendar grids', () => {
  it.each([
    ['2021-02-14', 28, '2021-02-01'],
    ['2024-06-30', 35, '2024-05-27'],
    ['2024-09-01', 42, '2024-08-26'],
    ['2025-03-12', 42, '2025-02-24'],
  ])('month grid of %s has %i days from %s', (anchor, count, first) => {
    const days = calendarGridDays(anchor, 'month')
    expect(days).toHaveLength(count)
    expect(days[0]).toBe(first)
    expect(new Set(days).size).toBe(count)
  })

  it('gives the week of the anchor and shifts anchors', () => {
    expect(calendarGridDays('2025-03-30', 'week')).toEqual(dayKeysBetween('2025-03-24', '2025-03-30'))
    expect(shiftCalendarAnchor('2025-03-26', 'week', 1)).toBe('2025-04-02')
    expect(shiftCalendarAnchor('2025-01-31', 'month', 1)).toBe('2025-02-01')
    expect(shiftCalendarAnchor('2025-01-31', 'month', -13)).toBe('2023-12-01')
  })
})

describe('day membership', () => {
  const oneDay: DatedTodo = { dueDate: '2025-05-01T00:00:00', isDone: true, completedAt: '2025-05-03T10:00:00' }
  const range: DatedTodo = {
    dueDate: '2025-05-01T00:00:00',
    dueEndDate: '2025-05-05T00:00:00',
    isDone: true,
    completedAt: '2025-05-02T10:00:00',
  }

  it.each([
    [oneDay, 'plan', '2025-05-01'],
    [oneDay, 'record', '2025-05-03'],
    [oneDay, 'anything', '2025-05-03'],
    [range, 'plan', '2025-05-02'],
    [range, 'record', '2025-05-02'],
    [{ isDone: true, completedAt: '2025-05-03T10:00:00' }, 'plan', '2025-05-03'],
    [{ dueDate: '2025-05-01T00:00:00', isDone: true }, 'record', '2025-05-01'],
  ])('completionDay %# is %s', (todo, mode, expected) => {
    expect(completionDay(todo, mode)).toBe(expected)
    expect(countsOnDay(todo, expected, mode)).toBe(true)
  })

  it('carries overdue open to-dos to today only', () => {
    const today = '2025-05-08'
    const lastTuesday: DatedTodo = { dueDate: '2025-05-06T00:00:00' }
    const threeDays: DatedTodo = { dueDate: '2025-05-05T00:00:00', dueEndDate: '2025-05-07T00:00:00' }
    const days = dayKeysBetween('2025-05-04', '2025-05-10')
    expect(days.filter((d) => showsOnDay(lastTuesday, d, 'record', true, today))).toEqual(['2025-05-08'])
    expect(days.filter((d) => showsOnDay(lastTuesday, d, 'record', false, today))).toEqual(['2025-05-06'])
    expect(days.filter((d) => showsOnDay(threeDays, d, 'record', true, today))).toEqual([
      '2025-05-05',
      '2025-05-06',
      '2025-05-07',
      '2025-05-08',
    ])
    expect(showsOnDay({ ...lastTuesday, deletedAt: '2025-05-07T00:00:00' }, today, 'record', true, today)).toBe(false)
  })

  it('decides overdue and today-list membership', () => {
    const overdue: DatedTodo = { dueDate: '2025-05-01T00:00:00' }
    expect(isOverdueTodo(overdue, '2025-05-02')).toBe(true)
    expect(isOverdueTodo({ ...overdue, isDone: true }, '2025-05-02')).toBe(false)
    expect(isOverdueTodo({ dueDate: '2025-05-01T00:00:00', dueEndDate: '2025-05-03T00:00:00' }, '2025-05-02')).toBe(false)
    expect(showsInTodayList(overdue, 'show', '2025-05-02')).toBe(true)
    expect(showsInTodayList(overdue, 'keep', '2025-05-02')).toBe(false)
    expect(showsInTodayList(overdue, 'ask', '2025-05-01')).toBe(true)
  })

  it('prunes retained schedules that no longer match', () => {
    const todos: DatedTodo[] = [
      { id: 'a', dueDate: '2025-05-01T00:00:00' },
      { id: 'b', dueDate: '2025-05-09T00:00:00' },
      { id: 'c', dueDate: '2025-05-01T00:00:00', isDone: true },
    ]
    const kept = { a: '2025-05-01T00:00:00|', b: '2025-05-01T00:00:00|', c: '2025-05-01T00:00:00|', d: 'x', e: 5 }
    expect(pruneRetainedSchedules(kept, todos)).toEqual({ a: '2025-05-01T00:00:00|' })
    expect(pruneRetainedSchedules(['a'], todos)).toEqual({})
    expect(pruneRetainedSchedules(JSON.parse('{"__proto__": "x|"}'), todos)).toEqual({})
  })
})

describe('completion time', () => {
  const now = new Date('2025-05-01T12:00:00')
  it.each([
    ['2025-05-01T11:59', null],
    ['2025-05-01T11:59:59.123456789', null],
    ['2025-04-30T03:00:00Z', null],
    ['2025-04-30T11:00:00+08:00', null],
    ['2025-05-01T12:01', '完成时间不能晚于现在，请调整日期或时间'],
    ['2025-02-29T10:00', '请选择有效的完成日期和时间'],
    ['2025-05-01T24:00', '请选择有效的完成日期和时间'],
    ['2025-05-01T10:60', '请选择有效的完成日期和时间'],
    ['2025-05-01T10:00:60', '请选择有效的完成日期和时间'],
    ['2025-05-01 10:00', '请选择有效的完成日期和时间'],
    ['', '请选择有效的完成日期和时间'],
    [null, '请选择有效的完成日期和时间'],
  ])('validateCompletionTime(%j)', (text, expected) => {
    expect(validateCompletionTime(text, now)).toBe(expected)
  })

  it('keeps the previous value only when day and clock still match', () => {
    const previous = '2025-05-01T09:30:41.120'
    expect(composeCompletionTime('2025-05-01', '09:30', previous)).toBe(previous)
    expect(composeCompletionTime('2025-05-01', '09:31', previous)).toBe('2025-05-01T09:31:00')
    expect(composeCompletionTime('2025-05-02', '09:30', previous)).toBe('2025-05-02T09:30:00')
    expect(composeCompletionTime('2025-05-02', '09:30', null)).toBe('2025-05-02T09:30:00')
  })

  it('starts from the stored completion time, or from now when it is missing or unreadable', () => {
    expect(completionStart('2025-04-28T07:05:00', now)).toEqual({ day: '2025-04-28', clock: '07:05' })
    for (const stored of [null, '', 'soon', 42]) expect(completionStart(stored, now)).toEqual({ day: '2025-05-01', clock: '12:00' })
  })

  it('"今天" takes the current time only when the chosen one is still to come', () => {
    expect(todayClock('09:15', now)).toBe('09:15')
    expect(todayClock('12:00', now)).toBe('12:00')
    expect(todayClock('18:30', now)).toBe('12:00')
  })

  it.each([
    ['plan mode keeps a one-day to-do on its planned day', { dueDate: '2025-04-28T00:00:00' }, '2025-04-30T10:00:00', 'plan',
      '当前按计划执行展示，列表仍归 2025/04/28。实际完成时间会更新。'],
    ['record mode follows the completion', { dueDate: '2025-04-28T00:00:00' }, '2025-04-30T10:00:00', 'record', '只修正本次完成记录，不改变安排日期、重复或提醒。'],
    ['plan mode on the planned day itself', { dueDate: '2025-04-30T00:00:00' }, '2025-04-30T10:00:00', 'plan', '只修正本次完成记录，不改变安排日期、重复或提醒。'],
    ['an unscheduled to-do', {}, '2025-04-30T10:00:00', 'plan', '只修正本次完成记录，不改变安排日期、重复或提醒。'],
  ])('the help line: %s', (_what, todo, value, mode, expected) => {
    expect(completionHelp(todo, value, mode)).toBe(expected)
  })
})

describe('calendar properties over every day of 1970 to 2040', () => {
  it('steps local dates and day keys alike, one calendar day at a time', () => {
    const keys = dayKeysBetween('1970-01-01', '2040-12-31')
    let date = parseDayKey(keys[0]!)
    for (let i = 1; i < keys.length; i += 1) {
      date = addDays(date, 1)
      // (Where a zone skips midnight, the day starts at 01:00; only the day itself is checked.)
      if (dayKey(date) !== keys[i] || startOfWeek(date).getDay() !== 1) {
        throw new Error(`day ${i}: ${dayKey(date)} vs ${keys[i]}`)
      }
    }
    expect(keys).toHaveLength(25933)
  })
})
