// The editor draft: a new to-do the editor shows before it has a title. It lives only in the main
// window until its title is set, then becomes a real to-do with the same id. Pure.

import { newRecordId } from '../record-id'
import { DEFAULT_TODO_LIST_ID, type TodoRecord, type TodoStep } from '../records'

export interface DraftDefaults {
  categoryId: string
  /** Local date-time text, or null. */
  dueDate: string | null
  priority: number
  tagIds: string[]
  listId?: string
}

/** A blank to-do above every other (sort order one less than the smallest, at most -1). */
export function newEditorDraft(todos: readonly Pick<TodoRecord, 'sortOrder'>[], defaults: DraftDefaults, now: string): TodoRecord {
  let lowest = 0
  for (const todo of todos) if (Number.isFinite(todo.sortOrder)) lowest = Math.min(lowest, todo.sortOrder)
  return {
    id: newRecordId(),
    title: '',
    isDone: false,
    progressPercent: 0,
    createdAt: now,
    completedAt: null,
    updatedAt: now,
    completionTimeChanges: [],
    dueDate: defaults.dueDate,
    dueEndDate: null,
    remindAt: null,
    reminderFired: false,
    reminderAcknowledgedAt: null,
    notes: '',
    sortOrder: lowest - 1,
    priority: defaults.priority,
    categoryId: defaults.categoryId,
    listId: defaults.listId ?? DEFAULT_TODO_LIST_ID,
    tagIds: [...defaults.tagIds],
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
  }
}

/** A new sub-task of the draft. */
export function newDraftStep(title: string, now: string): TodoStep {
  return {
    id: newRecordId(),
    createdAt: now,
    title: title.trim(),
    isDone: false,
    notes: '',
    priority: 0,
    dueDate: null,
    remindAt: null,
    reminderFired: false,
  }
}
