// The `app` store: one store holding the user-data snapshot and everything the windows show of it.
// It is put together here, and only here, from a core (the snapshot, its load, replacement and
// writing back, and `mutate`) and one module per area, each handed what it needs. The order below
// is the order they build on each other: nothing refers to an area composed after it.

import { defineStore } from 'pinia'
import { computed, toRef } from 'vue'
import { todayKey } from '../../model/dates'
import { createActionRunner } from './action-runner'
import { createAppearance } from './appearance'
import { createBoardState, refreshViewToday } from './board-state'
import { createBoardView } from './board-view'
import { createBulkActions } from './bulk-actions'
import { createStoreCore } from './core'
import { createNavigation } from './navigation'
import { createNoteActions } from './note-actions'
import { createOverlayFlags, overlayState } from './overlay-flags'
import { createPlainRecords } from './plain-records'
import { createReminderGetters } from './reminder-getters'
import { createReusableRecords } from './reusable-records'
import { createTodoActions } from './todo-actions'
import { createUndo } from './undo'
import { createUserDialogs } from './user-dialogs'
import { createWeekReport } from './week-report'

export { TRANSFER_BUSY_MESSAGE } from './core'
export type { MutateOptions, MutationRefusal, MutationResult, ProfileUnloadHook, SnapshotShownHook, SnapshotShownReason } from './core'
export type { ConfirmDialog, NoticeHook } from './user-dialogs'

export const APP_STORE_ID = 'app'

export const useAppStore = defineStore(APP_STORE_ID, () => {
  // The core: the snapshot, its life and its writing back; how refusals and questions reach the user.
  const dialogs = createUserDialogs()
  const core = createStoreCore(dialogs.showNotice)
  const { snapshot, mutationsAllowed, lastError } = core
  const runner = createActionRunner({ snapshot, mutationsAllowed, mutate: core.mutate, showNotice: dialogs.showNotice })
  const records = createPlainRecords(snapshot, core.todosRevision)

  // Appearance: the look of a shown snapshot, before anything else reacts to it.
  const appearance = createAppearance({ snapshot, mutationsAllowed, lastError, scheduleSave: core.scheduleSave })
  core.onSnapshotShown(appearance.showSnapshotAppearance)

  // View state: the window's overlay flags and what the board shows, read and switched by the areas below.
  const overlays = createOverlayFlags(overlayState)
  const view = createBoardState(todayKey())

  // Records: to-dos, steps, occurrences and reminders, and the getters over reminders.
  const todoActions = createTodoActions({ runner, mutationsAllowed, refreshViewToday: () => refreshViewToday(view, todayKey()) })
  const reminders = createReminderGetters({ snapshot, records, viewToday: () => view.viewToday })

  // Navigation: the active category, the panel's pages and back stack, the note list and references, the search.
  const { resetNavigation, ...navigation } = createNavigation({
    snapshot,
    lastError,
    savePending: core.savePending,
    overlays: overlayState,
    pages: { usageGuideOpen: toRef(view, 'usageGuideOpen'), weekReportOpen: toRef(view, 'weekReportOpen') },
    generation: core.generation,
    scheduleSave: core.scheduleSave,
    saveNow: () => core.saveNow(),
    hasUnsavedChanges: core.hasUnsavedChanges,
    flushBeforeExit: core.flushBeforeExit,
    flushPendingNoteUploads: core.flushPendingNoteUploads,
  })

  // The board: its lists, grids and overdue review, switching the view, adding and reordering.
  const { boardLifecycle, ...board } = createBoardView({
    snapshot,
    records,
    view,
    mutationsAllowed,
    lastError,
    runner,
    scheduleSave: core.scheduleSave,
    activeCategory: navigation.activeCategory,
    activateCategory: navigation.activateCategory,
    addTodoWithDetails: todoActions.addTodoWithDetails,
    setTodoStepsExpanded: todoActions.setTodoStepsExpanded,
  })

  // Reusable records: templates, quick-add presets, saved filters, to-do lists, the to-do filter.
  const reusableRecords = createReusableRecords({ snapshot, runner, view, setBoardScope: board.setBoardScope })

  // Undo, the week report, and the actions on several to-dos that offer undo.
  const undo = createUndo(runner)
  const weekReport = createWeekReport({ snapshot, view, weekTodoGroups: board.weekTodoGroups })
  const bulkActions = createBulkActions({
    snapshot,
    mutationsAllowed,
    runner,
    undo,
    overlays: overlayState,
    completedTodos: board.completedTodos,
    confirm: dialogs.confirm,
  })

  // Notes, the note library, timeline entries and tags.
  const noteActions = createNoteActions({
    snapshot,
    runner,
    saveNow: core.saveNow,
    recordNoteChange: core.recordNoteChange,
    activateCategory: navigation.activateCategory,
    view,
    noteLibraryGroupId: navigation.noteLibraryGroupId,
    searchSelectedTagIds: navigation.searchSelectedTagIds,
    searchSelectedNoteTagIds: navigation.searchSelectedNoteTagIds,
  })

  // The snapshot's life as the areas follow it.
  core.onSnapshotShown((_shown, reason) => {
    if (reason === 'replace') navigation.endSearchSession()
  })
  core.onSnapshotShown((_shown, reason) => boardLifecycle.showSnapshot(reason))
  core.onProfileUnload(undo.clearUndo)
  core.onProfileUnload(resetNavigation)
  core.onProfileUnload(boardLifecycle.unload)
  core.onProfileUnload(() => overlays.closeGlobalOverlays())

  const { showSnapshotAppearance: _shown, ...appearanceMembers } = appearance
  const { offerTodoRestore: _restore, ...undoMembers } = undo
  const { todosRevision, generation: _generation, recordNoteChange: _noteChange, ...coreMembers } = core

  return {
    ...coreMembers,
    todosRevision: computed(() => todosRevision.value),
    onNotice: dialogs.onNotice,
    registerConfirmDialog: dialogs.registerConfirmDialog,
    ...todoActions,
    ...reminders,
    ...undoMembers,
    ...weekReport,
    ...bulkActions,
    ...reusableRecords,
    ...noteActions,
    ...appearanceMembers,
    ...overlays,
    ...navigation,
    ...board,
  }
})

export type AppStore = ReturnType<typeof useAppStore>
