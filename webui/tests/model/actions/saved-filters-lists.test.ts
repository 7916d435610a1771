import { describe, expect, it } from 'vitest'
import type { ActionContext } from '../../../src/model/actions/context'
import {
  activeTodoFilterCount,
  applySavedTodoFilter,
  clearTodoFilter,
  initialTodoFilter,
  saveCurrentTodoFilter,
  todoFilterPredicate,
  toggleTodoFilterPriority,
  toggleTodoFilterTag,
  type TodoViewState,
} from '../../../src/model/actions/saved-filters'
import {
  activeTodoList,
  deleteTodoList,
  orderedTodoLists,
  pinTodoList,
  reorderTodoList,
  saveTodoList,
  selectTodoList,
  setTodoList,
  setTodoListAddDate,
  todoListAddDate,
} from '../../../src/model/actions/todo-lists'
import type { AdvancedReminder } from '../../../src/model/records'
import { context, snapshotText, todo, withTodos } from './fixture'

function view(fields: Partial<TodoViewState> = {}): TodoViewState {
  return { boardScope: 'today', selectedDate: '2025-03-10', listFilter: 'open', todoFilter: initialTodoFilter(), ...fields }
}

const newList = (id: string, fields: Record<string, unknown> = {}) => ({
  id,
  name: id,
  startDate: '',
  endDate: '',
  tagId: null,
  color: '#112233',
  membershipVersion: 2,
  ...fields,
})

function withLists(...lists: Record<string, unknown>[]): ActionContext {
  const ctx = context()
  ctx.snapshot.settings.todoLists = lists
  return ctx
}

describe('the to-do filter', () => {
  const reminders = [
    { todoId: 'live', status: 'scheduled' },
    { todoId: 'gone', status: 'dismissed' },
  ] as AdvancedReminder[]
  const rows = [
    todo({ id: 'plain', priority: 1, tagIds: ['a'] }),
    todo({ id: 'timed', priority: 2, remindAt: '2025-03-11T09:00:00' }),
    todo({ id: 'live', priority: 3, tagIds: ['b'] }),
    todo({ id: 'gone', priority: 0 }),
  ]
  it.each([
    ['nothing selected', initialTodoFilter(), ['plain', 'timed', 'live', 'gone']],
    ['any of the tags', { tagIds: ['a', 'b'], priorities: [], reminder: 'all' }, ['plain', 'live']],
    ['priorities', { tagIds: [], priorities: [0, 2], reminder: 'all' }, ['timed', 'gone']],
    ['with a reminder (dismissed ones do not count)', { tagIds: [], priorities: [], reminder: 'with' }, ['timed', 'live']],
    ['without a reminder', { tagIds: [], priorities: [], reminder: 'without' }, ['plain', 'gone']],
    ['all conditions together', { tagIds: ['b'], priorities: [3], reminder: 'with' }, ['live']],
  ] as const)('lets through: %s', (_label, filter, expected) => {
    const passes = todoFilterPredicate({ ...filter, tagIds: [...filter.tagIds], priorities: [...filter.priorities] }, reminders)
    expect(rows.filter(passes).map((t) => t.id)).toEqual(expected)
  })

  it('counts the list filter only in the today scope and toggles values', () => {
    const state = view({ listFilter: 'overdue' })
    toggleTodoFilterTag(state, 'a')
    toggleTodoFilterPriority(state, 2)
    toggleTodoFilterPriority(state, 3)
    toggleTodoFilterPriority(state, 2)
    state.todoFilter.reminder = 'with'
    expect(state.todoFilter).toEqual({ tagIds: ['a'], priorities: [3], reminder: 'with' })
    expect(activeTodoFilterCount(state)).toBe(4)
    expect(activeTodoFilterCount({ ...state, boardScope: 'week' })).toBe(3)
    clearTodoFilter(state)
    expect(activeTodoFilterCount(state)).toBe(0)
    expect(state.listFilter).toBe('open')
  })
})

