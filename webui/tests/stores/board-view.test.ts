// The board part of the `app` store: the scope and section flags restored from the settings and
// saved when changed, adding from the main list, the getters staying put for unrelated edits, the
// view's today holding still over midnight, and the overdue review through the store.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { createOverlayState, overlayState } from '../../src/stores/app/overlay-flags'
import { EDIT_SAVE_DELAY_MS } from '../../src/stores/app'
import { LIST_TAG_MISSING_MESSAGE } from '../../src/stores/app/board-view'
import { removeFakeBridge } from '../fake-bridge'
import { scheduleSignature } from '../../src/model/dates'
import { createFixture, settle } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
  Object.assign(overlayState, createOverlayState())
})

const TODAY = '2025-03-10'
const on = (day: string) => `${day}T00:00:00`

function document(settings: Record<string, unknown> = {}, todos: Record<string, unknown>[] = []) {
  return {
    schemaVersion: 10,
    todos: [
      { id: 'today', title: '今天的事', createdAt: '2025-03-01T08:00:00.000', sortOrder: 1, categoryId: 'list', dueDate: on(TODAY) },
      { id: 'overdue', title: '逾期', createdAt: '2025-03-01T08:00:00.000', sortOrder: 2, categoryId: 'list', dueDate: on('2025-03-03') },
      { id: 'undated', title: '无日期', createdAt: '2025-03-01T08:00:00.000', sortOrder: 3, categoryId: 'list' },
      ...todos,
    ],
    categories: [
      { id: 'list', title: '待办', kind: 1, sortOrder: 0, content: '', createdAt: '2025-03-01T08:00:00.000', updatedAt: '2025-03-01T08:00:00.000' },
      { id: 'n1', title: '便签', kind: 0, sortOrder: 1, content: 'hello', createdAt: '2025-03-01T08:00:00.000', updatedAt: '2025-03-02T10:30:00.000' },
    ],
    tags: [{ id: 'tag-1', name: '工作', color: '#336699', sortOrder: 0 }],
    settings: { layoutPresetVersion: 1, autoStart: false, activeCategoryId: 'list', ...settings },
  }
}

async function readyBoard(settings: Record<string, unknown> = {}, todos: Record<string, unknown>[] = []) {
  vi.useFakeTimers()
  vi.setSystemTime(new Date(2025, 2, 10, 12, 0, 0))
  const fixture = createFixture({ document: document(settings, todos) })
  await fixture.app.initialize()
  await settle()
  return fixture
}

const ids = (todos: readonly { id: string }[]) => todos.map((todo) => todo.id)

