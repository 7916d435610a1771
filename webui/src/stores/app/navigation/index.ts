// Navigation of the `app` store: the active category, the back stack of the panel's pages, the note
// list and note-reference navigation, and the search session, each in its own file and put together
// here in the order they build on each other. Only the active category is saved (in the settings);
// everything else lives as long as the window. Single script thread; every awaited step checks that
// the account it started for is still loaded.

import { emptyNoteListView } from '../../../model/navigation/note-list-memory'
import { createActiveCategory } from './active-category'
import { createNoteList } from './note-list'
import { createNoteReferences } from './note-references'
import { createPanelPages } from './panel-pages'
import { createSearchSession } from './search-session'
import { createNavigationState } from './state'
import type { NavigationCore } from './store-needs'

export { NoteNavigationError } from './note-references'
export type { EndSearchOptions } from './search-session'
export type { BoardPageFlags } from './panel-pages'
export type { NavigationCore } from './store-needs'

export function createNavigation(core: NavigationCore) {
  const { snapshot, overlays, pages: boardPages } = core
  const state = createNavigationState()
  const category = createActiveCategory(snapshot)
  const pages = createPanelPages({ snapshot, overlays, pages: boardPages, state, category, scheduleSave: () => core.scheduleSave() })
  const references = createNoteReferences({ core, now: core.now ?? Date.now, state, category, pages })
  const noteList = createNoteList({ core, usageGuideOpen: boardPages.usageGuideOpen, state, category, pages, references })
  const search = createSearchSession({ overlays, boardPages, state, category, pages, noteList })

  /** Forgets everything that belongs to the unloaded account's data. */
  function resetNavigation(): void {
    state.noteReferenceHistory.value = []
    state.referencedArchiveId.value = null
    state.recentNoteReferences.value = {}
    noteList.applyListView(emptyNoteListView())
    state.noteListReturnId.value = null
    state.noteLibraryGroupId.value = null
    state.noteLibraryViews.value = {}
    pages.clearStack()
    pages.closePages()
    search.endSearchSession()
  }

  const { noteLibraryViews: _remembered, ...shownState } = state
  const { currentPages: _current, pushPage: _push, clearStack: _clear, closePages: _close, showGlobalOverlay: _show, ...pageActions } = pages
  const { categoryById: _byId, todoCategoryId: _listId, showCategory: _showCategory, ...categoryMembers } = category
  const { applyListView: _apply, ...noteListActions } = noteList

  return {
    ...categoryMembers,
    ...shownState,
    ...pageActions,
    ...noteListActions,
    ...references,
    ...search,
    resetNavigation,
  }
}

export type Navigation = ReturnType<typeof createNavigation>
