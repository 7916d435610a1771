import { describe, expect, it } from 'vitest'
import { dayKey } from '../../src/model/days'
import { scheduleClock } from '../../src/model/schedule'
import {
  canReorderStep,
  displaySteps,
  orderSteps,
  reorderSteps,
  STEP_END_MARKER,
  stepAncestors,
  stepDepth,
  stepWithDescendants,
  visibleSteps,
  type SortableStep,
} from '../../src/model/step-tree'
import { nextPinOrder, reassignPinOrders, sortTodos, type SortableTodo } from '../../src/model/todo-order'

type Todo = SortableTodo & { id: string }
type Step = SortableStep & { title?: string }

const ids = (items: readonly { id: string }[]): string[] => items.map((item) => item.id)

function todo(id: string, fields: Partial<Todo> = {}): Todo {
  return { id, isDone: false, isPinned: false, pinOrder: 0, sortOrder: 0, createdAt: '2026-03-01T08:00:00.000', priority: 0, ...fields }
}

describe('sortTodos in schedule mode', () => {
  const day = '2026-03-10'
  const list: Todo[] = [
    todo('undated-b', { sortOrder: 2 }),
    todo('allday-b', { dueDate: '2026-03-10T00:00:00', sortOrder: 2 }),
    todo('at-14', { dueDate: '2026-03-10T14:00:00', scheduleHasTime: true }),
    todo('allday-a', { dueDate: '2026-03-10T00:00:00', sortOrder: 1 }),
    todo('running', { dueDate: '2026-03-09T10:00:00', dueEndDate: '2026-03-11T18:00:00', scheduleHasTime: true }),
    todo('at-09', { dueDate: '2026-03-10T09:00:00', scheduleHasTime: true }),
    todo('undated-a', { sortOrder: 1 }),
    todo('overdue', { dueDate: '2026-03-08T00:00:00', dueEndDate: '2026-03-09T00:00:00' }),
  ]

  it('puts overdue, running, timed, all-day and undated to-dos in that order, ties by the base order', () => {
    expect(ids(sortTodos(list, 'schedule', { day }))).toEqual([
      'overdue',
      'running',
      'at-09',
      'at-14',
      'allday-a',
      'allday-b',
      'undated-a',
      'undated-b',
    ])
  })

  it('orders done to-dos by completion time, newest first, whatever their schedule', () => {
    const done = [
      todo('early', { isDone: true, completedAt: '2026-03-10T08:00:00.000', dueDate: '2026-03-01T00:00:00' }),
      todo('late', { isDone: true, completedAt: '2026-03-10T20:00:00.000', dueDate: '2026-03-20T00:00:00' }),
      todo('open', { dueDate: '2026-03-25T00:00:00' }),
    ]
    expect(ids(sortTodos(done, 'schedule', { day }))).toEqual(['open', 'late', 'early'])
  })

  it('with dateFirst compares the start day before the group', () => {
    const month = [
      todo('d12-timed', { dueDate: '2026-03-12T08:00:00', scheduleHasTime: true }),
      todo('d11-allday', { dueDate: '2026-03-11T00:00:00' }),
      todo('d11-timed', { dueDate: '2026-03-11T20:00:00', scheduleHasTime: true }),
      todo('none'),
    ]
    expect(ids(sortTodos(month, 'schedule', { day, dateFirst: true }))).toEqual(['d11-timed', 'd11-allday', 'd12-timed', 'none'])
  })

  it('reads each field of a record once, not once per comparison', () => {
    const reads = new Map<string, number>()
    const watched = list.map(
      (item) =>
        new Proxy(item, {
          get(target, key, receiver) {
            const name = `${item.id}.${String(key)}`
            reads.set(name, (reads.get(name) ?? 0) + 1)
            return Reflect.get(target, key, receiver) as unknown
          },
        }),
    )
    const sorted = sortTodos(watched, 'schedule', { day })
    expect(sorted.every((item) => watched.includes(item))).toBe(true)
    expect(Math.max(...reads.values())).toBe(1)
  })
})