describe('restoring and saving the board settings', () => {
  it.each([
    [{ boardScope: 2 }, 'month', true, true],
    [{ boardScope: 4, activeTodoListId: 'gone' }, 'today', true, true],
    [{ boardScope: 4, activeTodoListId: 'L', todoLists: [{ id: 'L', name: '旅行', membershipVersion: 2 }] }, 'custom', true, true],
    [{ boardScope: 3, openSectionExpanded: false, completedSectionExpanded: false }, 'unplanned', false, false],
  ])('%o shows %s', async (settings, scope, open, completed) => {
    const { app } = await readyBoard(settings)
    expect([app.boardScope, app.openSectionExpanded, app.completedExpanded]).toEqual([scope, open, completed])
  })

  it('stores the scope and the section flags in the settings and saves them', async () => {
    const { app, saves } = await readyBoard()
    app.setBoardScope('week')
    app.setCompletedExpanded(false)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    expect(saves().at(-1)!.settings).toMatchObject({ boardScope: 1, completedSectionExpanded: false })
    expect(app.boardScope).toBe('week')
  })

  it('a read-only store changes the view but writes nothing', async () => {
    const { app, saves } = await readyBoard()
    app.setMutationsAllowed(false)
    app.setBoardScope('month')
    await vi.advanceTimersByTimeAsync(5000)
    expect(app.boardScope).toBe('month')
    expect(saves()).toHaveLength(0)
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it('a replaced snapshot starts from today with the filter cleared', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('month')
    app.movePeriod(2)
    app.selectDate('2025-05-07')
    app.toggleTodoFilterPriority(3)
    app.replaceSnapshot(JSON.stringify(document({ boardScope: 1 })))
    expect([app.boardScope, app.periodAnchor, app.selectedDate, app.monthSelectedDate]).toEqual(['week', TODAY, TODAY, null])
    expect(app.todoFilter.priorities).toEqual([])
  })
})

describe('the lists through the store', () => {
  it('lists, filters and counts the today scope', async () => {
    const { app } = await readyBoard({}, [
      { id: 'done', title: '完成', createdAt: '2025-03-01T08:00:00.000', categoryId: 'list', isDone: true, completedAt: `${TODAY}T09:00:00` },
    ])
    expect(ids(app.openTodos)).toEqual(['today', 'overdue'])
    expect(ids(app.completedTodos)).toEqual(['done'])
    expect([app.periodDone, app.periodProgress, app.periodHint]).toEqual([1, 1 / 3, '还剩 2 项'])
    expect([app.boardTitle, app.boardSubtitle]).toEqual(['今天', '3月10日周一'])
    app.toggleTodoFilterPriority(2)
    expect(app.openTodos).toEqual([])
    expect(app.completedTodoCount).toBe(0)
  })

  // Every change goes through `mutate`; a rebuild that shows the same hands out the same arrays.
  it('keeps its getters for edits they do not show, and rebuilds them for edits they do', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('month')
    const [open, grid, week] = [app.openTodos, app.monthDays, app.weekTodoGroups]
    app.updateTodo('today', { notes: '只改备注' })
    app.updateNote('changed note', 'n1')
    app.snapshot.categories[1]!.title = 'renamed in place'
    expect(app.openTodos).toBe(open)
    expect(app.monthDays).toBe(grid)
    expect(app.weekTodoGroups).toBe(week)
    app.updateTodo('today', { dueDate: on('2025-03-12') })
    expect(app.monthDays).not.toBe(grid)
    expect(app.weekTodoGroups).not.toBe(week)
    expect(app.monthDays.find((cell) => cell.key === '2025-03-12')!.openCount).toBe(1)
  })

  type Edit = (todos: Record<string, Record<string, unknown>>) => void
  type Read = (app: Awaited<ReturnType<typeof readyBoard>>['app']) => string[]
  const open: Read = (app) => ids(app.openTodos)
  it.each<[string, Record<string, unknown>, Edit, Read, string[]]>([
    ['dueDate', {}, (t) => (t.today!.dueDate = on('2025-03-11')), open, ['overdue']],
    ['dueEndDate', { overdueTodoMode: 'keep' }, (t) => (t.overdue!.dueEndDate = on(TODAY)), open, ['today', 'overdue']],
    ['isDone and completedAt', {}, (t) => Object.assign(t.today!, { isDone: true, completedAt: `${TODAY}T09:00:00` }), (app) => ids(app.completedTodos), ['today']],
    ['deletedAt', {}, (t) => (t.overdue!.deletedAt = `${TODAY}T09:00:00`), open, ['today']],
    ['sortOrder', {}, (t) => (t.today!.sortOrder = 9), open, ['overdue', 'today']],
    ['isPinned', {}, (t) => Object.assign(t.overdue!, { isPinned: true, pinOrder: 1 }), open, ['overdue', 'today']],
    ['priority', { todoListSortMode: 'priority' }, (t) => (t.overdue!.priority = 3), open, ['overdue', 'today']],
    ['listId', { todoLists: [{ id: 'H', name: '隐藏', membershipVersion: 2, showInDateViews: false }] }, (t) => (t.today!.listId = 'H'), open, ['overdue']],
    ['categoryId', {}, (t) => (t.overdue!.categoryId = 'n1'), open, ['today']],
    ['the overdue schedule', {}, (t) => (t.overdue!.dueDate = on(TODAY)), (app) => ids(app.historicalTodos), []],
  ])('follows an in-place change of %s made through mutate', async (_field, settings, edit, read, expected) => {
    const { app } = await readyBoard(settings)
    read(app)
    app.mutate('edit', (snapshot) => edit(Object.fromEntries(snapshot.todos.map((todo) => [todo.id, todo as unknown as Record<string, unknown>]))))
    expect(read(app)).toEqual(expected)
  })

  it('follows the reminder time under the reminder filter', async () => {
    const { app } = await readyBoard()
    app.todoFilter = { tagIds: [], priorities: [], reminder: 'with' }
    expect(app.openTodos).toEqual([])
    app.mutate('edit', (snapshot) => (snapshot.todos[0]!.remindAt = `${TODAY}T18:00:00`))
    expect(ids(app.openTodos)).toEqual(['today'])
  })

  it('follows tags added in place, for the tag filter, and hands out the stored records', async () => {
    const { app } = await readyBoard()
    app.toggleTodoFilterTag('tag-1')
    expect(app.openTodos).toEqual([])
    app.mutate('edit', (snapshot) => snapshot.todos[0]!.tagIds.push('tag-1'))
    expect(ids(app.openTodos)).toEqual(['today'])
    expect(app.openTodos[0]).toBe(app.snapshot.todos[0])
  })

  it('hands out the records the snapshot holds in every list', async () => {
    const { app } = await readyBoard()
    const held = (list: readonly { id: string }[]) => list.every((todo) => todo === app.snapshot.todos.find((other) => other.id === todo.id))
    app.setBoardScope('week')
    const groups = app.weekTodoGroups.map((group) => group.openTodos)
    const lists = [app.openTodos, app.periodTodos, app.historicalTodos, app.pendingHistoricalTodos, ...groups]
    expect(lists.flat().length).toBeGreaterThan(4)
    expect(lists.every(held)).toBe(true)
    app.setBoardScope('unplanned')
    expect(ids(app.unplannedTodos)).toEqual(['undated'])
    expect(held(app.unplannedTodos)).toBe(true)
  })

  it('holds the view today still over midnight until the scope is switched again', async () => {
    const { app } = await readyBoard()
    expect(ids(app.openTodos)).toContain('today')
    await vi.advanceTimersByTimeAsync(13 * 3600 * 1000)
    app.mutate('edit', (snapshot) => snapshot.todos.push({ ...snapshot.todos[0]!, id: 'trigger', dueDate: on(TODAY) }))
    expect(app.boardSubtitle).toBe('3月10日周一')
    app.setBoardScope('today')
    expect(app.boardSubtitle).toBe('3月11日周二')
  })
})

