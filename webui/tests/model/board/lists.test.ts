import { describe, expect, it } from 'vitest'
import {
  categoryTodos,
  completedBeforeFilter,
  monthCompleted,
  openBeforeFilter,
  periodIsCurrent,
  periodProgressOf,
  periodTodosOf,
  scopeFromSetting,
  scopeRange,
  sortContext,
  unplannedOf,
} from '../../../src/model/board'
import type { SavedFilterList } from '../../../src/model/records'
import { boardView, ids, listInput, on, TODAY, todo } from './board-fixture'

describe('the scope kept in the settings', () => {
  const lists = [{ id: 'L' }]
  it.each([
    [0, 'L', 'today'],
    [1, 'L', 'week'],
    [2, 'L', 'month'],
    [3, 'L', 'unplanned'],
    [4, 'L', 'custom'],
    [4, 'gone', 'today'],
    [4, '', 'today'],
    [7, 'L', 'today'],
    [undefined, 'L', 'today'],
  ])('%s with list %s shows %s', (stored, active, scope) => {
    expect(scopeFromSetting({ boardScope: stored as number, activeTodoListId: active, todoLists: lists })).toBe(scope)
  })
})

describe('the days of a scope', () => {
  it.each([
    ['today', { selectedDate: '2025-03-12' }, '2025-03-12', '2025-03-12'],
    ['unplanned', { selectedDate: '2025-03-12' }, TODAY, TODAY],
    ['custom', { selectedDate: '2025-03-12' }, TODAY, TODAY],
    ['week', { periodAnchor: '2025-03-13' }, '2025-03-10', '2025-03-16'],
    // March 2025 starts on a Saturday: the grid runs from Monday 24 February for six weeks.
    ['month', { periodAnchor: '2025-03-20' }, '2025-02-24', '2025-04-06'],
  ] as const)('%s', (scope, fields, start, end) => {
    expect(scopeRange(boardView({ boardScope: scope, ...fields }))).toEqual({ start, end })
  })

  it.each([
    ['week', '2025-03-16', true],
    ['week', '2025-03-17', false],
    ['month', '2025-03-31', true],
    ['month', '2025-02-28', false],
    ['today', '2020-01-01', true],
  ] as const)('%s anchored on %s is current: %s', (scope, anchor, current) => {
    expect(periodIsCurrent(boardView({ boardScope: scope, periodAnchor: anchor }))).toBe(current)
  })

  it('sorts by the picked month day, else dates first from the first of the month', () => {
    expect(sortContext(boardView({ boardScope: 'month', periodAnchor: '2025-03-20' }))).toEqual({ day: '2025-03-01', dateFirst: true })
    expect(sortContext(boardView({ boardScope: 'month', monthSelectedDate: '2025-03-05' }))).toEqual({ day: '2025-03-05' })
    expect(sortContext(boardView({ boardScope: 'custom', selectedDate: '2025-03-12' }))).toEqual({ day: '2025-03-12', dateFirst: true })
  })
})

describe('the to-dos of the active category', () => {
  const rows = [
    todo({ id: 'mine', categoryId: 'list' }),
    todo({ id: 'unfiled', categoryId: '' }),
    todo({ id: 'other', categoryId: 'list-2' }),
    todo({ id: 'deleted', categoryId: 'list', deletedAt: '2025-03-01T00:00:00' }),
  ]
  it('keeps the category, unfiled ones only for the first list category, none for a note', () => {
    expect(ids(categoryTodos(rows, { id: 'list', kind: 1 }, 'list'))).toEqual(['mine', 'unfiled'])
    expect(ids(categoryTodos(rows, { id: 'list-2', kind: 1 }, 'list'))).toEqual(['other'])
    expect(categoryTodos(rows, { id: 'note', kind: 0 }, 'list')).toEqual([])
    expect(categoryTodos(rows, null, 'list')).toEqual([])
  })
})

describe('the open list of the "today" scope', () => {
  const rows = [
    todo({ id: 'today', dueDate: on(TODAY), sortOrder: 1 }),
    todo({ id: 'overdue', dueDate: on('2025-03-08'), sortOrder: 2 }),
    todo({ id: 'running', dueDate: on('2025-03-08'), dueEndDate: on('2025-03-12'), sortOrder: 3 }),
    todo({ id: 'tomorrow', dueDate: on('2025-03-11'), sortOrder: 4 }),
    todo({ id: 'undated', sortOrder: 5 }),
    todo({ id: 'done', dueDate: on(TODAY), isDone: true, completedAt: `${TODAY}T09:00:00` }),
  ]
  it.each([
    ['open', 'show', ['today', 'overdue', 'running']],
    ['open', 'keep', ['today', 'running']],
    ['open', 'ask', ['today', 'running']],
    // Asking for today's to-dos leaves the overdue ones out even when they are carried.
    ['today', 'show', ['today', 'running']],
    ['overdue', 'keep', ['overdue']],
    ['undated', 'show', ['undated']],
  ] as const)('filter %s with overdue mode %s', (filter, mode, expected) => {
    const view = boardView({ listFilter: filter as SavedFilterList })
    expect(ids(openBeforeFilter(listInput(view, rows, { overdueMode: mode })))).toEqual(expected)
  })
})

