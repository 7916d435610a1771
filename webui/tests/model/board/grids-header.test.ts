import { describe, expect, it } from 'vitest'
import {
  boardSubtitleOf,
  dayMembers,
  boardTitleOf,
  monthDayCells,
  monthGridOf,
  periodHintOf,
  weekDayCells,
  weekGroups,
  weekOf,
  weekRangeText,
  showsOnAnyDay,
  type HeaderInput,
} from '../../../src/model/board'
import { addDaysToKey } from '../../../src/model/days'
import type { TodoRecord } from '../../../src/model/records'
import { showsOnDay } from '../../../src/model/todo-days'
import { ids, on, TODAY, todo } from './board-fixture'

const WEEK = weekOf(TODAY)

describe('day cells of the week', () => {
  // Brute force over many shapes: the counts must equal what `showsOnDay` says day by day.
  function shapes(): TodoRecord[] {
    const rows: TodoRecord[] = []
    let n = 0
    for (let start = -9; start <= 9; start += 1) {
      for (const span of [0, 1, 3, 12]) {
        const first = addDaysToKey(TODAY, start)
        rows.push(todo({ id: `o${n++}`, dueDate: on(first), dueEndDate: span ? on(addDaysToKey(first, span)) : null }))
        rows.push(
          todo({
            id: `d${n++}`,
            isDone: true,
            completedAt: `${addDaysToKey(TODAY, start)}T10:00:00`,
            dueDate: on(first),
            dueEndDate: span ? on(addDaysToKey(first, span)) : null,
          }),
        )
      }
    }
    rows.push(todo({ id: 'undated' }), todo({ id: 'gone', dueDate: on(TODAY), deletedAt: `${TODAY}T01:00:00` }))
    return rows
  }

  // Today on Monday, mid-week and on Sunday of the week shown.
  it.each([
    ['record', true, TODAY],
    ['record', false, TODAY],
    ['plan', true, '2025-03-12'],
    ['plan', false, '2025-03-12'],
    ['record', true, '2025-03-16'],
  ] as const)('date mode %s, carry %s, today %s', (mode, carry, today) => {
    const rows = shapes()
    const members = dayMembers(WEEK, rows, mode, { carry, today })
    const groups = weekGroups(weekDayCells(WEEK, members, TODAY, today), members, () => true, 'default')
    for (const group of groups) {
      const shown = rows.filter((t) => showsOnDay(t, group.key, mode, carry, today))
      const open = shown.filter((t) => !t.isDone).map((t) => t.id)
      const done = shown.filter((t) => t.isDone).map((t) => t.id)
      expect([group.key, group.openCount, group.doneCount]).toEqual([group.key, open.length, done.length])
      expect([ids(group.openTodos).sort(), ids(group.completedTodos).sort()]).toEqual([open.sort(), done.sort()])
    }
    const inWeek = rows.filter((t) => WEEK.some((d) => showsOnDay(t, d, mode, carry, today))).map((t) => t.id)
    expect(rows.filter((t) => showsOnAnyDay(t, WEEK, mode, { carry, today })).map((t) => t.id)).toEqual(inWeek)
    expect(groups.filter((c) => c.isToday).map((c) => c.key)).toEqual([today])
    expect(groups.every((c) => c.inPeriod)).toBe(true)
  })

  it('groups the week day by day, filtered, carrying overdue to-dos to today', () => {
    const rows = [
      todo({ id: 'overdue', dueDate: on('2025-03-07'), sortOrder: 2 }),
      todo({ id: 'today', dueDate: on(TODAY), sortOrder: 1 }),
      todo({ id: 'wed', dueDate: on('2025-03-12'), priority: 3 }),
      todo({ id: 'wed-filtered', dueDate: on('2025-03-12'), priority: 0 }),
      todo({ id: 'done-old', isDone: true, completedAt: `${TODAY}T08:00:00` }),
      todo({ id: 'done-new', isDone: true, completedAt: `${TODAY}T20:00:00` }),
    ]
    const members = dayMembers(WEEK, rows, 'record', { carry: true, today: TODAY })
    const cells = weekDayCells(WEEK, members, TODAY, TODAY)
    const groups = weekGroups(cells, members, (t) => t.id !== 'wed-filtered', 'default')
    expect(ids(groups[0]!.openTodos)).toEqual(['today', 'overdue'])
    expect(ids(groups[0]!.completedTodos)).toEqual(['done-new', 'done-old'])
    expect(ids(groups[2]!.openTodos)).toEqual(['wed'])
    expect(groups[2]!.openCount).toBe(2)
    const uncarried = weekGroups(cells, dayMembers(WEEK, rows, 'record', { carry: false, today: TODAY }), () => true, 'default')
    expect(uncarried.flatMap((g) => ids(g.openTodos))).not.toContain('overdue')
  })

  it('labels the week from Monday to Sunday', () => {
    expect(weekRangeText(WEEK)).toBe('3月10日—3月16日')
    expect(weekRangeText(weekOf('2024-12-31'))).toBe('12月30日—1月5日')
  })
})

