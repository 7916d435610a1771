// The search session: its page opened over the panel's pages, kept while the panel is collapsed or
// a found to-do is shown where it lives, and ended with its filters reset and, when asked, the page
// it was opened from shown again. Also the way home to the to-do list, which ends it.

import { emptySearchFilters, searchOriginOf, type SearchOrigin } from '../../../model/navigation/search-session'
import { closeGlobalOverlays, globalOverlayFlags, type GlobalOverlayKey, type OverlayState } from '../overlay-flags'
import type { ActiveCategory } from './active-category'
import type { NoteList } from './note-list'
import type { BoardPageFlags, PanelPages } from './panel-pages'
import type { NavigationState } from './state'

export interface EndSearchOptions {
  /** Go back to the page the search was opened from. */
  restore?: boolean
}

type SearchState = Pick<
  NavigationState,
  | 'panelStack'
  | 'searchSessionActive'
  | 'searchResumeAfterCollapse'
  | 'searchReturnTodoId'
  | 'searchQuery'
  | 'searchTab'
  | 'searchFilter'
  | 'searchFiltersOpen'
  | 'searchScrollTop'
  | 'searchLoadedCount'
  | 'searchExpansionOverrides'
  | 'searchRangeStart'
  | 'searchRangeEnd'
  | 'searchSelectedPriorities'
  | 'searchSelectedTagIds'
  | 'searchSelectedNoteTagIds'
  | 'searchStatusFilter'
  | 'searchSelectedIds'
>

export interface SearchSessionNeeds {
  overlays: OverlayState
  boardPages: BoardPageFlags
  state: SearchState
  category: Pick<ActiveCategory, 'todoCategoryId'>
  pages: Pick<PanelPages, 'currentPages' | 'pushPage' | 'clearStack' | 'closePanelPage' | 'showGlobalOverlay'>
  noteList: Pick<NoteList, 'activateCategory' | 'endNoteListSession'>
}

export function createSearchSession({ overlays, boardPages, state, category, pages, noteList }: SearchSessionNeeds) {
  let searchOrigin: SearchOrigin = 'main'

  function resetSearchFilters(): void {
    const empty = emptySearchFilters()
    state.searchRangeStart.value = empty.searchRangeStart
    state.searchRangeEnd.value = empty.searchRangeEnd
    state.searchSelectedPriorities.value = empty.searchSelectedPriorities
    state.searchSelectedTagIds.value = empty.searchSelectedTagIds
    state.searchSelectedNoteTagIds.value = empty.searchSelectedNoteTagIds
    state.searchStatusFilter.value = empty.searchStatusFilter
    state.searchSelectedIds.value = empty.searchSelectedIds
  }

  function clearSearchExpansionOverrides(): void {
    state.searchExpansionOverrides.value = {}
  }

  function setSearchTodoExpanded(id: string, expanded: boolean): void {
    state.searchExpansionOverrides.value = { ...state.searchExpansionOverrides.value, [id]: expanded }
  }

  /** Shows the search page of the running session. */
  function showSearch(): void {
    state.searchResumeAfterCollapse.value = false
    state.searchReturnTodoId.value = null
    overlays.trashOpen = false
    overlays.archiveOpen = false
    closeGlobalOverlays(undefined, overlays)
    overlays.searchOpen = true
  }

  function beginSearchSession(): boolean {
    if (overlays.searchOpen) return false
    pages.pushPage()
    boardPages.usageGuideOpen.value = false
    resetSearchFilters()
    searchOrigin = searchOriginOf(pages.currentPages())
    clearSearchExpansionOverrides()
    state.searchFiltersOpen.value = false
    state.searchSessionActive.value = true
    showSearch()
    return true
  }

  /** The panel collapses: the search closes but comes back when the panel is shown again. */
  function suspendSearchSession(): void {
    if (!overlays.searchOpen) return
    state.searchResumeAfterCollapse.value = true
    overlays.searchOpen = false
    const open = (Object.keys(globalOverlayFlags) as GlobalOverlayKey[]).find((key) => overlays[globalOverlayFlags[key]])
    closeGlobalOverlays(open, overlays)
  }

  function resumeSearchSession(): boolean {
    if (!state.searchSessionActive.value || !state.searchResumeAfterCollapse.value) return false
    showSearch()
    return true
  }

  /** Leaves the search to show a to-do where it lives; `returnToSearch` comes back. */
  function leaveSearchForLocation(todoId: string): void {
    noteList.endNoteListSession()
    state.searchSessionActive.value = true
    state.searchResumeAfterCollapse.value = false
    state.searchReturnTodoId.value = todoId
    overlays.searchOpen = false
    closeGlobalOverlays(undefined, overlays)
  }

  function returnToSearch(): boolean {
    if (!state.searchSessionActive.value) return false
    showSearch()
    return true
  }

  function reopenOrigin(origin: SearchOrigin): void {
    if (origin === 'trash') overlays.trashOpen = true
    else if (origin === 'archive') overlays.archiveOpen = true
    else if (origin !== 'main') pages.showGlobalOverlay(origin)
  }

  function endSearchSession(options: EndSearchOptions = {}): void {
    resetSearchFilters()
    overlays.searchOpen = false
    state.searchSessionActive.value = false
    state.searchResumeAfterCollapse.value = false
    state.searchQuery.value = ''
    state.searchReturnTodoId.value = null
    clearSearchExpansionOverrides()
    state.searchTab.value = 'todo'
    state.searchFilter.value = 'all'
    state.searchFiltersOpen.value = false
    state.searchScrollTop.value = 0
    state.searchLoadedCount.value = 0
    const origin = searchOrigin
    searchOrigin = 'main'
    if (!options.restore) return
    if (state.panelStack.value.length > 0) pages.closePanelPage()
    else reopenOrigin(origin)
  }

  function showTodoListHome(): void {
    pages.clearStack()
    boardPages.usageGuideOpen.value = false
    endSearchSession()
    closeGlobalOverlays(undefined, overlays)
    boardPages.weekReportOpen.value = false
    const listId = category.todoCategoryId()
    if (listId !== null) noteList.activateCategory(listId)
  }

  return {
    beginSearchSession,
    suspendSearchSession,
    resumeSearchSession,
    leaveSearchForLocation,
    returnToSearch,
    endSearchSession,
    showTodoListHome,
    setSearchTodoExpanded,
    clearSearchExpansionOverrides,
  }
}
