import { describe, expect, it } from 'vitest'
import { canReorderTodo, reorderTodo, type ReorderView } from '../../../src/model/actions/reorder'
import type { TodoListSortMode, TodoRecord } from '../../../src/model/records'
import { sortTodos } from '../../../src/model/todo-order'
import { snapshotText, withTodos } from '../actions/fixture'
import { ids, on, TODAY, todo } from './board-fixture'

function listView(rows: TodoRecord[], shown: (t: TodoRecord) => boolean = () => true): ReorderView {
  const open = sortTodos(
    rows.filter((t) => !t.isDone),
    'default',
  )
  return { scope: 'today', viewTodos: rows, openTodos: open.filter(shown), openBeforeFilter: open, weekGroups: [], context: { day: TODAY } }
}

function setup(mode: TodoListSortMode, ...rows: TodoRecord[]) {
  const ctx = withTodos(...rows)
  ctx.snapshot.settings.todoListSortMode = mode
  return ctx
}

const order = (rows: readonly TodoRecord[]) => ids(sortTodos(rows.filter((t) => !t.isDone), 'default'))

describe('canReorderTodo', () => {
  const rows = [
    todo({ id: 'a', sortOrder: 0, priority: 1, dueDate: on(TODAY) }),
    todo({ id: 'b', sortOrder: 1, priority: 1, dueDate: on(TODAY) }),
    todo({ id: 'c', sortOrder: 2, priority: 2, dueDate: `${TODAY}T09:00:00`, scheduleHasTime: true }),
    todo({ id: 'pinned', isPinned: true, pinOrder: 1, priority: 3 }),
    todo({ id: 'done', isDone: true, completedAt: `${TODAY}T08:00:00` }),
  ]
  it.each<[TodoListSortMode, string, string, boolean]>([
    ['default', 'a', 'a', false],
    ['default', 'a', 'c', true],
    ['default', 'a', 'missing', false],
    ['default', 'a', 'done', false],
    ['default', 'a', 'pinned', false],
    ['priority', 'a', 'b', true],
    ['priority', 'a', 'c', false],
    ['schedule', 'a', 'b', true],
    ['schedule', 'a', 'c', false],
  ])('%s: %s onto %s is %s', (mode, id, target, allowed) => {
    const ctx = setup(mode, ...rows)
    expect(canReorderTodo(ctx, listView(ctx.snapshot.todos), id, target)).toBe(allowed)
  })

  it('in the week view only within one day group', () => {
    const ctx = setup('default', ...rows)
    const [a, b, c] = ctx.snapshot.todos
    const view: ReorderView = {
      ...listView(ctx.snapshot.todos),
      scope: 'week',
      weekGroups: [
        { key: TODAY, openTodos: [a!, b!] },
        { key: '2025-03-11', openTodos: [c!] },
      ],
    }
    expect(canReorderTodo(ctx, view, 'a', 'b')).toBe(true)
    expect(canReorderTodo(ctx, view, 'a', 'c')).toBe(false)
  })
})

describe('reorderTodo', () => {
  it('in the default mode keeps to-dos hidden by the filter between the same neighbours', () => {
    const ctx = setup(
      'default',
      todo({ id: 'a', sortOrder: 10 }),
      todo({ id: 'hidden-1', sortOrder: 20 }),
      todo({ id: 'b', sortOrder: 30 }),
      todo({ id: 'hidden-2', sortOrder: 40 }),
      todo({ id: 'c', sortOrder: 50 }),
    )
    const view = listView(ctx.snapshot.todos, (t) => !t.id.startsWith('hidden'))
    expect(reorderTodo(ctx, view, 'c', 'a', 'before').changed).toBe(true)
    expect(order(ctx.snapshot.todos)).toEqual(['c', 'hidden-1', 'a', 'hidden-2', 'b'])
    expect(ctx.snapshot.todos.map((t) => t.sortOrder)).toEqual([2, 1, 4, 3, 0])
  })

  it('gives pinned to-dos their pin orders anew, highest first', () => {
    const ctx = setup(
      'default',
      todo({ id: 'p1', isPinned: true, pinOrder: 9 }),
      todo({ id: 'p2', isPinned: true, pinOrder: 5 }),
      todo({ id: 'p3', isPinned: true, pinOrder: 2 }),
    )
    reorderTodo(ctx, listView(ctx.snapshot.todos), 'p1', 'p3', 'after')
    expect(order(ctx.snapshot.todos)).toEqual(['p2', 'p3', 'p1'])
    expect(ctx.snapshot.todos.map((t) => t.pinOrder)).toEqual([2, 9, 5])
  })

  it('in the priority mode hands the group its own order values', () => {
    const ctx = setup(
      'priority',
      todo({ id: 'h1', priority: 3, sortOrder: 3 }),
      todo({ id: 'l1', priority: 1, sortOrder: 4 }),
      todo({ id: 'h2', priority: 3, sortOrder: 7 }),
      todo({ id: 'l2', priority: 1, sortOrder: 8 }),
    )
    reorderTodo(ctx, listView(ctx.snapshot.todos), 'h2', 'h1', 'before')
    expect(ctx.snapshot.todos.map((t) => [t.id, t.sortOrder])).toEqual([
      ['h1', 7],
      ['l1', 4],
      ['h2', 3],
      ['l2', 8],
    ])
  })

  it('changes nothing when the to-do is dropped where it already is', () => {
    const ctx = setup('default', todo({ id: 'a', sortOrder: 0 }), todo({ id: 'b', sortOrder: 1 }))
    const before = snapshotText(ctx)
    expect(reorderTodo(ctx, listView(ctx.snapshot.todos), 'a', 'b', 'before').changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('refuses when read-only or not allowed, leaving the snapshot as it was', () => {
    const ctx = setup('priority', todo({ id: 'a', priority: 1 }), todo({ id: 'b', priority: 2 }))
    const before = snapshotText(ctx)
    expect(reorderTodo(ctx, listView(ctx.snapshot.todos), 'a', 'b').changed).toBe(false)
    ctx.snapshot.settings.todoListSortMode = 'default'
    ctx.mutationsAllowed = false
    expect(reorderTodo(ctx, listView(ctx.snapshot.todos), 'a', 'b').changed).toBe(false)
    ctx.snapshot.settings.todoListSortMode = 'priority'
    expect(snapshotText(ctx)).toBe(before)
  })
})