describe('the month grid', () => {
  it('counts done to-dos on their completion day and open ones on every grid day of their range', () => {
    const grid = monthGridOf('2025-03-20')
    const rows = [
      // From 20 February into the grid's first days: counted only where the grid has days.
      todo({ id: 'long', dueDate: on('2025-02-20'), dueEndDate: on('2025-02-25') }),
      todo({ id: 'mar-10', dueDate: `${TODAY}T09:00:00`, scheduleHasTime: true }),
      todo({ id: 'done', isDone: true, completedAt: '2025-03-11T09:00:00', dueDate: on(TODAY) }),
      todo({ id: 'undated' }),
      todo({ id: 'after-grid', dueDate: on('2025-04-07') }),
    ]
    const cells = monthDayCells(grid, '2025-03-20', rows, 'record', TODAY, '2025-03-11')
    const at = (key: string) => cells.find((cell) => cell.key === key)!
    expect(cells).toHaveLength(42)
    expect([at('2025-02-24').openCount, at('2025-02-25').openCount, at('2025-02-26').openCount]).toEqual([1, 1, 0])
    expect([at(TODAY).openCount, at('2025-03-11').doneCount]).toEqual([1, 1])
    expect(cells.reduce((sum, cell) => sum + cell.openCount + cell.doneCount, 0)).toBe(4)
    expect([at('2025-02-28').inPeriod, at('2025-03-01').inPeriod, at('2025-04-06').inPeriod]).toEqual([false, true, false])
    expect(cells.filter((c) => c.isToday).map((c) => c.key)).toEqual([TODAY])
    expect(cells.filter((c) => c.isSelected).map((c) => c.key)).toEqual(['2025-03-11'])
  })

  it('has 28, 35 or 42 days', () => {
    expect(monthGridOf('2027-02-01')).toHaveLength(28)
    expect(monthGridOf('2025-04-15')).toHaveLength(35)
    expect(monthGridOf('2025-03-01')).toHaveLength(42)
  })
})

describe('header texts', () => {
  const base: HeaderInput = {
    scope: 'today',
    notesMode: false,
    activeCategory: { title: '待办' },
    activeList: null,
    periodAnchor: '2025-03-20',
    today: TODAY,
  }
  const list = { name: '旅行', startDate: '2025-03-01', endDate: '2025-03-31' }
  it.each<[string, Partial<HeaderInput>, string, string]>([
    ['today', {}, '今天', '3月10日周一'],
    ['unplanned', { scope: 'unplanned' }, '待安排', '还没有确定日期'],
    ['week', { scope: 'week' }, '本周', ''],
    ['month', { scope: 'month' }, '3月', '2025年3月'],
    ['list', { scope: 'custom', activeList: list }, '旅行', '2025-03-01 至 2025-03-31'],
    ['list without dates', { scope: 'custom', activeList: { ...list, startDate: '', endDate: '' } }, '旅行', ''],
    ['note', { notesMode: true, activeCategory: { title: '读书笔记' }, scope: 'custom', activeList: list }, '读书笔记', ''],
    ['untitled note', { notesMode: true, activeCategory: { title: '' } }, '便签', ''],
  ])('%s', (_name, fields, title, subtitle) => {
    expect(boardTitleOf({ ...base, ...fields })).toBe(title)
    expect(boardSubtitleOf({ ...base, ...fields })).toBe(subtitle)
  })

  it.each([
    ['today', 0, 0, '从一条待办开始'],
    ['unplanned', 0, 0, '先记下来，稍后再安排'],
    ['week', 0, 0, '提前记下计划'],
    ['custom', 0, 0, '提前记下计划'],
    ['month', 4, 4, '事项已全部完成'],
    ['today', 5, 2, '还剩 3 项'],
  ] as const)('hint of %s with %i to-dos, %i done', (scope, total, done, text) => {
    expect(periodHintOf(scope, { total, done, ratio: 0 })).toBe(text)
  })
})
