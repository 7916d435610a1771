// Sorting 10,000 to-dos in each list mode, and ordering a long step tree.

import { bench, describe } from 'vitest'
import { orderSteps, type SortableStep } from '../src/model/step-tree'
import { sortTodos } from '../src/model/todo-order'

const todos = Array.from({ length: 10_000 }, (_, n) => ({
  id: `todo-${n}`,
  isDone: n % 5 === 0,
  completedAt: n % 5 === 0 ? `2026-03-${String(1 + (n % 28)).padStart(2, '0')}T10:00:00.000` : null,
  isPinned: n % 97 === 0,
  pinOrder: n % 13,
  sortOrder: (n * 7919) % 10_000,
  createdAt: `2026-01-01T00:00:${String(n % 60).padStart(2, '0')}.000`,
  priority: n % 4,
  dueDate: n % 6 === 0 ? null : `2026-03-${String(1 + (n % 28)).padStart(2, '0')}T${String(n % 24).padStart(2, '0')}:15:00`,
  dueEndDate: n % 11 === 0 ? '2026-03-20T18:00:00' : null,
  scheduleHasTime: n % 2 === 0,
}))

const steps: SortableStep[] = Array.from({ length: 2_000 }, (_, n) => ({
  id: `s${n}`,
  parentStepId: n < 10 ? null : `s${n % 10}`,
  isDone: n % 3 === 0,
  completedAt: `2026-03-01T00:00:${String(n % 60).padStart(2, '0')}`,
  priority: n % 4,
}))

describe('sort 10,000 to-dos', () => {
  bench('default mode', () => {
    sortTodos(todos, 'default')
  })
  bench('priority mode', () => {
    sortTodos(todos, 'priority')
  })
  bench('schedule mode', () => {
    sortTodos(todos, 'schedule', { day: '2026-03-10' })
  })
  bench('order 2,000 steps, completed last', () => {
    orderSteps(steps, 'priority', true)
  })
})
