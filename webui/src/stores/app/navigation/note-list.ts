// Switching the active category, and the note list: opening a note from the list and coming back to
// it, and the library's levels with the place remembered on each. A switch writes pending edits
// first and refuses while they could not be written.

import { findNoteCategory } from '../../../model/navigation/note-references'
import { isLiveCategory, isNotesMode } from '../../../model/navigation/active-category'
import { enterLevel, type NoteListView } from '../../../model/navigation/note-list-memory'
import { closeGlobalOverlays } from '../overlay-flags'
import type { ActiveCategory } from './active-category'
import type { BoardPageFlags, PanelPages } from './panel-pages'
import type { NoteReferences } from './note-references'
import type { NavigationState } from './state'
import type { NavigationCore } from './store-needs'

export interface NoteListNeeds {
  core: Omit<NavigationCore, 'pages' | 'now'>
  usageGuideOpen: BoardPageFlags['usageGuideOpen']
  state: Pick<
    NavigationState,
    | 'panelStack'
    | 'noteListQuery'
    | 'noteListScrollTop'
    | 'noteListFocusId'
    | 'noteListReturnId'
    | 'noteLibraryGroupId'
    | 'noteLibraryViews'
    | 'noteReferenceHistory'
    | 'referencedArchiveId'
    | 'searchReturnTodoId'
  >
  category: Pick<ActiveCategory, 'activeCategory' | 'categoryById' | 'todoCategoryId' | 'showCategory'>
  pages: Pick<PanelPages, 'clearStack' | 'closePages' | 'showGlobalOverlay'>
  references: Pick<NoteReferences, 'rememberNoteReferenceTarget'>
}

export function createNoteList({ core, usageGuideOpen, state, category, pages, references }: NoteListNeeds) {
  const { snapshot, overlays } = core
  const { panelStack, noteListQuery, noteListScrollTop, noteListFocusId, noteListReturnId, noteLibraryGroupId, noteLibraryViews } = state

  function endNoteListSession(): void {
    noteListReturnId.value = null
  }

  function activateCategory(id: string): void {
    const target = category.categoryById(id)
    if (!isLiveCategory(target)) return
    state.noteReferenceHistory.value = []
    state.referencedArchiveId.value = null
    endNoteListSession()
    pages.clearStack()
    usageGuideOpen.value = false
    category.showCategory(id)
    if (isNotesMode(target)) references.rememberNoteReferenceTarget(id)
    overlays.archiveOpen = false
    overlays.trashOpen = false
    core.scheduleSave()
  }

  /** Makes another category active once pending edits are written; false when they could not be. */
  async function switchCategory(id: string): Promise<boolean> {
    if (id === category.activeCategory.value?.id) {
      endNoteListSession()
      pages.clearStack()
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
    if (findNoteCategory(snapshot.value.categories, id) === undefined || !isLiveCategory(category.categoryById(id))) return false
    const started = core.generation()
    const stack = panelStack.value
    if (!(await switchCategory(id)) || core.generation() !== started) return false
    panelStack.value = stack
    closeGlobalOverlays(undefined, overlays)
    state.searchReturnTodoId.value = null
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
    const listId = category.todoCategoryId()
    if (listId !== null && (!(await switchCategory(listId)) || core.generation() !== started)) return false
    pages.closePages()
    pages.clearStack()
    if (reset) enterNoteGroup(null)
    pages.showGlobalOverlay('notes')
    return true
  }

  /** Back from a note opened from the note list to the list, once the note is written. */
  async function returnToNoteList(reset = false): Promise<boolean> {
    const returnId = noteListReturnId.value
    if (returnId === null) return false
    const started = core.generation()
    if (!(await core.flushBeforeExit())) return false
    if (core.generation() !== started || noteListReturnId.value !== returnId) return false
    pages.closePages()
    if (reset) enterNoteGroup(null)
    const listId = category.todoCategoryId()
    if (listId !== null) activateCategory(listId)
    pages.showGlobalOverlay('notes')
    noteListReturnId.value = null
    return true
  }

  return { activateCategory, switchCategory, openNoteFromList, applyListView, enterNoteGroup, openNoteLibrary, returnToNoteList, endNoteListSession }
}

export type NoteList = ReturnType<typeof createNoteList>
