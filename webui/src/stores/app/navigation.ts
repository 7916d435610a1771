// Navigation state of the `app` store: the active category, the back stack of the panel's pages,
// the note list and note-reference navigation, and the search session. The store composes this
// with what it needs from the core (snapshot, saving, the account generation, the overlay flags)
// and the board view's page flags. Only the active category is saved (in the settings); everything
// else lives as long as the window. Single script thread; every awaited step checks that the
// account it started for is still loaded.

import { computed, ref, type Ref } from 'vue'
import { todoCategory } from '../../model/actions/notes'
import type { AppSnapshot, CategoryRecord } from '../../model/records'
import { activeCategoryOf, isLiveCategory, isNotesMode, isTodoMode } from '../../model/navigation/active-category'
import { emptyNoteListView, enterLevel, type NoteListView } from '../../model/navigation/note-list-memory'
import {
  findNoteCategory,
  NOTE_ACCOUNT_SWITCHED,
  NOTE_NOT_SAVED,
  NOTE_UNAVAILABLE,
  referenceTargetError,
  REFERENCE_HISTORY_LIMIT,
  rememberRecentReference,
  type NoteReferenceStep,
} from '../../model/navigation/note-references'
import {
  panelNavigationTarget as navigationTargetOf,
  PANEL_STACK_LIMIT,
  pushBounded,
  type PanelPageEntry,
} from '../../model/navigation/page-stack'
import { emptySearchFilters, searchOriginOf, type SearchOrigin } from '../../model/navigation/search-session'
import { closeGlobalOverlays, globalOverlayFlags, type GlobalOverlayKey, type OverlayState } from '../../shell/overlay-state'

/** What the navigation needs from the rest of the store. */
export interface NavigationCore {
  snapshot: Ref<AppSnapshot>
  lastError: Ref<string>
  savePending: Ref<boolean>
  overlays: OverlayState
  /** The board view's page flags, read when used so the parts can be composed in any order. */
  pages: () => BoardPageFlags
  /** The account generation: raised when the account's data is unloaded. */
  generation: () => number
  scheduleSave: (delay?: number) => void
  saveNow: () => Promise<void>
  hasUnsavedChanges: () => boolean
  flushBeforeExit: () => Promise<boolean>
  flushPendingNoteUploads: () => Promise<boolean>
  /** The clock of the recent references (epoch ms). */
  now?: () => number
}

/** Page flags kept by the board view; a missing one reads as closed and is not written. */
export interface BoardPageFlags {
  usageGuideOpen?: Ref<boolean>
  weekReportOpen?: Ref<boolean>
}

/** A flag of the board view as a plain read/write value. */
function linkedFlag(read: () => Ref<boolean> | undefined): { value: boolean } {
  return {
    get value() {
      return read()?.value ?? false
    },
    set value(flag: boolean) {
      const target = read()
      if (target) target.value = flag
    },
  }
}

export interface EndSearchOptions {
  /** Go back to the page the search was opened from. */
  restore?: boolean
}

/** Thrown by the reference navigation with a text meant for the user. */
export class NoteNavigationError extends Error {}

