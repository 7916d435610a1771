// The `app` store holding 10,000 to-dos: the cost of one edit (which must not copy the snapshot),
// and the time from an edit to the serialised document the write hands to the native side.
// Goal: edit to serialisation well under 50 ms.

import { bench, describe } from 'vitest'
import { loadedStore } from './loaded-store'

function largeDocument(count: number): Record<string, unknown> {
  const todos = Array.from({ length: count }, (_, n) => ({
    id: `todo-${n}`,
    title: `待办 ${n}`,
    isDone: n % 3 === 0,
    createdAt: '2026-03-01T08:00:00.000',
    dueDate: n % 4 === 0 ? null : `2026-03-${String(1 + (n % 28)).padStart(2, '0')}T00:00:00`,
    sortOrder: n,
    priority: n % 4,
    categoryId: 'list',
    tagIds: ['tag-1'],
    steps: Array.from({ length: n % 4 }, (_, s) => ({ id: `s-${n}-${s}`, title: `step ${s}`, priority: s })),
  }))
  return {
    todos,
    categories: [
      { id: 'list', title: '待办', kind: 1, sortOrder: 0 },
      ...Array.from({ length: 50 }, (_, n) => ({ id: `note-${n}`, title: `便签 ${n}`, kind: 0, sortOrder: n + 1, content: 'text' })),
    ],
    tags: [{ id: 'tag-1', name: '工作', color: '#336699', sortOrder: 0 }],
    settings: { layoutPresetVersion: 1 },
  }
}

let written = 0
const app = await loadedStore(largeDocument(10_000), (snapshot) => {
  written += (snapshot as { todos: unknown[] }).todos.length
})

let turn = 0
function editOne(): void {
  turn += 1
  const id = `todo-${turn % 10_000}`
  app.mutate('edit', (snapshot) => {
    const todo = snapshot.todos.find((record) => record.id === id)
    if (todo) todo.title = `改 ${turn}`
  })
}

describe('app store with 10,000 to-dos', () => {
  bench('one edit (recorded, write scheduled)', () => {
    editOne()
  })

  bench('edit, then the write: copy, serialisation, hand-over', async () => {
    editOne()
    await app.saveNow()
    if (app.hasUnsavedChanges() || written === 0) throw new Error('not written')
  })
})
