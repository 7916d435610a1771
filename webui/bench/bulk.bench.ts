// Bulk actions over 1,000 selected to-dos of a 10,000-to-do account, a tenth of them with a fired
// reminder (some on steps, some extra reminders). Goal: each well under 50 ms. Every run starts from
// fresh copies of the records an action changes; "reset only" is that copying alone.
import { bench, describe } from 'vitest'
import { completeTodos, scheduleTodos, setTodosPriority } from '../src/model/actions/bulk'
import type { ActionContext } from '../src/model/actions/context'
import { trashTodos } from '../src/model/actions/trash'
import { defaultSnapshot } from '../src/model/defaults'
import type { AdvancedReminder, AppSnapshot, TodoRecord } from '../src/model/records'

const TODO_COUNT = 10_000
const NOW = new Date(2025, 2, 10, 12, 0, 0)
const FIRED_AT = '2025-03-10T09:00:00'

function buildTodo(n: number): TodoRecord {
  const fired = n % 10 === 0
  return {
    id: `todo-${n}`,
    title: `待办 ${n}`,
    isDone: false,
    progressPercent: 0,
    createdAt: '2025-03-01T08:00:00.000',
    completedAt: null,
    updatedAt: null,
    completionTimeChanges: [],
    dueDate: n % 4 === 0 ? null : `2025-03-${String(1 + (n % 28)).padStart(2, '0')}T00:00:00`,
    dueEndDate: null,
    remindAt: fired ? FIRED_AT : null,
    reminderFired: fired,
    reminderAcknowledgedAt: null,
    notes: '',
    sortOrder: n,
    priority: n % 4,
    categoryId: 'list',
    tagIds: [],
    repeatRule: null,
    repeatAheadCount: null,
    repeatContentVersion: null,
    repeatSeriesId: null,
    repeatParentId: null,
    repeatOccurrenceDate: null,
    steps: Array.from({ length: n % 3 }, (_, s) => ({
      id: `s-${n}-${s}`,
      parentStepId: null,
      title: `步骤 ${s}`,
      isDone: false,
      completedAt: null,
      notes: '',
      priority: 0,
      dueDate: null,
      remindAt: n % 20 === 1 ? FIRED_AT : null,
      reminderFired: n % 20 === 1,
    })),
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
  }
}

function buildReminder(n: number): AdvancedReminder {
  return {
    id: `r-${n}`,
    sourcePlanId: null,
    repeatUntilDone: false,
    todoId: `todo-${n}`,
    remindAt: FIRED_AT,
    kind: 'custom',
    label: '',
    offsetMinutes: null,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    status: 'fired',
    firedAt: FIRED_AT,
    dismissedAt: null,
    createdAt: FIRED_AT,
    updatedAt: FIRED_AT,
  }
}

const pristine = Array.from({ length: TODO_COUNT }, (_, n) => buildTodo(n))
const pristineReminders = Array.from({ length: TODO_COUNT / 7 }, (_, n) => buildReminder(n * 7))
const selectedIds = Array.from({ length: 1_000 }, (_, n) => `todo-${n * 10 + (n % 10)}`)
const selected = new Set(selectedIds)
const snapshot: AppSnapshot = defaultSnapshot()

function copyTodo(todo: TodoRecord): TodoRecord {
  return { ...todo, tagIds: [...todo.tagIds], steps: todo.steps.map((step) => ({ ...step })) }
}

/** Fresh copies of the selected to-dos, the reminders and the messages; the rest is shared. */
function freshContext(): ActionContext {
  snapshot.todos = pristine.map((todo) => (selected.has(todo.id) ? copyTodo(todo) : todo))
  snapshot.advancedReminders = pristineReminders.map((reminder) => ({ ...reminder }))
  snapshot.settings.reminderMessages = []
  return { snapshot, now: NOW, mutationsAllowed: true }
}

describe('bulk actions over 1,000 of 10,000 to-dos', () => {
  bench('reset only', () => {
    freshContext()
  })
  bench('completeTodos', () => {
    completeTodos(freshContext(), selectedIds)
  })
  bench('setTodosPriority', () => {
    setTodosPriority(freshContext(), selectedIds, 3)
  })
  bench('scheduleTodos', () => {
    scheduleTodos(freshContext(), selectedIds, '2025-03-12T00:00:00')
  })
  bench('trashTodos', () => {
    trashTodos(freshContext(), selectedIds)
  })
})