describe('sortTodos in the other modes', () => {
  it('keeps a pinned priority-0 to-do above an unpinned priority-3 one', () => {
    const list = [todo('urgent', { priority: 3 }), todo('pinned', { isPinned: true, pinOrder: 1 }), todo('low', { priority: 1 })]
    expect(ids(sortTodos(list, 'priority'))).toEqual(['pinned', 'urgent', 'low'])
  })

  it('orders by pin order, then sort order, then creation time; unknown modes act as default', () => {
    const list = [
      todo('c', { sortOrder: 1, createdAt: '2026-03-02T00:00:00.000' }),
      todo('pin-low', { isPinned: true, pinOrder: 1 }),
      todo('b', { sortOrder: 1, createdAt: '2026-03-01T00:00:00.000' }),
      todo('a', { sortOrder: -5 }),
      todo('pin-high', { isPinned: true, pinOrder: 7 }),
    ]
    expect(ids(sortTodos(list, 'bogus'))).toEqual(['pin-high', 'pin-low', 'a', 'b', 'c'])
  })
})

describe('pin orders', () => {
  it('gives a new pin the next order and keeps the set of values when pinned to-dos move', () => {
    const list = [todo('a', { isPinned: true, pinOrder: 2 }), todo('b', { isPinned: true, pinOrder: 9 }), todo('c', { pinOrder: 50 })]
    expect(nextPinOrder(list)).toBe(10)
    expect(nextPinOrder([todo('x')])).toBe(1)
    expect([...reassignPinOrders(list)]).toEqual([
      ['a', 9],
      ['b', 2],
    ])
  })
})

describe('the step tree', () => {
  const chain: Step[] = [
    { id: 's1', parentStepId: null },
    { id: 's2', parentStepId: 's1' },
    { id: 's3', parentStepId: 's2' },
    { id: 's4', parentStepId: 's3' },
    { id: 's5', parentStepId: 's4' },
    { id: 'orphan', parentStepId: 'gone' },
    { id: 'loop-a', parentStepId: 'loop-b' },
    { id: 'loop-b', parentStepId: 'loop-a' },
  ]

  it('counts depth from 2, and 6 for a broken chain, a cycle or nesting below level 5', () => {
    expect(['s1', 's2', 's4', 's5', 'orphan', 'loop-a', 'missing'].map((id) => stepDepth(chain, id))).toEqual([2, 3, 5, 6, 6, 6, 6])
  })

  it('lists descendants and ancestors without looping on cycles', () => {
    expect(stepWithDescendants(chain, 's3')).toEqual(['s3', 's4', 's5'])
    expect(stepAncestors(chain, 's4')).toEqual(['s1', 's2', 's3'])
    expect(stepWithDescendants(chain, 'loop-a')).toEqual(['loop-a', 'loop-b'])
    expect(stepAncestors(chain, 'loop-a')).toEqual(['loop-b'])
  })

  it('treats a dangling parent as top level and puts steps caught in a cycle last, in array order', () => {
    expect(ids(orderSteps(chain, 'default'))).toEqual(['s1', 's2', 's3', 's4', 's5', 'orphan', 'loop-a', 'loop-b'])
  })

  it('hides the steps under a folded branch', () => {
    expect(ids(visibleSteps(chain, 'default', ['s2']))).toEqual(['s1', 's2', 'orphan', 'loop-a', 'loop-b'])
  })
})

