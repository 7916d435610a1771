import { describe, expect, it } from 'vitest'
import {
  clearTodoFocus,
  composerDefaultDay,
  historicalTodosOf,
  isWeekDayExpanded,
  locateScope,
  locateTodo,
  movePeriod,
  pendingHistoricalOf,
  postponeHistoricalReview,
  reviewHistoricalTodos,
  selectDate,
  setBoardScope,
  setOverdueTodoMode,
  showsHistoricalPrompt,
  toggleWeekDayExpanded,
  type BoardScope,
} from '../../../src/model/board'
import type { AppSettings } from '../../../src/model/records'
import { context, snapshotText, withTodos } from '../actions/fixture'
import { boardView, ids, on, TODAY, todo } from './board-fixture'

const settingsWith = (fields: Record<string, unknown> = {}) =>
  ({ boardScope: 0, activeTodoListId: '', todoLists: [{ id: 'L' }], ...fields }) as unknown as AppSettings

describe('setBoardScope', () => {
  it.each<[BoardScope, string, BoardScope, number]>([
    ['custom', '', 'today', 0],
    ['custom', 'missing', 'today', 0],
    ['custom', 'L', 'custom', 4],
    ['week', '', 'week', 1],
    ['month', '', 'month', 2],
    ['unplanned', '', 'unplanned', 3],
  ])('%s with active list "%s" shows %s', (scope, list, shown, stored) => {
    const view = boardView({
      boardScope: 'today',
      listFilter: 'overdue',
      monthSelectedDate: '2025-03-03',
      periodAnchor: '2025-01-01',
      selectedDate: '2025-01-01',
      weekReportOpen: true,
      viewToday: '2025-03-09',
    })
    const settings = settingsWith({ activeTodoListId: list })
    expect(setBoardScope(view, settings, scope, TODAY)).toBe(shown)
    expect(view).toMatchObject({
      boardScope: shown,
      listFilter: shown === 'today' ? 'overdue' : 'open',
      weekReportOpen: shown === 'week',
      monthSelectedDate: null,
      periodAnchor: TODAY,
      selectedDate: TODAY,
      viewToday: TODAY,
    })
    expect(settings.boardScope).toBe(stored)
  })
})

describe('picking days and paging', () => {
  it('picking the same month day twice un-picks it; the selected date falls back to today in the current month', () => {
    const view = boardView({ boardScope: 'month', periodAnchor: '2025-03-20' })
    selectDate(view, '2025-03-05', TODAY)
    expect([view.monthSelectedDate, view.selectedDate]).toEqual(['2025-03-05', '2025-03-05'])
    selectDate(view, '2025-03-05', TODAY)
    expect([view.monthSelectedDate, view.selectedDate]).toEqual([null, TODAY])
  })

  it('in another month the fallback is the first of the month; other scopes just select', () => {
    const view = boardView({ boardScope: 'month', periodAnchor: '2025-05-20', monthSelectedDate: '2025-05-07' })
    selectDate(view, '2025-05-07', TODAY)
    expect(view.selectedDate).toBe('2025-05-01')
    const week = boardView({ boardScope: 'week' })
    selectDate(week, '2025-03-13', TODAY)
    expect([week.selectedDate, week.monthSelectedDate]).toEqual(['2025-03-13', null])
  })

  it.each<[BoardScope, number, string, string]>([
    ['today', 1, TODAY, TODAY],
    ['unplanned', -3, TODAY, TODAY],
    ['week', 1, '2025-03-19', '2025-03-17'],
    ['week', -2, '2025-02-26', '2025-02-24'],
    ['month', 1, '2025-04-01', '2025-04-01'],
    ['month', -3, '2024-12-01', '2024-12-01'],
  ])('%s moved by %i: anchor %s, selected %s', (scope, steps, anchor, selected) => {
    const view = boardView({ boardScope: scope, periodAnchor: '2025-03-12', selectedDate: TODAY, monthSelectedDate: '2025-03-04' })
    movePeriod(view, steps)
    const unchanged = scope === 'today' || scope === 'unplanned'
    expect([view.periodAnchor, view.selectedDate]).toEqual(unchanged ? ['2025-03-12', TODAY] : [anchor, selected])
    expect(view.monthSelectedDate).toBeNull()
  })
})