describe('saved filters', () => {
  it('stores the list filter only in the today scope and refuses duplicates and the custom scope', () => {
    const ctx = context()
    const state = view({ boardScope: 'week', listFilter: 'overdue', todoFilter: { tagIds: ['a'], priorities: [1], reminder: 'with' } })
    const saved = saveCurrentTodoFilter(ctx, state, ' Work ').value!
    expect(saved).toMatchObject({ name: 'Work', scope: 'week', listFilter: 'open', tagIds: ['a'], priorities: [1], reminder: 'with' })
    state.todoFilter.tagIds.push('b')
    expect(saved.tagIds).toEqual(['a'])
    expect(saveCurrentTodoFilter(ctx, state, 'WORK').value).toBeNull()
    expect(saveCurrentTodoFilter(ctx, view({ boardScope: 'custom' }), 'other').value).toBeNull()
    expect(saveCurrentTodoFilter(ctx, view({ listFilter: 'undated' }), 'today').value?.listFilter).toBe('undated')
  })

  it('applies a filter of scope week with the list filter open, even read-only', () => {
    const ctx = context(undefined, false)
    ctx.snapshot.savedFilters.push({
      id: 'f',
      name: 'f',
      scope: 'week',
      listFilter: 'overdue',
      tagIds: ['a'],
      priorities: [2],
      reminder: 'without',
      createdAt: '',
      updatedAt: '',
      sortOrder: 0,
    })
    const state = view({ listFilter: 'today' })
    expect(applySavedTodoFilter(ctx, state, 'f').value).toBe(true)
    expect(state).toMatchObject({ boardScope: 'week', listFilter: 'open', todoFilter: { tagIds: ['a'], priorities: [2], reminder: 'without' } })
    expect(ctx.snapshot.settings.boardScope).toBe(1)
    state.todoFilter.tagIds.push('z')
    expect(ctx.snapshot.savedFilters[0]!.tagIds).toEqual(['a'])
    expect(applySavedTodoFilter(ctx, state, 'missing').value).toBe(false)
  })
})

describe('saveTodoList and selectTodoList', () => {
  it.each([
    ['#abcdef', '#abcdef'],
    ['#ABCDEF', '#ABCDEF'],
    ['abcdef', '#E8734A'],
    ['#abcdeg', '#E8734A'],
    ['#abc', '#E8734A'],
  ])('stores the colour %s as %s', (color, expected) => {
    const ctx = context()
    expect(saveTodoList(ctx, view(), { name: 'L', color }).value?.color).toBe(expected)
  })

  it('makes a list of the newer kind, numbered after the highest, and shows it', () => {
    const ctx = withLists(newList('a', { sortOrder: 4 }), newList('b'))
    const state = view({ listFilter: 'overdue', todoFilter: { tagIds: ['x'], priorities: [], reminder: 'all' } })
    const result = saveTodoList(ctx, state, { name: '  Trip ', color: '#000000', startDate: '2025-01-01', endDate: '2025-01-02' })
    const list = result.value!
    expect(list).toMatchObject({ name: 'Trip', membershipVersion: 2, startDate: '', endDate: '', tagId: null, sortOrder: 5 })
    expect(ctx.snapshot.settings.activeTodoListId).toBe(list.id)
    expect(ctx.snapshot.settings.boardScope).toBe(4)
    expect(state).toMatchObject({ boardScope: 'custom', listFilter: 'open', selectedDate: '2025-03-10', todoFilter: initialTodoFilter() })
    expect(activeTodoList(ctx, state)?.id).toBe(list.id)
  })

  it('returns the name error and refuses unknown ids', () => {
    const ctx = withLists(newList('a', { name: 'Home' }))
    expect(saveTodoList(ctx, view(), { name: 'home' })).toMatchObject({ value: null, notice: '已有同名清单，请换一个名称' })
    expect(saveTodoList(ctx, view(), { name: ' ' }).notice).toBe('请输入清单名称')
    expect(saveTodoList(ctx, view(), { name: 'x' }, 'unknown').value).toBeNull()
    const renamed = saveTodoList(ctx, view(), { name: 'HOME' }, 'a').value!
    expect(renamed).toMatchObject({ id: 'a', name: 'HOME' })
    expect(ctx.snapshot.settings.todoLists).toHaveLength(1)
  })

  it('selects an older-kind list on its first day when today lies outside it', () => {
    const ctx = withLists(newList('old', { membershipVersion: undefined, startDate: '2025-04-01', endDate: '2025-04-30' }))
    const state = view()
    expect(selectTodoList(ctx, state, 'old').value).toBe(true)
    expect(state.selectedDate).toBe('2025-04-01')
    expect(todoListAddDate(ctx, state)).toBe('2025-04-01')
    setTodoListAddDate(ctx, state, '2025-05-02')
    expect(state.selectedDate).toBe('2025-04-01')
    setTodoListAddDate(ctx, state, '2025-04-20')
    expect(state.selectedDate).toBe('2025-04-20')
    expect(selectTodoList(ctx, state, 'missing').value).toBe(false)
  })
})