describe('edits through every part of the store reach the board', () => {
  type App = Awaited<ReturnType<typeof readyBoard>>['app']
  /** The month's open list and its counted days as "MM-DD:open/done". */
  const shown = (app: App) => [
    ids(app.openTodos),
    app.monthDays.filter((cell) => cell.openCount + cell.doneCount > 0).map((cell) => `${cell.key.slice(5)}:${cell.openCount}/${cell.doneCount}`),
  ]
  const hiddenList = { todoLists: [{ id: 'H', name: '隐藏', membershipVersion: 2, showInDateViews: false }] }

  it.each<[string, (app: App) => unknown, unknown[]]>([
    ['a record action', (app) => app.toggleTodo('today'), [['overdue'], ['03-03:1/0', '03-10:0/1']]],
    ['a bulk action', (app) => app.scheduleTodos(['overdue'], on('2025-03-20')), [['today', 'overdue'], ['03-10:1/0', '03-20:1/0']]],
    ['a to-do list action', (app) => app.setTodoList('today', 'H'), [['overdue'], ['03-03:1/0']]],
    ['the board\'s reorder', (app) => app.reorderTodo('overdue', 'today', 'before'), [['overdue', 'today'], ['03-03:1/0', '03-10:1/0']]],
    [
      'the overdue review',
      (app) =>
        app.reviewHistoricalTodos(
          app.historicalTodos.map((todo) => ({ id: todo.id, scheduleKey: scheduleSignature(todo), moveToToday: true })),
        ),
      [['today', 'overdue'], ['03-10:2/0']],
    ],
  ])('%s', async (_part, act, expected) => {
    const { app } = await readyBoard(hiddenList)
    app.setBoardScope('month')
    expect(shown(app)).toEqual([['today', 'overdue'], ['03-03:1/0', '03-10:1/0']])
    act(app)
    expect(shown(app)).toEqual(expected)
  })

  it('a snapshot put in place, and the account unloaded', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('month')
    const later = { id: 'later', title: '以后', createdAt: '2025-03-01T08:00:00.000', categoryId: 'list', dueDate: on('2025-03-25') }
    app.replaceSnapshot(JSON.stringify(document({ boardScope: 2 }, [later])))
    expect(shown(app)).toEqual([['later', 'today', 'overdue'], ['03-03:1/0', '03-10:1/0', '03-25:1/0']])
    app.unloadProfile()
    expect(shown(app)).toEqual([[], []])
  })

  it('the trash and its undo offer', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('month')
    app.trashTodos(['today'])
    expect(shown(app)).toEqual([['overdue'], ['03-03:1/0']])
    app.undoLastAction()
    expect(shown(app)).toEqual([['today', 'overdue'], ['03-03:1/0', '03-10:1/0']])
  })

  it('deleting a tag takes it off the to-dos and out of the filter', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('month')
    app.toggleTag('today', 'tag-1')
    app.createTag('私事')
    const other = app.snapshot.tags.find((tag) => tag.name === '私事')!.id
    app.toggleTag('overdue', other)
    app.todoFilter = { tagIds: ['tag-1', other], priorities: [], reminder: 'all' }
    expect(ids(app.openTodos)).toEqual(['today', 'overdue'])
    app.deleteTag('tag-1')
    expect(app.todoFilter.tagIds).toEqual([other])
    expect(ids(app.openTodos)).toEqual(['overdue'])
    expect(app.openTodos[0]!.tagIds).toEqual([other])
  })
})