describe('completed steps at the end', () => {
  const steps: Step[] = [
    { id: 'a', isDone: false },
    { id: 'b', isDone: true, completedAt: '2026-03-10T10:00:00.000' },
    { id: 'c', isDone: false },
    { id: 'd', isDone: true, completedAt: '2026-03-10T09:00:00.000' },
  ]

  it('moves done steps after the open siblings, earlier completion first', () => {
    expect(ids(displaySteps(steps, 'default', true))).toEqual(['a', 'c', 'd', 'b'])
    expect(displaySteps(steps, 'default', false)).toEqual(steps)
  })

  it('writes end markers when done steps are dragged among themselves', () => {
    const moved = reorderSteps(steps, 'b', 'd', 'before', 'default', true)
    expect(ids(moved)).toEqual(['a', 'b', 'c', 'd'])
    expect(moved.map((step) => step.sortOrder)).toEqual([undefined, STEP_END_MARKER, undefined, STEP_END_MARKER + 1])
    expect(ids(displaySteps(moved, 'default', true))).toEqual(['a', 'c', 'b', 'd'])
    expect(steps[1]!.sortOrder).toBeUndefined()
  })

  it('refuses a drag across done state, parents, priorities or schedule positions', () => {
    const mixed: Step[] = [
      { id: 'open', isDone: false, priority: 1, dueDate: '2026-03-10T09:00:00', scheduleHasTime: true },
      { id: 'done', isDone: true },
      { id: 'child', parentStepId: 'open', priority: 1 },
      { id: 'same', priority: 1, dueDate: '2026-03-10T09:00:00', scheduleHasTime: true },
      { id: 'later', priority: 2, dueDate: '2026-03-10T11:00:00', scheduleHasTime: true },
    ]
    expect(canReorderStep(mixed, 'open', 'done', 'default', true)).toBe(false)
    expect(canReorderStep(mixed, 'open', 'child', 'default', true)).toBe(false)
    expect(canReorderStep(mixed, 'open', 'same', 'schedule', true)).toBe(true)
    expect(canReorderStep(mixed, 'open', 'later', 'schedule', true)).toBe(false)
    expect(canReorderStep(mixed, 'open', 'later', 'priority', true)).toBe(false)
    expect(reorderSteps(mixed, 'open', 'later', 'after', 'schedule', true)).toEqual(mixed)
  })

  it('moves an open step within its group and leaves other steps in place', () => {
    const list: Step[] = [{ id: 'x' }, { id: 'done', isDone: true }, { id: 'y' }, { id: 'z' }]
    expect(ids(reorderSteps(list, 'x', 'z', 'after', 'default', true))).toEqual(['y', 'done', 'z', 'x'])
  })
})

describe('schedule keys of unusual texts', () => {
  // Reference: the schedule rules computed directly with the date layer, one item at a time.
  function referenceGroup(item: { dueDate?: string | null; dueEndDate?: string | null; scheduleHasTime?: boolean }, day: string) {
    const start = dayKey(item.dueDate)
    if (start === '') return [4, '', '']
    let end = dayKey(item.dueEndDate) || start
    if (end < start) end = start
    const clock = scheduleClock(item.dueDate)
    const timed = item.scheduleHasTime === true && clock !== ''
    const group = end < day ? 0 : timed && start < day ? 1 : timed ? 2 : 3
    return [group, `${start}T${timed ? clock : '00:00'}`, `${end}T${timed ? scheduleClock(item.dueEndDate) || clock : '23:59'}`]
  }

  it('orders every form of schedule text as the date layer reads it', () => {
    const texts = [
      '2026-03-10T09:00:00', '2026-03-10T09:00', '2026-03-10', '2026-03-09T23:59:59.999', '2024-02-29T08:00:00', '2026-02-29T08:00:00',
      '2026-03-10T24:00:00', '2026-03-10T08:00:00Z', '2026-03-10T08:00:00+08:00', ' 2026-03-10', 'tomorrow', '', '0999-01-01T00:00:00',
      '2026-03-11T00:30:00.1234', '2026-13-01',
    ]
    const day = '2026-03-10'
    const items = texts.flatMap((dueDate, n) => [
      { id: `a${n}`, dueDate, scheduleHasTime: true, sortOrder: n * 2 },
      { id: `b${n}`, dueDate, dueEndDate: texts[(n + 3) % texts.length], scheduleHasTime: n % 2 === 0, sortOrder: n * 2 + 1 },
    ])
    const reference = [...items].sort((a, b) => {
      const [ga, sa, ea] = referenceGroup(a, day) as [number, string, string]
      const [gb, sb, eb] = referenceGroup(b, day) as [number, string, string]
      if (ga !== gb) return ga - gb
      const cmp = (x: string, y: string) => (x < y ? -1 : x > y ? 1 : 0)
      if (ga <= 1) return cmp(ea, eb) || a.sortOrder - b.sortOrder
      if (ga === 2) return cmp(sa, sb) || cmp(ea, eb) || a.sortOrder - b.sortOrder
      return a.sortOrder - b.sortOrder
    })
    expect(ids(sortTodos(items, 'schedule', { day }))).toEqual(ids(reference))
  })
})
