// Normalising a document with 10,000 to-dos, as at start-up. The normaliser works in place, so the
// main case normalises a document that is already normal (what every load after the first sees);
// the clone cases show the cost of a fresh, older document.

import { bench, describe } from 'vitest'
import { normalizeSnapshot } from '../src/model/normalize'

function largeDocument(count: number): Record<string, unknown> {
  const todos = Array.from({ length: count }, (_, n) => ({
    id: `todo-${n}`,
    title: `待办 ${n}`,
    isDone: n % 3 === 0,
    progressPercent: n % 101,
    createdAt: `2026-0${1 + (n % 9)}-1${n % 10}T08:00:00.000`,
    dueDate: n % 4 === 0 ? null : `2026-03-${String(1 + (n % 28)).padStart(2, '0')}T${n % 2 ? '09:30:00' : '00:00:00'}`,
    scheduleHasTime: n % 2 === 1,
    sortOrder: n % 7 === 0 ? 1.5 : -n,
    priority: n % 4,
    tagIds: ['tag-1'],
    repeatRule: n % 10 === 0 ? 'daily' : null,
    steps: Array.from({ length: n % 4 }, (_, s) => ({ id: `s-${n}-${s}`, title: ` step ${s} `, parentStepId: null, priority: s })),
  }))
  return {
    todos,
    categories: [
      { id: 'list', title: '待办', kind: 1, sortOrder: 0 },
      ...Array.from({ length: 50 }, (_, n) => ({ id: `note-${n}`, title: `便签 ${n}`, kind: 0, sortOrder: n, content: 'text' })),
    ],
    tags: [{ id: 'tag-1', name: '工作' }],
    advancedReminders: todos.slice(0, 500).map((todo, n) => ({ id: `r-${n}`, todoId: todo.id, remindAt: '2026-03-10T09:00:00.000' })),
    settings: { layoutPresetVersion: 1, overdueRetainedSchedules: { 'todo-1': '|' } },
  }
}

const source = largeDocument(10_000)
const normal = normalizeSnapshot(structuredClone(source))

describe('normalise 10,000 to-dos', () => {
  bench('already normal document', () => {
    normalizeSnapshot(normal)
  })
  bench('clone of an older document + normalise', () => {
    normalizeSnapshot(structuredClone(source))
  })
  bench('clone only (subtract from the line above)', () => {
    structuredClone(source)
  })
})
