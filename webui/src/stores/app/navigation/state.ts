// The navigation state of the `app` store: the panel's back stack, the note list and note library
// with their remembered places, the note-reference trail and the search session. Made first, so
// that each part of the navigation is handed the values it reads and writes. Lives as long as the
// window.

import { ref } from 'vue'
import type { NoteListView } from '../../../model/navigation/note-list-memory'
import type { NoteReferenceStep } from '../../../model/navigation/note-references'
import type { PanelPageEntry } from '../../../model/navigation/page-stack'
import { emptySearchFilters } from '../../../model/navigation/search-session'

export function createNavigationState() {
  const filters = emptySearchFilters()
  return {
    panelStack: ref<PanelPageEntry[]>([]),
    noteListQuery: ref(''),
    noteListScrollTop: ref(0),
    noteListFocusId: ref<string | null>(null),
    noteListReturnId: ref<string | null>(null),
    noteLibraryGroupId: ref<string | null>(null),
    /** The remembered place of each library level, by group id (the top level under ""). */
    noteLibraryViews: ref<Record<string, NoteListView>>({}),
    noteReferenceHistory: ref<NoteReferenceStep[]>([]),
    referencedArchiveId: ref<string | null>(null),
    recentNoteReferences: ref<Record<string, number>>({}),
    searchSessionActive: ref(false),
    searchResumeAfterCollapse: ref(false),
    searchReturnTodoId: ref<string | null>(null),
    searchQuery: ref(''),
    searchTab: ref('todo'),
    searchFilter: ref('all'),
    searchFiltersOpen: ref(false),
    searchScrollTop: ref(0),
    searchLoadedCount: ref(0),
    searchExpansionOverrides: ref<Record<string, boolean>>({}),
    searchRangeStart: ref(filters.searchRangeStart),
    searchRangeEnd: ref(filters.searchRangeEnd),
    searchSelectedPriorities: ref<number[]>(filters.searchSelectedPriorities),
    searchSelectedTagIds: ref<string[]>(filters.searchSelectedTagIds),
    searchSelectedNoteTagIds: ref<string[]>(filters.searchSelectedNoteTagIds),
    searchStatusFilter: ref(filters.searchStatusFilter),
    searchSelectedIds: ref<string[]>(filters.searchSelectedIds),
  }
}

export type NavigationState = ReturnType<typeof createNavigationState>
