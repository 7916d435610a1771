import { describe, expect, it } from 'vitest'
import {
  completedHeading,
  completedInView,
  filterStepsForView,
  normalizeQuadrantView,
  openRangeDays,
  quadrantViewError,
  todoListFilter,
  viewDayRange,
  type FilterableTodo,
} from '../../src/model/filters'

const TODAY = '2025-03-12' // a Wednesday

describe('view filter normalisation', () => {
  it('gives the defaults for junk', () => {
    expect(normalizeQuadrantView(null, false)).toEqual({
      status: 'both',
      openRange: 'all',
      includeOverdue: false,
      openStart: '',
      openEnd: '',
      completedRange: 'today',
      completedStart: '',
      completedEnd: '',
      listIds: [],
      tagIds: [],
      tagMatch: 'any',
      priorities: [],
      relativeStart: 0,
      relativeEnd: 7,
    })
  })

  it('keeps only clean values', () => {
    expect(
      normalizeQuadrantView({
        status: 'done',
        openRange: 'later',
        includeOverdue: false,
        openStart: '2025-02-30',
        openEnd: '1899-12-31',
        completedStart: '2025-03-01',
        listIds: ['a', '', 'a', '__default__', 3],
        tagIds: ['t', 't'],
        tagMatch: 'none',
        priorities: [3, '2', 3, 1.5, 0],
        relativeStart: -400,
        relativeEnd: 2.5,
      }),
    ).toMatchObject({
      status: 'done',
      openRange: 'all',
      includeOverdue: false,
      openStart: '',
      openEnd: '',
      completedStart: '2025-03-01',
      listIds: ['a'],
      tagIds: ['t'],
      tagMatch: 'any',
      priorities: [3, 0],
      relativeStart: -365,
      relativeEnd: 7,
    })
  })
})

describe('day ranges', () => {
  it.each([
    ['today', ['2025-03-12', '2025-03-12']],
    ['tomorrow', ['2025-03-13', '2025-03-13']],
    ['week', ['2025-03-10', '2025-03-16']],
    ['nextWeek', ['2025-03-17', '2025-03-23']],
    ['next7', ['2025-03-12', '2025-03-18']],
    ['month', ['2025-03-01', '2025-03-31']],
    ['nextMonth', ['2025-04-01', '2025-04-30']],
  ])('%s', (range, expected) => {
    expect(viewDayRange(range, TODAY)).toEqual(expected)
  })

  it('crosses the year for next month and next week', () => {
    expect(viewDayRange('nextMonth', '2024-12-20')).toEqual(['2025-01-01', '2025-01-31'])
    expect(viewDayRange('nextWeek', '2024-12-31')).toEqual(['2025-01-06', '2025-01-12'])
    expect(viewDayRange('month', '2024-02-10')).toEqual(['2024-02-01', '2024-02-29'])
  })

  it('uses custom bounds only when valid and ordered', () => {
    expect(viewDayRange('custom', TODAY, '2025-03-01', '2025-03-05')).toEqual(['2025-03-01', '2025-03-05'])
    expect(viewDayRange('custom', TODAY, '2025-03-05', '2025-03-01')).toBeNull()
    expect(viewDayRange('custom', TODAY, '2025-02-30', '2025-03-01')).toBeNull()
  })

  it('falls back to today for an open range without days', () => {
    expect(openRangeDays({ openRange: 'relative', relativeStart: -2, relativeEnd: 3 }, TODAY)).toEqual(['2025-03-10', '2025-03-15'])
    expect(openRangeDays({ openRange: 'custom' }, TODAY)).toEqual([TODAY, TODAY])
  })

  it.each([
    ['a valid filter', {}, ''],
    ['a reversed relative range', { openRange: 'relative', relativeStart: 5, relativeEnd: 1 }, '结束日期不能早于开始日期'],
    ['a custom open range without days', { openRange: 'custom' }, '请选择有效的未完成开始、结束日期，结束日期不能早于开始日期'],
    ['the same for done to-dos only', { openRange: 'custom', status: 'done' }, ''],
    ['a reversed completed range', { completedRange: 'custom', completedStart: '2025-03-05', completedEnd: '2025-03-01' }, '请选择有效的完成开始、结束日期，结束日期不能早于开始日期'],
    ['the same for open to-dos only', { completedRange: 'custom', status: 'open' }, ''],
  ])('error of %s', (_name, view, message) => {
    expect(quadrantViewError(view)).toBe(message)
  })

  it('tests completion days and names the completed heading', () => {
    const inWeek = completedInView({ completedRange: 'week' }, TODAY)
    expect([inWeek('2025-03-10T08:00:00'), inWeek('2025-03-09T23:59:00'), inWeek(null)]).toEqual([true, false, false])
    expect(completedInView({ completedRange: 'all' }, TODAY)(null)).toBe(true)
    expect(completedInView({ completedRange: 'custom' }, TODAY)('2025-03-12T08:00:00')).toBe(false)
    expect(completedHeading({ completedRange: 'custom' })).toBe('范围内已完成')
    expect(completedHeading({})).toBe('今日已完成')
  })
})

