// The date picker's grid rules: which month shows first, when the month arrows stop, six-week
// grids, how two clicks make a range, and the footer's label.
import { describe, expect, it } from 'vitest'
import {
  gridDays,
  initialShownMonth,
  neighbourMonth,
  pickerFooterLabel,
  pickRangeDay,
  type RangePick,
} from '../../../src/model/pickers'

const TODAY = '2025-05-14'

describe('shown month', () => {
  it.each([
    ['the start day', '2025-03-20', '', {}, '2025-03-01'],
    ['the end day without a start', '', '2025-07-02', {}, '2025-07-01'],
    ['today without either', '', '', {}, '2025-05-01'],
    ['the last bound month when the start lies after it', '2025-09-09', '', { maxDate: '2025-06-15' }, '2025-06-01'],
    ['the first bound month when the start lies before it', '2025-01-09', '', { minDate: '2025-02-27' }, '2025-02-01'],
  ])('starts at %s', (_what, date, endDate, bounds, month) => {
    expect(initialShownMonth(date, endDate, bounds, TODAY)).toBe(month)
  })

  it('offers a neighbour month only while one of its days lies inside the bounds', () => {
    const bounds = { minDate: '2025-04-30', maxDate: '2025-06-01' }
    expect(neighbourMonth('2025-05-01', -1, bounds)).toBe('2025-04-01')
    expect(neighbourMonth('2025-04-01', -1, bounds)).toBe('')
    expect(neighbourMonth('2025-05-01', 1, bounds)).toBe('2025-06-01')
    expect(neighbourMonth('2025-06-01', 1, bounds)).toBe('')
    expect(neighbourMonth('2025-06-01', 1, {})).toBe('2025-07-01')
  })
})

describe('grid days', () => {
  it('lists the weeks a month needs, Monday first, or always six weeks', () => {
    // February 2027 starts on a Monday and has exactly four weeks.
    const trimmed = gridDays('2027-02-01', true)
    expect(trimmed).toHaveLength(28)
    expect([trimmed[0], trimmed[27]]).toEqual(['2027-02-01', '2027-02-28'])
    const full = gridDays('2027-02-01', false)
    expect(full).toHaveLength(42)
    expect(full[41]).toBe('2027-03-14')
    expect(gridDays('2025-03-01', true)[0]).toBe('2025-02-24')
  })
})

describe('range picking', () => {
  const fresh: RangePick = { date: '', endDate: '', awaitingEnd: false }
  it.each<[string, RangePick, string, RangePick]>([
    ['the first click starts a range', fresh, '2025-05-10', { date: '2025-05-10', endDate: '', awaitingEnd: true }],
    ['a later day ends it', { date: '2025-05-10', endDate: '', awaitingEnd: true }, '2025-05-12', { date: '2025-05-10', endDate: '2025-05-12', awaitingEnd: false }],
    ['the same day makes a single day', { date: '2025-05-10', endDate: '', awaitingEnd: true }, '2025-05-10', { date: '2025-05-10', endDate: '', awaitingEnd: false }],
    ['an earlier day swaps start and end', { date: '2025-05-10', endDate: '', awaitingEnd: true }, '2025-05-03', { date: '2025-05-03', endDate: '2025-05-10', awaitingEnd: false }],
    ['a click after a full range starts anew', { date: '2025-05-03', endDate: '2025-05-10', awaitingEnd: false }, '2025-05-20', { date: '2025-05-20', endDate: '', awaitingEnd: true }],
    ['a click on a value set from outside starts anew', { date: '2025-05-03', endDate: '', awaitingEnd: false }, '2025-05-08', { date: '2025-05-08', endDate: '', awaitingEnd: true }],
  ])('%s', (_what, pick, day, expected) => {
    expect(pickRangeDay(pick, day)).toEqual(expected)
  })
})

describe('footer label', () => {
  it.each<[string, RangePick, boolean, string]>([
    ['a single day with its festival and rest flag', { date: '2025-10-01', endDate: '', awaitingEnd: false }, false, '2025-10-01 国庆节 放假'],
    ['a single day with its lunar date', { date: '2025-05-14', endDate: '', awaitingEnd: false }, false, '2025-05-14 四月十七'],
    ['no day', { date: '', endDate: '', awaitingEnd: false }, false, '请选择日期'],
    ['a range without a start', { date: '', endDate: '', awaitingEnd: false }, true, '先选开始日期'],
    ['a range awaiting its end', { date: '2025-05-10', endDate: '', awaitingEnd: true }, true, '开始 2025-05-10 · 再选结束日期'],
    ['a full range', { date: '2025-05-10', endDate: '2025-05-12', awaitingEnd: false }, true, '5月10日—5月12日 · 2025-05-12 护士节'],
    ['a range of one day', { date: '2025-05-14', endDate: '', awaitingEnd: false }, true, '今天 · 2025-05-14 四月十七'],
  ])('%s', (_what, pick, allowRange, label) => {
    expect(pickerFooterLabel(pick, allowRange, TODAY)).toBe(label)
  })
})