describe('locating a to-do', () => {
  it.each([
    ['open today', todo({ id: 'a', dueDate: on(TODAY) }), 'show', 'today', TODAY],
    ['overdue shown today', todo({ id: 'a', dueDate: on('2025-03-01') }), 'show', 'today', '2025-03-01'],
    ['overdue kept on its day', todo({ id: 'a', dueDate: on('2025-03-01') }), 'keep', 'month', '2025-03-01'],
    ['next month', todo({ id: 'a', dueDate: on('2025-04-02') }), 'show', 'month', '2025-04-02'],
    ['done today', todo({ id: 'a', isDone: true, completedAt: `${TODAY}T08:00:00`, dueDate: on('2025-03-01') }), 'show', 'today', TODAY],
    ['done before', todo({ id: 'a', isDone: true, completedAt: '2025-03-02T08:00:00' }), 'show', 'month', '2025-03-02'],
    ['undated', todo({ id: 'a' }), 'show', 'unplanned', ''],
  ] as const)('%s', (_name, row, mode, scope, day) => {
    expect(locateScope(row, 'record', mode, TODAY)).toEqual({ scope, day })
  })

  it('opens the month on the day, the completed section for a done one, and focuses it', () => {
    const view = boardView({ completedExpanded: false, weekReportOpen: true })
    const settings = settingsWith()
    locateTodo(view, settings, todo({ id: 'x', isDone: true, completedAt: '2025-02-03T08:00:00' }), 'record', 'show', TODAY)
    expect(view).toMatchObject({
      boardScope: 'month',
      periodAnchor: '2025-02-03',
      selectedDate: '2025-02-03',
      monthSelectedDate: '2025-02-03',
      completedExpanded: true,
      focusedTodoId: 'x',
      keyboardTodoId: 'x',
      weekReportOpen: false,
    })
    expect(settings.boardScope).toBe(2)
  })
})

describe('small view actions', () => {
  it('folds and unfolds week days', () => {
    const view = boardView()
    toggleWeekDayExpanded(view, TODAY)
    expect([isWeekDayExpanded(view, TODAY), isWeekDayExpanded(view, '2025-03-11')]).toEqual([false, true])
    toggleWeekDayExpanded(view, TODAY)
    expect(isWeekDayExpanded(view, TODAY)).toBe(true)
  })

  it('clears the focus of the given id only, or all without one', () => {
    const view = boardView({ focusedTodoId: 'a', keyboardTodoId: 'b' })
    clearTodoFocus(view, 'b')
    expect([view.focusedTodoId, view.keyboardTodoId]).toEqual(['a', null])
    clearTodoFocus(view)
    expect(view.focusedTodoId).toBeNull()
  })

  it.each<[BoardScope, string | null]>([
    ['unplanned', null],
    ['today', TODAY],
    ['custom', TODAY],
    ['week', '2025-03-13'],
    ['month', '2025-03-13'],
  ])('new to-dos in %s get %s', (scope, day) => {
    expect(composerDefaultDay(boardView({ boardScope: scope, selectedDate: '2025-03-13' }), TODAY)).toBe(day)
  })
})

