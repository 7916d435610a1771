// The editor's view of a draft (model/todo-draft): the full record the payload shows, and the
// sub-tasks added to it before it exists. Pure.

import type { TodoRecord, TodoStep } from '../records'
import { newRecordId } from '../record-id'
import type { TodoDraft } from '../todo-draft'

/** The draft as a to-do record, the fields a draft does not carry at their defaults. */
export function draftRecord(draft: TodoDraft): TodoRecord {
  return {
    progressPercent: 0,
    completionTimeChanges: [],
    reminderAcknowledgedAt: null,
    repeatAheadCount: null,
    repeatContentVersion: null,
    repeatOccurrenceDate: null,
    ...draft,
    tagIds: [...draft.tagIds],
    steps: [...draft.steps],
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

/** The draft's tags and its sub-tasks' tags without the ids `known` does not hold. */
export function pruneUnknownTags(record: TodoRecord, known: ReadonlySet<string>): void {
  record.tagIds = record.tagIds.filter((id) => known.has(id))
  for (const step of record.steps) {
    if (Array.isArray(step.tagIds)) step.tagIds = step.tagIds.filter((id) => known.has(id))
  }
}
