// What the record, undo and report parts of the `app` store need from the store around them: the
// core (snapshot, save machinery, the action wrapper) and the view and navigation state that other
// parts of the store keep (board scope, selected date, active category, library level, search).
// The links are read when an action runs, so the parts can be composed in any order. Page thread only.

import type { Ref } from 'vue'
import type { BoardScope, TodoFilter, TodoViewState } from '../../model/actions'
import type { SavedFilterList, TodoRecord } from '../../model/records'
import type { WeekReportDay } from '../../model/week-report'
import type { ActionRunnerKit } from './record-actions'

export interface RecordCore {
  snapshot: Ref<import('../../model/records').AppSnapshot>
  mutationsAllowed: Ref<boolean>
  runner: ActionRunnerKit
  scheduleSave: (delay?: number) => void
  saveNow: (force?: boolean) => Promise<void>
  /** Marks a note whose change the next completed write confirms (`noteSavePending`). */
  recordNoteChange: (noteId: string) => void
}

/** State and actions of the other parts of the store; any may be missing while they are not composed. */
export interface StoreLinks {
  boardScope?: Ref<BoardScope>
  selectedDate?: Ref<string>
  listFilter?: Ref<SavedFilterList>
  periodAnchor?: Ref<string>
  /** The board's own scope switch (it also saves the scope setting). */
  setBoardScope?: (scope: BoardScope) => void
  completedTodos?: Ref<readonly TodoRecord[]> | { readonly value: readonly TodoRecord[] }
  weekTodoGroups?: { readonly value: readonly WeekReportDay[] }
  activateCategory?: (id: string) => unknown
  noteLibraryGroupId?: Ref<string | null>
  searchSelectedTagIds?: Ref<string[]>
  searchSelectedNoteTagIds?: Ref<string[]>
}

export type LinksOf = () => StoreLinks

/**
 * The board's view state as the pure filter and list actions read and change it: the scope, date
 * and list filter of the board part, the to-do filter of this part.
 */
export function linkedView(links: LinksOf, todoFilter: Ref<TodoFilter>): TodoViewState {
  return {
    get boardScope() {
      return links().boardScope?.value ?? 'today'
    },
    set boardScope(value) {
      const target = links().boardScope
      if (target) target.value = value
    },
    get selectedDate() {
      return links().selectedDate?.value ?? ''
    },
    set selectedDate(value) {
      const target = links().selectedDate
      if (target) target.value = value
    },
    get listFilter() {
      return links().listFilter?.value ?? 'open'
    },
    set listFilter(value) {
      const target = links().listFilter
      if (target) target.value = value
    },
    get todoFilter() {
      return todoFilter.value
    },
    set todoFilter(value) {
      todoFilter.value = value
    },
  }
}