describe('the overdue review', () => {
  const rows = () => [
    todo({ id: 'old', dueDate: on('2025-03-01'), sortOrder: 1 }),
    todo({ id: 'kept', dueDate: on('2025-03-02'), sortOrder: 2 }),
    todo({ id: 'series', dueDate: on('2025-03-03'), repeatRule: 'daily', repeatSeriesId: 's', sortOrder: 3 }),
    todo({ id: 'hidden', dueDate: on('2025-03-04'), listId: 'H', sortOrder: 4 }),
    todo({ id: 'elsewhere', dueDate: on('2025-03-04'), categoryId: 'list-2', sortOrder: 5 }),
    todo({ id: 'today', dueDate: on(TODAY), sortOrder: 6 }),
    todo({ id: 'done', dueDate: on('2025-03-01'), isDone: true, completedAt: '2025-03-01T10:00:00' }),
  ]

  it('lists overdue open to-dos of the list category that no list hides, and the undecided ones', () => {
    const historical = historicalTodosOf(rows(), new Set(['hidden']), 'list', TODAY, 'default')
    expect(ids(historical)).toEqual(['old', 'kept', 'series'])
    const settings = { overdueRetainedSchedules: { kept: `${on('2025-03-02')}|`, old: 'stale|' } } as unknown as AppSettings
    expect(ids(pendingHistoricalOf(historical, settings))).toEqual(['old', 'series'])
  })

  it.each([
    ['ask', 2, '', true],
    ['ask', 0, '', false],
    ['show', 2, '', false],
    // Postponed today: not asked again until tomorrow.
    ['ask', 2, TODAY, false],
    ['ask', 2, '2025-03-09', true],
  ] as const)('mode %s with %i pending, reviewed on "%s": prompt %s', (mode, pending, day, shown) => {
    expect(showsHistoricalPrompt(mode, pending, { overdueReviewDay: day }, TODAY)).toBe(shown)
  })

  it('moves the chosen to-dos, remembers the others and skips answers about an old schedule', () => {
    const ctx = withTodos(...rows())
    ctx.snapshot.settings.overdueRetainedSchedules = { old: `${on('2025-03-01')}|`, ghost: 'x|' }
    const historical = historicalTodosOf(ctx.snapshot.todos, new Set(['hidden']), 'list', TODAY, 'default')
    const result = reviewHistoricalTodos(
      ctx,
      historical,
      [
        { id: 'old', scheduleKey: `${on('2025-03-01')}|`, moveToToday: true },
        { id: 'kept', scheduleKey: 'an older schedule|', moveToToday: true },
        // A repeating to-do is never moved; it is remembered instead.
        { id: 'series', scheduleKey: `${on('2025-03-03')}|`, moveToToday: true },
        { id: 'today', scheduleKey: `${on(TODAY)}|`, moveToToday: true },
      ],
      'keep',
    )
    expect(result.value).toEqual({ moved: 1, retained: 1, skipped: 2 })
    const byId = new Map(ctx.snapshot.todos.map((t) => [t.id, t]))
    expect(byId.get('old')!.dueDate).toBe(on(TODAY))
    expect(byId.get('kept')!.dueDate).toBe(on('2025-03-02'))
    expect(ctx.snapshot.settings.overdueRetainedSchedules).toEqual({ series: `${on('2025-03-03')}|` })
    expect(ctx.snapshot.settings.overdueReviewDay).toBe(TODAY)
    expect(ctx.snapshot.settings.overdueTodoMode).toBe('keep')
  })

  it('changes nothing when read-only', () => {
    const ctx = withTodos(...rows())
    ctx.mutationsAllowed = false
    const before = snapshotText(ctx)
    const historical = historicalTodosOf(ctx.snapshot.todos, new Set(), 'list', TODAY, 'default')
    const decisions = [{ id: 'old', scheduleKey: `${on('2025-03-01')}|`, moveToToday: true }]
    expect(reviewHistoricalTodos(ctx, historical, decisions).value).toEqual({ moved: 0, retained: 0, skipped: 1 })
    expect(setOverdueTodoMode(ctx, 'ask').changed).toBe(false)
    expect(postponeHistoricalReview(ctx).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('stores the normalised mode and the postponed day', () => {
    const ctx = context()
    setOverdueTodoMode(ctx, 'never')
    expect(ctx.snapshot.settings.overdueTodoMode).toBe('show')
    setOverdueTodoMode(ctx, 'ask')
    postponeHistoricalReview(ctx)
    expect([ctx.snapshot.settings.overdueTodoMode, ctx.snapshot.settings.overdueReviewDay]).toEqual(['ask', TODAY])
  })
})
