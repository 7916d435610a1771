// The board over 10,000 to-dos: the month grid, the week's day groups, the open list and the
// overdue review, as pure functions and as store getters rebuilt after an edit made through the
// store's `mutate` (the way every action changes a record). Goal: the month grid well under 50 ms.

import { bench, describe } from 'vitest'
import { dayMembers, monthDayCells, monthGridOf, weekDayCells, weekGroups, weekOf } from '../src/model/board'
import { dayKey } from '../src/model/days'
import type { TodoRecord } from '../src/model/records'
import { loadedStore } from './loaded-store'

const TODAY = dayKey(new Date())
const MONTH = TODAY.slice(0, 8)

function day(n: number): string {
  return `${MONTH}${String(1 + (n % 28)).padStart(2, '0')}`
}

function largeDocument(count: number): Record<string, unknown> {
  const todos = Array.from({ length: count }, (_, n) => ({
    id: `todo-${n}`,
    title: `待办 ${n}`,
    isDone: n % 3 === 0,
    completedAt: n % 3 === 0 ? `${day(n + 1)}T10:00:00` : null,
    createdAt: '2026-03-01T08:00:00.000',
    dueDate: n % 4 === 0 ? null : `${day(n)}T${n % 5 === 0 ? '09:30' : '00:00'}:00`,
    dueEndDate: n % 7 === 0 && n % 4 !== 0 ? `${day(n + 3)}T00:00:00` : null,
    scheduleHasTime: n % 5 === 0 && n % 4 !== 0,
    sortOrder: n,
    priority: n % 4,
    categoryId: 'list',
    tagIds: ['tag-1'],
    steps: [],
  }))
  return {
    todos,
    categories: [
      { id: 'list', title: '待办', kind: 1, sortOrder: 0 },
      { id: 'note', title: '便签', kind: 0, sortOrder: 1, content: '' },
    ],
    tags: [{ id: 'tag-1', name: '工作', color: '#336699', sortOrder: 0 }],
    settings: { layoutPresetVersion: 1, activeCategoryId: 'list', todoListSortMode: 'schedule' },
  }
}

const app = await loadedStore(largeDocument(10_000))

const plain = JSON.parse(JSON.stringify(app.snapshot.todos)) as TodoRecord[]
const grid = monthGridOf(TODAY)
const week = weekOf(TODAY)
const carry = { carry: true, today: TODAY }

let turn = 0
/** Moves one to-do by a day, which every board getter reads. */
function moveOne(): void {
  turn += 1
  app.mutate('edit', (snapshot) => {
    const todo = snapshot.todos[(turn * 7919) % 10_000]!
    todo.dueDate = `${day(turn)}T00:00:00`
    todo.dueEndDate = null
  })
}

describe('board over 10,000 to-dos: pure functions', () => {
  bench('month grid cells', () => {
    monthDayCells(grid, TODAY, plain, 'record', TODAY, null)
  })

  bench('week cells and day groups', () => {
    const members = dayMembers(week, plain, 'record', carry)
    weekGroups(weekDayCells(week, members, TODAY, TODAY), members, () => true, 'schedule')
  })
})

describe('board over 10,000 to-dos: store getters after an edit', () => {
  bench('monthDays (month scope)', () => {
    if (app.boardScope !== 'month') app.setBoardScope('month')
    moveOne()
    if (app.monthDays.length === 0) throw new Error('empty grid')
  })

  bench('weekTodoGroups (week scope)', () => {
    if (app.boardScope !== 'week') app.setBoardScope('week')
    moveOne()
    if (app.weekTodoGroups.length !== 7) throw new Error('not a week')
  })

  bench('openTodos (today scope)', () => {
    if (app.boardScope !== 'today') app.setBoardScope('today')
    moveOne()
    void app.openTodos.length
  })

  bench('historicalTodos (overdue review)', () => {
    moveOne()
    void app.historicalTodos.length
  })

  bench('a note text edit with the month grid and overdue review shown', () => {
    if (app.boardScope !== 'month') app.setBoardScope('month')
    turn += 1
    app.updateNote(`第 ${turn} 版`, 'note')
    void app.monthDays.length
    void app.historicalTodos.length
  })
})

describe('board over 10,000 to-dos: the composer', () => {
  bench('add a to-do, then the today lists the board shows', () => {
    if (app.boardScope !== 'today') app.setBoardScope('today')
    turn += 1
    if (!app.addTodo(`新待办 ${turn}`)) throw new Error('not added')
    void app.openTodos.length
    void app.completedTodos.length
    void app.periodProgress
    void app.historicalTodos.length
    void app.pendingReminderCount
  })
})
