import { describe, expect, it } from 'vitest'
import { completeTodos, scheduleTodoForToday, scheduleTodos, setTodosPriority, updateTodosTag } from '../../../src/model/actions/bulk'
import {
  MOVE_DONE_TO_OTHER_DAY,
  moveCalendarTodo,
  reorderCalendarSpecialTodo,
  reorderQuadrantTodo,
  REORDER_SAME_STATE_ONLY,
} from '../../../src/model/actions/ordering'
import {
  deleteTodo,
  duplicateTodo,
  emptyTodoTrash,
  permanentlyDeleteTodos,
  restoreTodos,
  trashedTodoList,
  trashTodos,
} from '../../../src/model/actions/trash'
import { repeatOccurrences } from '../../../src/model/repeat'
import { context, snapshotText, todo, withTodos } from './fixture'

describe('read-only refusals leave the snapshot as it was', () => {
  const cases: [string, (ctx: ReturnType<typeof context>) => { changed: boolean }][] = [
    ['deleteTodo', (ctx) => deleteTodo(ctx, 'a')],
    ['trashTodos', (ctx) => trashTodos(ctx, ['a'])],
    ['restoreTodos', (ctx) => restoreTodos(ctx, ['a'])],
    ['permanentlyDeleteTodos', (ctx) => permanentlyDeleteTodos(ctx, ['a'])],
    ['duplicateTodo', (ctx) => duplicateTodo(ctx, ctx.snapshot.todos[0]!)],
    ['scheduleTodos', (ctx) => scheduleTodos(ctx, ['a'], null)],
    ['setTodosPriority', (ctx) => setTodosPriority(ctx, ['a'], 3)],
    ['completeTodos', (ctx) => completeTodos(ctx, ['a'])],
    ['moveCalendarTodo', (ctx) => moveCalendarTodo(ctx, 'a', '2025-03-12')],
  ]
  it.each(cases)('%s', (_name, act) => {
    const ctx = withTodos(todo({ id: 'a', dueDate: '2025-03-10T00:00:00', remindAt: '2025-03-10T09:00:00' }))
    ctx.mutationsAllowed = false
    const before = snapshotText(ctx)
    expect(act(ctx).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('trash', () => {
  it('deleting twice changes nothing the second time and offers no undo', () => {
    const ctx = withTodos(todo({ id: 'a', title: '买菜' }))
    const first = deleteTodo(ctx, 'a')
    expect(first.value.undo).toMatchObject({ title: '已移至回收站', detail: '买菜' })
    expect(first.value.undo!.previous[0]!.deletedAt).toBeNull()
    const before = snapshotText(ctx)
    const second = deleteTodo(ctx, 'a')
    expect(second.changed).toBe(false)
    expect(second.value.undo).toBeNull()
    expect(snapshotText(ctx)).toBe(before)
  })

  it('trashes and restores a selection, counting only real changes', () => {
    const ctx = withTodos(todo({ id: 'a' }), todo({ id: 'b', deletedAt: '2025-03-01T00:00:00.000' }), todo({ id: 'c' }))
    const trashed = trashTodos(ctx, ['a', 'b', 'missing'])
    expect(trashed.value.value).toBe(1)
    expect(trashed.value.undo?.title).toBe('已将 1 项移至回收站')
    expect(restoreTodos(ctx, ['a', 'b', 'c']).value).toBe(2)
    expect(ctx.snapshot.todos.every((t) => t.deletedAt === null)).toBe(true)
  })

  it('permanent deletion of an occurrence stops the series making it again and withdraws undo', () => {
    const source = todo({ id: 's', repeatRule: 'daily', repeatSeriesId: 's', dueDate: '2025-03-08T00:00:00', repeatOccurrenceDate: '2025-03-08' })
    const occurrence = todo({ id: 'occ:s:2025-03-09', repeatRule: 'daily', repeatSeriesId: 's', repeatParentId: 's', dueDate: '2025-03-09T00:00:00', repeatOccurrenceDate: '2025-03-09' })
    const ctx = withTodos(source, occurrence)
    ctx.snapshot.settings.repeatSuppressedOccurrences = ['occ:s:2025-03-09']
    const result = permanentlyDeleteTodos(ctx, ['occ:s:2025-03-09'])
    expect(result.value).toMatchObject({ value: 1, withdrawUndo: true })
    expect(ctx.snapshot.settings.repeatSuppressedOccurrences).toEqual(['occ:s:2025-03-09'])
    const projected = repeatOccurrences(ctx.snapshot.todos, '2025-03-09', '2025-03-09', '2025-03-10', ['occ:s:2025-03-09'])
    expect(projected.some((t) => t.id === 'occ:s:2025-03-09')).toBe(false)
  })

  it('emptying the trash removes only deleted to-dos', () => {
    const ctx = withTodos(todo({ id: 'a', deletedAt: '2025-03-01T00:00:00.000' }), todo({ id: 'b' }))
    emptyTodoTrash(ctx)
    expect(ctx.snapshot.todos.map((t) => t.id)).toEqual(['b'])
  })

  it('duplicates into an open, unpinned copy with fresh ids and a title within 100 characters', () => {
    const title = '题'.repeat(100)
    const source = todo({
      id: 'a', title, isDone: true, completedAt: '2025-03-09T10:00:00.000', isPinned: true, pinOrder: 4, sortOrder: 7,
      repeatRule: 'daily', repeatSeriesId: 'old', dueDate: '2025-03-12T00:00:00',
      steps: [{ id: 'st', title: 'x', isDone: true, completedAt: '2025-03-09T10:00:00.000', notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false }],
    })
    const ctx = withTodos(source)
    const copy = duplicateTodo(ctx, source).value.value!
    expect([...copy.title].length).toBe(100)
    expect(copy.title).toBe('题'.repeat(97) + ' 副本')
    expect(copy).toMatchObject({ isDone: false, completedAt: null, isPinned: false, pinOrder: 0, sortOrder: 8, repeatOccurrenceDate: '2025-03-12' })
    expect(copy.repeatSeriesId).not.toBe('old')
    expect(copy.steps[0]).toMatchObject({ isDone: false, completedAt: null })
    expect(copy.steps[0]!.id).not.toBe('st')
    expect(duplicateTodo(ctx, todo({ id: 'e', title: '' })).value.value!.title).toBe('未命名待办 副本')
  })
})

describe('bulk changes', () => {
  it('an empty start clears the schedule and the reminder; the same schedule changes nothing', () => {
    const ctx = withTodos(
      todo({ id: 'a', dueDate: '2025-03-12T00:00:00', remindAt: '2025-03-12T09:00:00' }),
      todo({ id: 'b', dueDate: '2025-03-12T00:00:00' }),
    )
    const same = scheduleTodos(ctx, ['b'], '2025-03-12')
    expect(same.changed).toBe(false)
    expect(same.value.undo).toBeNull()
    const cleared = scheduleTodos(ctx, ['a'], null)
    expect(cleared.value.value).toBe(1)
    expect(cleared.value.undo).toMatchObject({ title: '已更新 1 项日期', detail: '已移到待安排' })
    expect(ctx.snapshot.todos[0]).toMatchObject({ dueDate: null, remindAt: null, reminderFired: false })
  })

  it('a timed to-do moved by day keeps its clock times', () => {
    const ctx = withTodos(todo({ id: 'a', dueDate: '2025-03-12T09:00:00', dueEndDate: '2025-03-12T10:30:00', scheduleHasTime: true }))
    const result = scheduleTodos(ctx, ['a'], '2025-03-14')
    expect(ctx.snapshot.todos[0]).toMatchObject({ dueDate: '2025-03-14T09:00:00', dueEndDate: '2025-03-14T10:30:00', scheduleHasTime: true })
    expect(result.value.undo?.detail.startsWith('安排到 ')).toBe(true)
  })

  it('schedule for today moves a date-only span to today alone', () => {
    const ctx = withTodos(todo({ id: 'a', dueDate: '2025-03-10T00:00:00', dueEndDate: '2025-03-11T00:00:00' }))
    const result = scheduleTodoForToday(ctx, ctx.snapshot.todos[0]!)
    expect(result.value.value).toBe(true)
    expect(result.value.undo).toMatchObject({ detail: '已设为今天', kind: 'schedule-today' })
    expect(ctx.snapshot.todos[0]).toMatchObject({ dueDate: '2025-03-10T00:00:00', dueEndDate: null })
    expect(scheduleTodoForToday(ctx, ctx.snapshot.todos[0]!).changed).toBe(false)
  })

  it('priority and tags change only open, live to-dos that differ', () => {
    const ctx = withTodos(todo({ id: 'a' }), todo({ id: 'b', isDone: true }), todo({ id: 'c', priority: 3, tagIds: ['t'] }))
    ctx.snapshot.tags.push({ id: 't', name: '工作' } as never)
    const priority = setTodosPriority(ctx, ['a', 'b', 'c'], 7.9)
    expect(priority.value).toMatchObject({ value: 1, undo: { title: '已更新 1 项优先级', detail: '高优先级' } })
    const tagged = updateTodosTag(ctx, ['a', 'b', 'c'], 't', true)
    expect(tagged.value.undo).toMatchObject({ title: '已添加标签', detail: '工作 · 1 项' })
    expect(updateTodosTag(ctx, ['a'], 'unknown', true).value.value).toBe(0)
  })

  it('undo of completing lists the occurrence an "after-week" to-do made', () => {
    const ctx = withTodos(todo({ id: 'a', repeatRule: 'after-week', repeatSeriesId: 'a', dueDate: '2025-03-10T00:00:00' }))
    const result = completeTodos(ctx, ['a'])
    expect(result.value.value).toBe(1)
    const created = ctx.snapshot.todos.filter((t) => t.id !== 'a').map((t) => t.id)
    expect(created.length).toBe(1)
    expect(result.value.undo?.removeIds).toEqual(created)
    expect(result.value.undo?.previous[0]!.isDone).toBe(false)
  })

  it('a large selection resolves through one index', () => {
    const todos = Array.from({ length: 3000 }, (_, i) => todo({ id: `t${i}` }))
    const ctx = withTodos(...todos)
    const ids = todos.slice(0, 1000).map((t) => t.id)
    expect(setTodosPriority(ctx, ids, 2).value.value).toBe(1000)
    expect(trashTodos(ctx, ids).value.value).toBe(1000)
  })
})

describe('calendar moves', () => {
  it('refuses to move a done to-do to another day', () => {
    const ctx = withTodos(todo({ id: 'a', isDone: true, completedAt: '2025-03-10T10:00:00.000', dueDate: '2025-03-10T00:00:00' }))
    const result = moveCalendarTodo(ctx, 'a', '2025-03-12')
    expect(result).toMatchObject({ changed: false, value: MOVE_DONE_TO_OTHER_DAY, notice: MOVE_DONE_TO_OTHER_DAY })
  })

  // The skipped occurrence lies after today: it must be created all the same, else the series has
  // a gap until the calendar pass reaches that day.
  it.each([
    ['from today', '2025-03-10', '2025-03-12', '2025-03-11'],
    ['entirely ahead', '2025-03-12', '2025-03-15', '2025-03-13'],
  ])('moving a daily occurrence %s creates the next one', (_name, from, to, next) => {
    const ctx = withTodos(todo({ id: 's', repeatRule: 'daily', repeatSeriesId: 's', dueDate: `${from}T00:00:00`, repeatOccurrenceDate: from }))
    expect(moveCalendarTodo(ctx, 's', to).value).toBe('')
    const created = ctx.snapshot.todos.find((t) => t.repeatOccurrenceDate === next && t.id !== 's')
    expect(created).toMatchObject({ dueDate: `${next}T00:00:00`, repeatSeriesId: 's' })
    expect(created!.repeatContentVersion!.startsWith(`${next}|`)).toBe(true)
    expect(created!.repeatContentVersion!.endsWith(`|calendar-baseline:${next}`)).toBe(true)
    expect(ctx.snapshot.todos.find((t) => t.id === 's')).toMatchObject({ dueDate: `${to}T00:00:00`, repeatOccurrenceEdited: true })
  })

  it('moving onto another day next to a target places it there', () => {
    const ctx = withTodos(
      todo({ id: 'x', dueDate: '2025-03-12T00:00:00', sortOrder: 1 }),
      todo({ id: 'y', dueDate: '2025-03-12T00:00:00', sortOrder: 2 }),
      todo({ id: 'm', dueDate: '2025-03-10T00:00:00', sortOrder: 5 }),
    )
    moveCalendarTodo(ctx, 'm', '2025-03-12', { targetId: 'x', position: 'before' })
    const order = ctx.snapshot.todos.slice().sort((a, b) => a.sortOrder - b.sortOrder).map((t) => t.id)
    expect(order).toEqual(['m', 'x', 'y'])
  })

  it('reordering within a day refuses a target of another state', () => {
    const ctx = withTodos(todo({ id: 'a', dueDate: '2025-03-12T00:00:00' }), todo({ id: 'p', dueDate: '2025-03-12T00:00:00', isPinned: true, pinOrder: 1 }))
    expect(moveCalendarTodo(ctx, 'a', '2025-03-12', { targetId: 'p' }).value).toBe(REORDER_SAME_STATE_ONLY)
  })

  it('the unplanned list renumbers the whole group, keeping the others in place', () => {
    const ctx = withTodos(
      todo({ id: 'a', sortOrder: 10 }),
      todo({ id: 'd', sortOrder: 20, dueDate: '2025-03-12T00:00:00' }),
      todo({ id: 'b', sortOrder: 30 }),
    )
    expect(reorderCalendarSpecialTodo(ctx, 'unplanned', 'b', 'a', 'before').value).toBe('')
    const order = Object.fromEntries(ctx.snapshot.todos.map((t) => [t.id, t.sortOrder]))
    expect(order).toEqual({ b: 0, d: 1, a: 2 })
  })
})

describe('quadrant reorder', () => {
  it('spreads equal order values so the drop takes effect', () => {
    const ctx = withTodos(todo({ id: 'a', sortOrder: 3 }), todo({ id: 'b', sortOrder: 3 }), todo({ id: 'c', sortOrder: 3 }))
    reorderQuadrantTodo(ctx, 'c', 'a', ['a', 'b', 'c'], 'before')
    const order = Object.fromEntries(ctx.snapshot.todos.map((t) => [t.id, t.sortOrder]))
    expect(order).toEqual({ c: 3, a: 4, b: 5 })
  })

  it('leaves a pinned to-do where it is when the target is not pinned', () => {
    const ctx = withTodos(todo({ id: 'a', isPinned: true, pinOrder: 2 }), todo({ id: 'b' }))
    expect(reorderQuadrantTodo(ctx, 'a', 'b', ['a', 'b']).changed).toBe(false)
  })
})

describe('the trash list', () => {
  const trashed = [
    todo({ id: 'old', sortOrder: 1, priority: 3, deletedAt: '2025-03-08T10:00:00.000' }),
    todo({ id: 'new', sortOrder: 1, priority: 1, deletedAt: '2025-03-09T10:00:00.000' }),
    todo({ id: 'pinned', sortOrder: 5, isPinned: true, pinOrder: 2, deletedAt: '2025-03-01T10:00:00.000' }),
    todo({ id: 'first', sortOrder: 0, deletedAt: '2025-03-02T10:00:00.000' }),
    todo({ id: 'live', sortOrder: 0 }),
  ]
  it.each([
    ['default', ['pinned', 'first', 'new', 'old']],
    ['schedule', ['pinned', 'first', 'new', 'old']],
    ['priority', ['pinned', 'old', 'new', 'first']],
  ])('in the "%s" sort mode, ties newest trashed first', (mode, ids) => {
    expect(trashedTodoList(trashed, mode).map((entry) => entry.id)).toStrictEqual(ids)
  })
})