describe('todoListFilter', () => {
  const tags = [{ id: 'a' }, { id: 'b' }]
  const lists = [
    { id: 'L2', name: '工作', membershipVersion: 2 },
    { id: 'old', name: '三月', startDate: '2025-03-01', endDate: '2025-03-31', tagId: 'gone' },
  ]
  const open = (fields: FilterableTodo): FilterableTodo => ({ id: 'x', isDone: false, priority: 0, tagIds: [], ...fields })
  const day = (key: string) => ({ dueDate: `${key}T00:00:00`, dueEndDate: null })
  const run = (view: object, todos: FilterableTodo[], context: object = { lists: [], tags }) =>
    todos.filter(todoListFilter(view, context, TODAY)).map((todo) => todo.id)

  it('filters by list membership', () => {
    const todos = [open({ id: 'in', listId: 'L2' }), open({ id: 'default' }), open({ id: 'march', ...day('2025-03-05') })]
    expect(run({ listIds: ['L2'] }, todos, { lists, tags })).toEqual(['in'])
    // The older list's tag was deleted: selecting it matches nothing.
    expect(run({ listIds: ['old'] }, todos, { lists, tags })).toEqual([])
  })

  it('hides hidden to-dos only while no version 2 list exists', () => {
    const todos = [open({ id: 'h' }), open({ id: 'v' })]
    expect(run({}, todos, { lists: [lists[1]], tags, hiddenIds: ['h'] })).toEqual(['v'])
    expect(run({}, todos, { lists, tags, hiddenIds: ['h'] })).toEqual(['h', 'v'])
  })

  it.each([
    ['priorities', { priorities: [2, 3] }, ['p3']],
    ['any tag', { tagIds: ['a', 'b'] }, ['a', 'ab']],
    ['all tags', { tagIds: ['a', 'b'], tagMatch: 'all' }, ['ab']],
    ['all tags, one deleted', { tagIds: ['a', 'gone'], tagMatch: 'all' }, []],
    ['untagged (deleted tags do not count)', { tagMatch: 'untagged' }, ['none', 'p3', 'stale']],
  ])('filters by %s', (_name, view, expected) => {
    const todos = [
      open({ id: 'none' }),
      open({ id: 'p3', priority: 3 }),
      open({ id: 'a', tagIds: ['a'] }),
      open({ id: 'ab', tagIds: ['a', 'b'] }),
      open({ id: 'stale', tagIds: ['gone'] }),
    ]
    expect(run(view, todos)).toEqual(expected)
  })

  it.each([
    ['open only', { status: 'open' }, ['open']],
    ['done today', { status: 'done' }, ['doneToday']],
    ['both, completed this week', { completedRange: 'week' }, ['open', 'doneToday', 'doneMonday']],
  ])('filters by status: %s', (_name, view, expected) => {
    const todos = [
      open({ id: 'open' }),
      open({ id: 'doneToday', isDone: true, completedAt: '2025-03-12T09:00:00.000' }),
      open({ id: 'doneMonday', isDone: true, completedAt: '2025-03-10T09:00:00.000' }),
      open({ id: 'deleted', deletedAt: '2025-03-12T09:00:00.000' }),
    ]
    expect(run(view, todos)).toEqual(expected)
  })

  it.each([
    ['repeating', { openRange: 'repeating' }, ['daily']],
    ['unplanned', { openRange: 'unplanned' }, ['none']],
    ['overdue (open ones only)', { openRange: 'overdue' }, ['past', 'daily']],
    ['this week, overlapping', { openRange: 'week' }, ['daily', 'span', 'today']],
    ['tomorrow', { openRange: 'tomorrow' }, ['span']],
  ])('filters by open range: %s', (_name, view, expected) => {
    const todos = [
      open({ id: 'none' }),
      open({ id: 'past', ...day('2025-03-01') }),
      open({ id: 'pastDone', ...day('2025-03-01'), isDone: true, completedAt: '2025-03-12T08:00:00' }),
      open({ id: 'daily', ...day('2025-03-10'), repeatRule: 'daily' }),
      open({ id: 'span', dueDate: '2025-03-05T00:00:00', dueEndDate: '2025-03-13T00:00:00' }),
      open({ id: 'today', ...day(TODAY) }),
      open({ id: 'later', ...day('2025-04-01') }),
    ]
    expect(run(view, todos)).toEqual(expected)
  })
})

describe('filterStepsForView', () => {
  const steps = [
    { id: 'root', isDone: true, completedAt: '2025-01-01T08:00:00' },
    { id: 'mid', isDone: true, completedAt: '2025-01-01T08:00:00', parentStepId: 'root' },
    { id: 'leaf', isDone: false, parentStepId: 'mid' },
    { id: 'doneToday', isDone: true, completedAt: '2025-03-12T08:00:00', parentStepId: 'missing' },
    { id: 'loopA', isDone: true, parentStepId: 'loopB' },
    { id: 'loopB', isDone: false, parentStepId: 'loopA' },
  ]

  it('adds ancestors of matching steps as context', () => {
    const result = filterStepsForView(steps, { status: 'open' }, TODAY)
    expect(result.steps.map((step) => step.id)).toEqual(['root', 'mid', 'leaf', 'loopA', 'loopB'])
    expect(result.contextIds).toEqual(['root', 'mid', 'loopA'])
  })

  it('matches done steps by completion range', () => {
    const result = filterStepsForView(steps, { status: 'done' }, TODAY)
    expect(result.steps.map((step) => step.id)).toEqual(['doneToday'])
    expect(result.contextIds).toEqual([])
  })
})