describe('adding from the main list', () => {
  it.each([
    ['today', TODAY],
    ['unplanned', null],
    ['week', TODAY],
  ] as const)('in %s a new to-do is due %s', async (scope, day) => {
    const { app } = await readyBoard()
    app.setBoardScope(scope)
    expect(app.composerDefaultDay()).toBe(day)
    const added = app.addTodo('  新的  ')
    expect(added).toMatchObject({ title: '新的', dueDate: day ? on(day) : null, tagIds: [], listId: '__default__' })
  })

  it('in the week a new to-do is due on the selected day', async () => {
    const { app } = await readyBoard()
    app.setBoardScope('week')
    app.selectDate('2025-03-12')
    expect(app.composerDefaultDay()).toBe('2025-03-12')
    expect(app.addTodo('周三的事')!.dueDate).toBe(on('2025-03-12'))
  })

  it('in a list whose tag was deleted it refuses with the text', async () => {
    const { app } = await readyBoard({ boardScope: 4, activeTodoListId: 'L', todoLists: [{ id: 'L', name: '旧', membershipVersion: 2 }] })
    expect(app.boardScope).toBe('custom')
    // A list of the older date-and-tag form whose tag no longer exists.
    app.snapshot.settings.todoLists = [{ id: 'L', name: '旧', startDate: '2025-03-01', endDate: '2025-03-31', tagId: 'deleted-tag' }]
    expect(app.addTodo('不行')).toBeNull()
    expect(app.lastError).toBe(LIST_TAG_MISSING_MESSAGE)
    expect(app.openTodos).toEqual([])
  })

  it('refuses outside the to-do list', async () => {
    const { app } = await readyBoard({ activeCategoryId: 'n1' })
    expect(app.addTodo('不行')).toBeNull()
    expect(app.boardTitle).toBe('便签')
  })
})