describe('open lists of the other scopes', () => {
  const rows = [
    todo({ id: 'mar-5', dueDate: on('2025-03-05'), sortOrder: 1 }),
    todo({ id: 'mar-3..6', dueDate: on('2025-03-03'), dueEndDate: on('2025-03-06'), sortOrder: 0 }),
    todo({ id: 'feb-28', dueDate: on('2025-02-28'), sortOrder: 2 }),
    todo({ id: 'mar-12', dueDate: on('2025-03-12'), sortOrder: 3 }),
    todo({ id: 'undated', sortOrder: 4 }),
  ]

  it('month with a picked day: open to-dos whose range meets the day', () => {
    const view = boardView({ boardScope: 'month', monthSelectedDate: '2025-03-05' })
    expect(ids(openBeforeFilter(listInput(view, rows)))).toEqual(['mar-3..6', 'mar-5'])
  })

  it('month without a picked day: the month only (not the grid days around it), dates first', () => {
    const view = boardView({ boardScope: 'month' })
    expect(ids(openBeforeFilter(listInput(view, rows)))).toEqual(['mar-3..6', 'mar-5', 'mar-12'])
  })

  it('week: the to-dos on the selected day; unplanned: the undated ones', () => {
    const week = boardView({ boardScope: 'week', selectedDate: '2025-03-12' })
    expect(ids(openBeforeFilter(listInput(week, rows)))).toEqual(['mar-12'])
    expect(ids(openBeforeFilter(listInput(boardView({ boardScope: 'unplanned' }), rows)))).toEqual(['undated'])
    expect(ids(unplannedOf(rows, 'default', {}))).toEqual(['undated'])
  })

  it('custom: the list members given, open ones only', () => {
    const members = [rows[3]!, todo({ id: 'closed', isDone: true })]
    const view = boardView({ boardScope: 'custom' })
    expect(ids(openBeforeFilter(listInput(view, rows, { listTodos: members })))).toEqual(['mar-12'])
    expect(ids(completedBeforeFilter(listInput(view, rows, { listTodos: members })))).toEqual(['closed'])
  })
})

describe('completed lists', () => {
  const rows = [
    todo({ id: 'done-today-early', isDone: true, completedAt: `${TODAY}T08:00:00`, dueDate: on(TODAY) }),
    todo({ id: 'done-today-late', isDone: true, completedAt: `${TODAY}T18:00:00`, dueDate: on(TODAY) }),
    // Planned for yesterday, completed today: the date mode decides which day it counts on.
    todo({ id: 'late', isDone: true, completedAt: `${TODAY}T10:00:00`, dueDate: on('2025-03-09') }),
    todo({ id: 'undated-today', isDone: true, completedAt: `${TODAY}T11:00:00` }),
    todo({ id: 'undated-before', isDone: true, completedAt: '2025-03-02T11:00:00' }),
    todo({ id: 'open', dueDate: on(TODAY) }),
  ]

  it.each([
    ['record', ['done-today-late', 'undated-today', 'late', 'done-today-early']],
    ['plan', ['done-today-late', 'undated-today', 'done-today-early']],
  ] as const)('today in %s mode, newest completion first', (mode, expected) => {
    expect(ids(completedBeforeFilter(listInput(boardView(), rows, { dateMode: mode })))).toEqual(expected)
  })

  it('unplanned: undated ones completed on view today', () => {
    expect(ids(completedBeforeFilter(listInput(boardView({ boardScope: 'unplanned' }), rows)))).toEqual(['undated-today'])
  })

  it('month: the picked day, else the month; the count ignores the picked day', () => {
    const picked = boardView({ boardScope: 'month', monthSelectedDate: '2025-03-02' })
    expect(ids(completedBeforeFilter(listInput(picked, rows)))).toEqual(['undated-before'])
    expect(completedBeforeFilter(listInput(boardView({ boardScope: 'month' }), rows))).toHaveLength(5)
    expect(monthCompleted(rows, '2025-03-20', 'record')).toHaveLength(5)
  })

  it('priority mode still puts higher priorities first, newest completion among equals', () => {
    const rowsWithPriority = [
      todo({ id: 'low-new', isDone: true, completedAt: `${TODAY}T20:00:00`, priority: 1 }),
      todo({ id: 'high-old', isDone: true, completedAt: `${TODAY}T07:00:00`, priority: 3 }),
      todo({ id: 'low-old', isDone: true, completedAt: `${TODAY}T06:00:00`, priority: 1 }),
    ]
    expect(ids(completedBeforeFilter(listInput(boardView(), rowsWithPriority, { sortMode: 'priority' })))).toEqual([
      'high-old',
      'low-new',
      'low-old',
    ])
  })
})

describe('the to-dos counted for progress', () => {
  const rows = [
    todo({ id: 'today', dueDate: on(TODAY) }),
    todo({ id: 'overdue', dueDate: on('2025-03-07') }),
    todo({ id: 'done-today', dueDate: on(TODAY), isDone: true, completedAt: `${TODAY}T09:00:00` }),
    todo({ id: 'next-week', dueDate: on('2025-03-18') }),
    todo({ id: 'undated' }),
    todo({ id: 'undated-done', isDone: true, completedAt: '2025-01-01T09:00:00' }),
  ]
  it.each([
    ['today', 'show', ['today', 'overdue', 'done-today']],
    ['today', 'keep', ['today', 'done-today']],
    ['unplanned', 'show', ['undated', 'undated-done']],
    // The current week carries the overdue to-do to today in mode "show" only.
    ['week', 'show', ['today', 'overdue', 'done-today']],
    ['week', 'keep', ['today', 'done-today']],
    ['month', 'keep', ['today', 'overdue', 'done-today', 'next-week']],
  ] as const)('%s, overdue mode %s', (scope, mode, expected) => {
    const view = boardView({ boardScope: scope })
    const input = { ...listInput(view, rows, { overdueMode: mode }), current: periodIsCurrent(view) }
    expect(ids(periodTodosOf(input))).toEqual(expected)
  })

  it('progress is done over total, 0 with none', () => {
    expect(periodProgressOf([])).toEqual({ total: 0, done: 0, ratio: 0 })
    expect(periodProgressOf(rows.slice(0, 3))).toEqual({ total: 3, done: 1, ratio: 1 / 3 })
  })
})