export function createNavigation(core: NavigationCore) {
  const { snapshot, overlays } = core
  const usageGuideOpen = linkedFlag(() => core.pages().usageGuideOpen)
  const weekReportOpen = linkedFlag(() => core.pages().weekReportOpen)
  const now = core.now ?? Date.now

  // --- the active category ---------------------------------------------------------------------

  const settings = computed(() => snapshot.value.settings)
  const activeCategory = computed(() => activeCategoryOf(snapshot.value))
  const todoModeActive = computed(() => isTodoMode(activeCategory.value))
  const notesModeActive = computed(() => isNotesMode(activeCategory.value))

  function categoryById(id: string): CategoryRecord | undefined {
    return snapshot.value.categories.find((category) => category.id === id)
  }

  function todoCategoryId(): string | null {
    return todoCategory(snapshot.value.categories)?.id ?? null
  }

  // --- navigation state ------------------------------------------------------------------------

  const panelStack = ref<PanelPageEntry[]>([])
  const noteListQuery = ref('')
  const noteListScrollTop = ref(0)
  const noteListFocusId = ref<string | null>(null)
  const noteListReturnId = ref<string | null>(null)
  const noteLibraryGroupId = ref<string | null>(null)
  const noteLibraryViews = ref<Record<string, NoteListView>>({})
  const noteReferenceHistory = ref<NoteReferenceStep[]>([])
  const referencedArchiveId = ref<string | null>(null)
  const recentNoteReferences = ref<Record<string, number>>({})

  // --- search state ----------------------------------------------------------------------------

  const searchSessionActive = ref(false)
  const searchResumeAfterCollapse = ref(false)
  const searchReturnTodoId = ref<string | null>(null)
  const searchQuery = ref('')
  const searchTab = ref('todo')
  const searchFilter = ref('all')
  const searchFiltersOpen = ref(false)
  const searchScrollTop = ref(0)
  const searchLoadedCount = ref(0)
  const searchExpansionOverrides = ref<Record<string, boolean>>({})
  const filters = emptySearchFilters()
  const searchRangeStart = ref(filters.searchRangeStart)
  const searchRangeEnd = ref(filters.searchRangeEnd)
  const searchSelectedPriorities = ref<number[]>(filters.searchSelectedPriorities)
  const searchSelectedTagIds = ref<string[]>(filters.searchSelectedTagIds)
  const searchSelectedNoteTagIds = ref<string[]>(filters.searchSelectedNoteTagIds)
  const searchStatusFilter = ref(filters.searchStatusFilter)
  const searchSelectedIds = ref<string[]>(filters.searchSelectedIds)
  let searchOrigin: SearchOrigin = 'main'

  // --- pages and the back stack ----------------------------------------------------------------

  function currentPages(): PanelPageEntry {
    return {
      archive: overlays.archiveOpen,
      trash: overlays.trashOpen,
      search: overlays.searchOpen,
      guide: usageGuideOpen.value,
      reminders: overlays.reminderCenterOpen,
      tags: overlays.tagManagerOpen,
      settings: overlays.settingsOpen,
      notes: overlays.noteNavigatorOpen,
      templates: overlays.templateManagerOpen,
      categoryId: activeCategory.value?.id ?? '',
    }
  }

  function reopenPages(entry: PanelPageEntry): void {
    overlays.archiveOpen = entry.archive
    overlays.trashOpen = entry.trash
    overlays.searchOpen = entry.search
    usageGuideOpen.value = entry.guide
    overlays.reminderCenterOpen = entry.reminders
    overlays.tagManagerOpen = entry.tags
    overlays.settingsOpen = entry.settings
    overlays.noteNavigatorOpen = entry.notes
    overlays.templateManagerOpen = entry.templates
  }

  function pushPage(): void {
    panelStack.value = pushBounded(panelStack.value, currentPages(), PANEL_STACK_LIMIT)
  }

  function clearStack(): void {
    panelStack.value = []
  }

  /** Closes the global overlays and the archive, trash, search and guide pages. */
  function closePages(): void {
    closeGlobalOverlays(undefined, overlays)
    overlays.archiveOpen = false
    overlays.trashOpen = false
    overlays.searchOpen = false
    usageGuideOpen.value = false
  }

  /** Opens one global overlay alone (the registry's open operation). */
  function showGlobalOverlay(key: GlobalOverlayKey): void {
    closeGlobalOverlays(key, overlays)
    overlays[globalOverlayFlags[key]] = true
  }

  /** Shows a live category without the side effects of activating it; saved with the next write. */
  function showCategory(id: string): void {
    if (snapshot.value.settings.activeCategoryId !== id) snapshot.value.settings.activeCategoryId = id
  }

  function closePanelPage(): void {
    closePages()
    const entry = panelStack.value.at(-1)
    if (entry === undefined) return
    panelStack.value = panelStack.value.slice(0, -1)
    reopenPages(entry)
    if (entry.categoryId !== snapshot.value.settings.activeCategoryId && isLiveCategory(categoryById(entry.categoryId))) {
      showCategory(entry.categoryId)
      core.scheduleSave()
    }
  }

  function openPanelPage(isOpen: () => boolean, open: () => void): void {
    if (isOpen()) return
    pushPage()
    closePages()
    open()
  }

  function openUsageGuidePanel(): void {
    openPanelPage(
      () => usageGuideOpen.value,
      () => (usageGuideOpen.value = true),
    )
  }

  function openTrashPanel(): void {
    openPanelPage(
      () => overlays.trashOpen,
      () => (overlays.trashOpen = true),
    )
  }

  function openArchivePanel(): void {
    openPanelPage(
      () => overlays.archiveOpen,
      () => (overlays.archiveOpen = true),
    )
  }

  function openGlobalOverlay(key: GlobalOverlayKey): void {
    if (key === 'notes') noteListReturnId.value = null
    if (!overlays[globalOverlayFlags[key]]) pushPage()
    closePages()
    showGlobalOverlay(key)
  }

  const panelNavigationTarget = computed(() =>
    navigationTargetOf({ current: currentPages(), openedFromNoteList: noteListReturnId.value !== null, stack: panelStack.value }),
  )

  // --- categories and the note list ------------------------------------------------------------

  function rememberNoteReferenceTarget(id: string): void {
    recentNoteReferences.value = rememberRecentReference(recentNoteReferences.value, id, now())
  }

  function endNoteListSession(): void {
    noteListReturnId.value = null
  }

  function activateCategory(id: string): void {
    const category = categoryById(id)
    if (!isLiveCategory(category)) return
    noteReferenceHistory.value = []
    referencedArchiveId.value = null
    endNoteListSession()
    clearStack()
    usageGuideOpen.value = false
    showCategory(id)
    if (isNotesMode(category)) rememberNoteReferenceTarget(id)
    overlays.archiveOpen = false
    overlays.trashOpen = false
    core.scheduleSave()
  }

  /** Makes another category active once pending edits are written; false when they could not be. */
  async function switchCategory(id: string): Promise<boolean> {
    if (id === activeCategory.value?.id) {
      endNoteListSession()
      clearStack()
      usageGuideOpen.value = false
      overlays.archiveOpen = false
      overlays.trashOpen = false
      return true
    }
    if (!(await core.flushPendingNoteUploads())) return false
    if (core.savePending.value) await core.saveNow()
    if (core.lastError.value !== '' || core.hasUnsavedChanges()) return false
    activateCategory(id)
    return true
  }

  async function openNoteFromList(id: string): Promise<boolean> {
    if (findNoteCategory(snapshot.value.categories, id) === undefined || !isLiveCategory(categoryById(id))) return false
    const started = core.generation()
    const stack = panelStack.value
    if (!(await switchCategory(id)) || core.generation() !== started) return false
    panelStack.value = stack
    closeGlobalOverlays(undefined, overlays)
    searchReturnTodoId.value = null
    noteListFocusId.value = id
    noteListReturnId.value = id
    return true
  }

  function applyListView(view: NoteListView): void {
    noteListQuery.value = view.query
    noteListScrollTop.value = view.scrollTop
    noteListFocusId.value = view.focusId
  }

  function enterNoteGroup(groupId: string | null): void {
    const current = { query: noteListQuery.value, scrollTop: noteListScrollTop.value, focusId: noteListFocusId.value }
    const { memory, view } = enterLevel(noteLibraryViews.value, noteLibraryGroupId.value, current, groupId)
    noteLibraryViews.value = memory
    noteLibraryGroupId.value = groupId
    applyListView(view)
  }

  async function openNoteLibrary(reset = true): Promise<boolean> {
    if (overlays.noteNavigatorOpen && reset) return true
    if (noteListReturnId.value !== null && reset) return returnToNoteList()
    const started = core.generation()
    const listId = todoCategoryId()
    if (listId !== null && (!(await switchCategory(listId)) || core.generation() !== started)) return false
    closePages()
    clearStack()
    if (reset) enterNoteGroup(null)
    showGlobalOverlay('notes')
    return true
  }

  /** Back from a note opened from the note list to the list, once the note is written. */
  async function returnToNoteList(reset = false): Promise<boolean> {
    const returnId = noteListReturnId.value
    if (returnId === null) return false
    const started = core.generation()
    if (!(await core.flushBeforeExit())) return false
    if (core.generation() !== started || noteListReturnId.value !== returnId) return false
    closePages()
    if (reset) enterNoteGroup(null)
    const listId = todoCategoryId()
    if (listId !== null) activateCategory(listId)
    showGlobalOverlay('notes')
    noteListReturnId.value = null
    return true
  }

  // --- note references -------------------------------------------------------------------------

  /** The note the panel shows now: an archived note opened through a reference, else the active one. */
  function shownCategoryId(): string {
    if (referencedArchiveId.value !== null && overlays.archiveOpen) return referencedArchiveId.value
    return activeCategory.value?.id ?? ''
  }

  async function flushOrRaise(): Promise<void> {
    if (!(await core.flushBeforeExit())) throw new NoteNavigationError(core.lastError.value || NOTE_NOT_SAVED)
  }

  /** Opens the note a reference points to; failures are raised with a text for the user. */
  async function openNoteReference(noteId: string, fromId?: string | null): Promise<void> {
    const problem = referenceTargetError(snapshot.value.categories, noteId)
    if (problem !== null) throw new NoteNavigationError(problem)
    const from = fromId || referencedArchiveId.value || activeCategory.value?.id || todoCategoryId() || ''
    if (noteId === from) return
    const archive = overlays.archiveOpen
    const started = core.generation()
    await flushOrRaise()
    if (core.generation() !== started) throw new NoteNavigationError(NOTE_ACCOUNT_SWITCHED)
    const note = findNoteCategory(snapshot.value.categories, noteId)
    if (note === undefined || note.deletedAt) throw new NoteNavigationError(NOTE_UNAVAILABLE)
    noteReferenceHistory.value = pushBounded(noteReferenceHistory.value, { from, to: noteId, archive }, REFERENCE_HISTORY_LIMIT)
    closePages()
    if (note.isArchived) {
      referencedArchiveId.value = noteId
      overlays.archiveOpen = true
    } else {
      referencedArchiveId.value = null
      showCategory(noteId)
    }
    rememberNoteReferenceTarget(noteId)
  }

  /** Goes back along the newest reference step when it leads to the note shown now. */
  async function returnFromNoteReference(): Promise<void> {
    const step = noteReferenceHistory.value.at(-1)
    if (step === undefined || step.to !== shownCategoryId()) return
    const history = noteReferenceHistory.value
    const started = core.generation()
    await flushOrRaise()
    if (core.generation() !== started || noteReferenceHistory.value !== history) return
    noteReferenceHistory.value = history.slice(0, -1)
    const origin = categoryById(step.from)
    const target = origin !== undefined && !origin.deletedAt ? origin : categoryById(todoCategoryId() ?? '')
    if (target === undefined) return
    if (target.isArchived) {
      referencedArchiveId.value = target.id
      overlays.archiveOpen = true
      return
    }
    referencedArchiveId.value = null
    overlays.archiveOpen = step.archive && isTodoMode(target)
    showCategory(target.id)
  }

  // --- the search session ----------------------------------------------------------------------

  function resetSearchFilters(): void {
    const empty = emptySearchFilters()
    searchRangeStart.value = empty.searchRangeStart
    searchRangeEnd.value = empty.searchRangeEnd
    searchSelectedPriorities.value = empty.searchSelectedPriorities
    searchSelectedTagIds.value = empty.searchSelectedTagIds
    searchSelectedNoteTagIds.value = empty.searchSelectedNoteTagIds
    searchStatusFilter.value = empty.searchStatusFilter
    searchSelectedIds.value = empty.searchSelectedIds
  }

  function clearSearchExpansionOverrides(): void {
    searchExpansionOverrides.value = {}
  }

  function setSearchTodoExpanded(id: string, expanded: boolean): void {
    searchExpansionOverrides.value = { ...searchExpansionOverrides.value, [id]: expanded }
  }

  /** Shows the search page of the running session. */
  function showSearch(): void {
    searchResumeAfterCollapse.value = false
    searchReturnTodoId.value = null
    overlays.trashOpen = false
    overlays.archiveOpen = false
    closeGlobalOverlays(undefined, overlays)
    overlays.searchOpen = true
  }

  function beginSearchSession(): boolean {
    if (overlays.searchOpen) return false
    pushPage()
    usageGuideOpen.value = false
    resetSearchFilters()
    searchOrigin = searchOriginOf(currentPages())
    clearSearchExpansionOverrides()
    searchFiltersOpen.value = false
    searchSessionActive.value = true
    showSearch()
    return true
  }

  /** The panel collapses: the search closes but comes back when the panel is shown again. */
  function suspendSearchSession(): void {
    if (!overlays.searchOpen) return
    searchResumeAfterCollapse.value = true
    overlays.searchOpen = false
    const open = (Object.keys(globalOverlayFlags) as GlobalOverlayKey[]).find((key) => overlays[globalOverlayFlags[key]])
    closeGlobalOverlays(open, overlays)
  }

  function resumeSearchSession(): boolean {
    if (!searchSessionActive.value || !searchResumeAfterCollapse.value) return false
    showSearch()
    return true
  }

  /** Leaves the search to show a to-do where it lives; `returnToSearch` comes back. */
  function leaveSearchForLocation(todoId: string): void {
    endNoteListSession()
    searchSessionActive.value = true
    searchResumeAfterCollapse.value = false
    searchReturnTodoId.value = todoId
    overlays.searchOpen = false
    closeGlobalOverlays(undefined, overlays)
  }

  function returnToSearch(): boolean {
    if (!searchSessionActive.value) return false
    showSearch()
    return true
  }

  function reopenOrigin(origin: SearchOrigin): void {
    if (origin === 'trash') overlays.trashOpen = true
    else if (origin === 'archive') overlays.archiveOpen = true
    else if (origin !== 'main') showGlobalOverlay(origin)
  }

  function endSearchSession(options: EndSearchOptions = {}): void {
    resetSearchFilters()
    overlays.searchOpen = false
    searchSessionActive.value = false
    searchResumeAfterCollapse.value = false
    searchQuery.value = ''
    searchReturnTodoId.value = null
    clearSearchExpansionOverrides()
    searchTab.value = 'todo'
    searchFilter.value = 'all'
    searchFiltersOpen.value = false
    searchScrollTop.value = 0
    searchLoadedCount.value = 0
    const origin = searchOrigin
    searchOrigin = 'main'
    if (!options.restore) return
    if (panelStack.value.length > 0) closePanelPage()
    else reopenOrigin(origin)
  }

  function showTodoListHome(): void {
    clearStack()
    usageGuideOpen.value = false
    endSearchSession()
    closeGlobalOverlays(undefined, overlays)
    weekReportOpen.value = false
    const listId = todoCategoryId()
    if (listId !== null) activateCategory(listId)
  }

  // --- the account's data going away -----------------------------------------------------------

  /** Forgets everything that belongs to the unloaded account's data. */
  function resetNavigation(): void {
    noteReferenceHistory.value = []
    referencedArchiveId.value = null
    recentNoteReferences.value = {}
    applyListView(emptyNoteListView())
    noteListReturnId.value = null
    noteLibraryGroupId.value = null
    noteLibraryViews.value = {}
    clearStack()
    closePages()
    endSearchSession()
  }

  return {
    settings,
    activeCategory,
    isTodoMode: todoModeActive,
    isNotesMode: notesModeActive,
    panelNavigationTarget,
    panelStack,
    noteListQuery,
    noteListScrollTop,
    noteListFocusId,
    noteListReturnId,
    noteLibraryGroupId,
    noteReferenceHistory,
    referencedArchiveId,
    recentNoteReferences,
    searchSessionActive,
    searchResumeAfterCollapse,
    searchReturnTodoId,
    searchQuery,
    searchTab,
    searchFilter,
    searchFiltersOpen,
    searchScrollTop,
    searchLoadedCount,
    searchExpansionOverrides,
    searchRangeStart,
    searchRangeEnd,
    searchSelectedPriorities,
    searchSelectedTagIds,
    searchSelectedNoteTagIds,
    searchStatusFilter,
    searchSelectedIds,
    closePanelPage,
    openUsageGuidePanel,
    openTrashPanel,
    openArchivePanel,
    openGlobalOverlay,
    activateCategory,
    switchCategory,
    openNoteFromList,
    openNoteLibrary,
    returnToNoteList,
    endNoteListSession,
    enterNoteGroup,
    rememberNoteReferenceTarget,
    openNoteReference,
    returnFromNoteReference,
    beginSearchSession,
    suspendSearchSession,
    resumeSearchSession,
    leaveSearchForLocation,
    returnToSearch,
    endSearchSession,
    showTodoListHome,
    setSearchTodoExpanded,
    clearSearchExpansionOverrides,
    resetNavigation,
  }
}

export type Navigation = ReturnType<typeof createNavigation>
