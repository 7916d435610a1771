// A new to-do the editor shows before it exists: opened on a calendar day (or a quadrant), it becomes
// a real to-do only once it gets a title. Pure.

import { isCalendarDay, toLocalTimestamp } from './days'
import { CATEGORY_KIND_LIST, DEFAULT_TODO_LIST_ID, type AppSnapshot, type TodoRecord } from './records'
import { newRecordId } from './record-id'

export type TodoDraft = Pick<
  TodoRecord,
  | 'id'
  | 'title'
  | 'isDone'
  | 'createdAt'
  | 'updatedAt'
  | 'completedAt'
  | 'dueDate'
  | 'dueEndDate'
  | 'remindAt'
  | 'reminderFired'
  | 'notes'
  | 'sortOrder'
  | 'priority'
  | 'categoryId'
  | 'tagIds'
  | 'repeatRule'
  | 'repeatSeriesId'
  | 'repeatParentId'
  | 'steps'
  | 'deletedAt'
  | 'isPinned'
  | 'pinOrder'
> & { listId: string }

export interface DraftValues {
  categoryId: string
  dueDate: string | null
  priority: number
  tagIds: string[]
  listId?: string
}

/** The draft: sorted above every to-do (one less than the smallest sort order, at most -1). */
export function newTodoDraft(todos: readonly Pick<TodoRecord, 'sortOrder'>[], values: DraftValues, now: Date = new Date(), id: string = newRecordId()): TodoDraft {
  let lowest = 0
  for (const todo of todos) if (Number.isFinite(todo.sortOrder)) lowest = Math.min(lowest, todo.sortOrder)
  const stamp = toLocalTimestamp(now)
  return {
    id,
    title: '',
    isDone: false,
    createdAt: stamp,
    updatedAt: stamp,
    completedAt: null,
    dueDate: values.dueDate,
    dueEndDate: null,
    remindAt: null,
    reminderFired: false,
    notes: '',
    sortOrder: lowest - 1,
    priority: values.priority,
    categoryId: values.categoryId,
    tagIds: [...values.tagIds],
    listId: values.listId ?? DEFAULT_TODO_LIST_ID,
    repeatRule: null,
    repeatSeriesId: null,
    repeatParentId: null,
    steps: [],
    deletedAt: null,
    isPinned: false,
    pinOrder: 0,
  }
}

/**
 * The draft for a calendar day, or null when the day is not a real date written YYYY-MM-DD or the
 * category is not a live to-do category (kind 1, neither deleted nor archived).
 */
export function calendarDayDraft(snapshot: Pick<AppSnapshot, 'todos' | 'categories'>, day: unknown, categoryId: unknown, now?: Date, id?: string): TodoDraft | null {
  if (!isCalendarDay(day)) return null
  const category = snapshot.categories.find((entry) => entry.id === categoryId)
  if (!category || category.kind !== CATEGORY_KIND_LIST || category.deletedAt || category.isArchived) return null
  return newTodoDraft(snapshot.todos, { categoryId: category.id, dueDate: `${day}T00:00:00`, priority: 0, tagIds: [] }, now, id)
}