describe('the overdue review through the store', () => {
  it('asks in mode "ask" and not again on the day it was postponed', async () => {
    const { app, saves } = await readyBoard({ overdueTodoMode: 'ask' })
    expect(ids(app.pendingHistoricalTodos)).toEqual(['overdue'])
    expect(app.showHistoricalPrompt).toBe(true)
    app.postponeHistoricalReview()
    expect(app.showHistoricalPrompt).toBe(false)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    expect(saves().at(-1)!.settings.overdueReviewDay).toBe(TODAY)
  })

  it('moves to today and keeps the answer as the mode', async () => {
    const { app } = await readyBoard({ overdueTodoMode: 'ask' })
    const result = app.reviewHistoricalTodos([{ id: 'overdue', scheduleKey: `${on('2025-03-03')}|`, moveToToday: true }], 'show')
    expect(result).toEqual({ moved: 1, retained: 0, skipped: 0 })
    expect(app.historicalTodos).toEqual([])
    expect(app.overdueTodoMode).toBe('show')
  })
})

describe('locating and reordering', () => {
  it('locates a to-do of another month in the month grid', async () => {
    const { app } = await readyBoard({}, [
      { id: 'april', title: '四月', createdAt: '2025-03-01T08:00:00.000', categoryId: 'list', dueDate: on('2025-04-02') },
    ])
    app.toggleTodoFilterPriority(3)
    app.locateTodo(app.snapshot.todos.find((todo) => todo.id === 'april')!)
    expect([app.boardScope, app.periodAnchor, app.monthSelectedDate, app.focusedTodoId]).toEqual(['month', '2025-04-02', '2025-04-02', 'april'])
    expect(app.todoFilter.priorities).toEqual([])
    expect(ids(app.openTodos)).toEqual(['april'])
  })

  it('reorders the open list and saves', async () => {
    const { app, saves } = await readyBoard()
    expect(app.canReorderTodo('overdue', 'today')).toBe(true)
    app.reorderTodo('overdue', 'today', 'before')
    expect(ids(app.openTodos)).toEqual(['overdue', 'today'])
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    expect(saves()).toHaveLength(1)
  })

  it('shows the projected occurrences of a repeating to-do in the week and orders them as records', async () => {
    const { app } = await readyBoard({}, [
      {
        id: 'daily',
        title: '每天',
        createdAt: '2025-03-01T08:00:00.000',
        categoryId: 'list',
        dueDate: on(TODAY),
        repeatRule: 'daily',
        repeatSeriesId: 'series',
        repeatAheadCount: 7,
        sortOrder: 5,
      },
      { id: 'wed', title: '周三', createdAt: '2025-03-01T08:00:00.000', categoryId: 'list', dueDate: on('2025-03-12'), sortOrder: 6 },
    ])
    app.setBoardScope('week')
    const wednesday = app.weekTodoGroups[2]!
    expect(ids(wednesday.openTodos)).toEqual(['occ:series:2025-03-12', 'wed'])
    expect(app.weekDays.map((day) => day.openCount)).toEqual([3, 1, 2, 1, 1, 1, 1])
    app.reorderTodo('occ:series:2025-03-12', 'wed', 'after')
    expect(app.snapshot.todos.some((todo) => todo.id === 'occ:series:2025-03-12')).toBe(true)
    expect(ids(app.weekTodoGroups[2]!.openTodos)).toEqual(['wed', 'occ:series:2025-03-12'])
  })

  it('reveals a nested step: steps opened and the branch above it unfolded', async () => {
    const { app } = await readyBoard({}, [
      {
        id: 'stepped',
        title: '多层',
        createdAt: '2025-03-01T08:00:00.000',
        categoryId: 'list',
        steps: [
          { id: 's1', title: '一', parentStepId: null },
          { id: 's2', title: '二', parentStepId: 's1' },
          { id: 's3', title: '三', parentStepId: 's2' },
        ],
      },
    ])
    localStorage.clear()
    app.revealTodoStep('stepped', 's3')
    expect(app.snapshot.settings.expandedTodoIds).toContain('stepped')
    const stored = JSON.parse(localStorage.getItem('velmora-task-expansion-v1:stepped')!)
    expect(stored.expanded.quadrant).toBe(true)
    app.revealTodoStep('stepped', 'missing')
    expect(app.snapshot.settings.expandedTodoIds.filter((id: string) => id === 'stepped')).toHaveLength(1)
  })
})