describe('ordering lists', () => {
  it('shows pinned lists first, then by sortOrder counting a missing one as its position', () => {
    const lists = [newList('a', { sortOrder: 5 }), newList('b'), newList('c', { isPinned: true, sortOrder: 9 }), newList('d', { sortOrder: 1 })]
    expect(orderedTodoLists(lists).map((l) => l.id)).toEqual(['c', 'b', 'd', 'a'])
  })

  it('pins a list after fixing the order of lists without one', () => {
    const ctx = withLists(newList('a'), newList('b'), newList('c'))
    pinTodoList(ctx, 'c', true)
    expect(orderedTodoLists(ctx.snapshot.settings.todoLists).map((l) => l.id)).toEqual(['c', 'a', 'b'])
    pinTodoList(ctx, 'c', false)
    expect(orderedTodoLists(ctx.snapshot.settings.todoLists).map((l) => l.id)).toEqual(['a', 'b', 'c'])
  })

  it.each([
    ['before', ['c', 'a', 'b']],
    ['after', ['a', 'c', 'b']],
  ] as const)('moves a list %s the target and renumbers its group', (position, expected) => {
    const ctx = withLists(newList('a'), newList('b', { sortOrder: 7 }), newList('c'), newList('p', { isPinned: true, sortOrder: 3 }))
    expect(reorderTodoList(ctx, 'c', 'a', position).value).toBe(true)
    const ordered = orderedTodoLists(ctx.snapshot.settings.todoLists)
    expect(ordered.map((l) => l.id)).toEqual(['p', ...expected])
    expect(ordered.map((l) => l.sortOrder)).toEqual([3, 0, 1, 2])
  })

  it.each([
    ['a pinned list onto an unpinned one', 'p', 'a'],
    ['a list onto itself', 'a', 'a'],
    ['an unknown target', 'a', 'zz'],
  ])('refuses moving %s', (_label, id, target) => {
    const ctx = withLists(newList('a'), newList('p', { isPinned: true }))
    const before = snapshotText(ctx)
    expect(reorderTodoList(ctx, id, target).value).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('deleteTodoList and setTodoList', () => {
  it('moves the to-dos of the deleted active list to the default list and shows today', () => {
    const ctx = withTodos(todo({ id: 'in', listId: 'L' }), todo({ id: 'trashed', listId: 'L', deletedAt: '2025-03-01T00:00:00' }), todo({ id: 'out', listId: 'M' }))
    ctx.snapshot.settings.todoLists = [newList('L'), newList('M')]
    const state = view()
    selectTodoList(ctx, state, 'L')
    expect(deleteTodoList(ctx, state, 'L').changed).toBe(true)
    expect(ctx.snapshot.todos.map((t) => t.listId)).toEqual(['__default__', '__default__', 'M'])
    expect(ctx.snapshot.todos[0]!.updatedAt).not.toBeNull()
    expect(ctx.snapshot.settings.todoLists.map((l) => (l as { id: string }).id)).toEqual(['M'])
    expect(ctx.snapshot.settings.activeTodoListId).toBe('')
    expect(state.boardScope).toBe('today')
    expect(ctx.snapshot.settings.boardScope).toBe(0)
  })

  it('never deletes the default list nor deletes while read-only', () => {
    const ctx = withTodos(todo({ id: 'x', listId: 'L' }))
    ctx.snapshot.settings.todoLists = [newList('L')]
    const before = snapshotText(ctx)
    deleteTodoList(ctx, view(), '__default__')
    deleteTodoList(context(ctx.snapshot, false), view(), 'L')
    expect(snapshotText(ctx)).toBe(before)
  })

  it.each([
    ['an existing list', 'x', 'M', true],
    ['the default list', 'x', '__default__', true],
    ['an unknown list', 'x', 'nope', false],
    ['a trashed to-do', 'trashed', 'M', false],
    ['a missing to-do', 'missing', 'M', false],
  ])('moves a to-do to %s', (_label, id, listId, expected) => {
    const ctx = withTodos(todo({ id: 'x', listId: 'L' }), todo({ id: 'trashed', listId: 'L', deletedAt: '2025-03-01T00:00:00' }))
    ctx.snapshot.settings.todoLists = [newList('L'), newList('M')]
    expect(setTodoList(ctx, id, listId).value).toBe(expected)
    const found = ctx.snapshot.todos.find((t) => t.id === id)
    if (found) expect(found.listId).toBe(expected ? listId : 'L')
  })
})
