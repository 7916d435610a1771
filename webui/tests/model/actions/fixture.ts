import { defaultSnapshot } from '../../../src/model/defaults'
import type { AppSnapshot, TodoRecord, TodoStep } from '../../../src/model/records'
import type { ActionContext } from '../../../src/model/actions/context'

/** Noon local time on 2025-03-10 (a Monday). */
export const NOW = new Date(2025, 2, 10, 12, 0, 0)

export function context(snapshot: AppSnapshot = defaultSnapshot(), mutationsAllowed = true): ActionContext {
  return { snapshot, now: NOW, mutationsAllowed }
}

export function todo(fields: Partial<TodoRecord> & { id: string }): TodoRecord {
  return {
    title: fields.id,
    isDone: false,
    progressPercent: 0,
    createdAt: '2025-03-01T08:00:00.000',
    completedAt: null,
    updatedAt: null,
    completionTimeChanges: [],
    dueDate: null,
    dueEndDate: null,
    remindAt: null,
    reminderFired: false,
    reminderAcknowledgedAt: null,
    notes: '',
    sortOrder: 0,
    priority: 0,
    categoryId: 'list',
    tagIds: [],
    repeatRule: null,
    repeatAheadCount: null,
    repeatContentVersion: null,
    repeatSeriesId: null,
    repeatParentId: null,
    repeatOccurrenceDate: null,
    steps: [],
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
    ...fields,
  }
}

export function step(id: string, parentStepId: string | null = null, isDone = false): TodoStep {
  return {
    id,
    parentStepId,
    title: id,
    isDone,
    completedAt: isDone ? '2025-03-09T10:00:00.000' : null,
    notes: '',
    priority: 0,
    dueDate: null,
    remindAt: null,
    reminderFired: false,
  }
}

export function withTodos(...todos: TodoRecord[]): ActionContext {
  const ctx = context()
  ctx.snapshot.todos.push(...todos)
  return ctx
}

export const snapshotText = (ctx: ActionContext): string => JSON.stringify(ctx.snapshot)
