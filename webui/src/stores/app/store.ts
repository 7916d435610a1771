// The `app` store: the whole user-data snapshot being edited, its load at start-up and after an
// account switch, and its writing back (see persistence.ts). Record actions are built on `mutate`,
// which refuses while the store is read-only or a data transfer runs, applies the change in place
// and schedules the write; the record actions of the model run through it (record-actions.ts).
// Showing a snapshot applies its look (theme, opacity, fonts, reading preferences); the window's
// overlay flags are keys of the store. Parts of the page that keep their own state around the
// snapshot (board scope, search, undo) join through `onSnapshotShown` and `onProfileUnload`.
// Single script thread; every awaited step checks the account generation it started in.

import { defineStore } from 'pinia'
import { computed, ref, toRaw, toRefs } from 'vue'
import { listenTheme } from '../../appearance'
import { errorText, isInsideShell, loadSnapshot, setAutostart } from '../../bridge'
import { defaultSnapshot } from '../../model/defaults'
import { normalizeSnapshot } from '../../model/normalize'
import type { AppSnapshot } from '../../model/records'
import {
  closeGlobalOverlays,
  closeTransientOverlays,
  overlayState,
  type GlobalOverlayKey,
} from '../../shell/overlay-state'
import { routeWindow } from '../../shell/route'
import { applySnapshotAppearance, createAppearancePart } from './appearance'
import { createNoteActionsPart } from './note-actions'
import { createBoardView } from './board-view'
import { createNavigation } from './navigation'
import { createPersistence } from './persistence'
import { bindActions, bindQueries, createActionRunner, recordActionTable, recordQueryTable } from './record-actions'
import { createReusableRecordsPart } from './reusable-records'
import { saveDelayOf, STRUCTURAL_SAVE_DELAY_MS, type ChangeKind } from './save-timing'
import {
  contentById,
  isPlainDocument,
  loadedDocument,
  mergePrivacy,
  noteContentChanged,
  noteSavedTimes,
  refillSettings,
  SNAPSHOT_UNREADABLE_MESSAGE,
} from './snapshot-documents'
import type { StoreLinks } from './store-links'
import { createTodoBulkPart } from './todo-bulk-actions'
import { createUndoPart } from './undo-offers'

export const APP_STORE_ID = 'app'

/** Shown when an edit is attempted while a backup restore or data import replaces the data. */
export const TRANSFER_BUSY_MESSAGE = '正在处理数据，请稍后再试'

export type MutationRefusal = 'read-only' | 'transfer-busy'
export type MutationResult<T> = { ok: true; value: T } | { ok: false; refusal: MutationRefusal }

export interface MutateOptions<T> {
  /** Whether the change function's result means something changed; when false nothing is saved. */
  changed?: (value: T) => boolean
  /** The note whose content or tags the change touched; its save time is recorded after the write. */
  noteId?: string
  /** Overrides the delay of `kind` (milliseconds). */
  delay?: number
  /** Picks the kind from the change function's result, for changes that know it only afterwards. */
  kindOf?: (value: T) => ChangeKind
  /**
   * The change leaves the to-dos and the advanced reminders alone (a note's text or scroll place),
   * so the board's lists need not be rebuilt; they would be on every keystroke otherwise.
   */
  leavesTodos?: boolean
}

/** Why the snapshot was put in place: loaded at start-up, or replaced by one from the native side. */
export type SnapshotShownReason = 'load' | 'replace'
export type SnapshotShownHook = (snapshot: AppSnapshot, reason: SnapshotShownReason) => void
export type ProfileUnloadHook = () => void
export type NoticeHook = (message: string) => void

function isNoteWindow(): boolean {
  return typeof window !== 'undefined' && routeWindow(window.location.search).view === 'note-window'
}

function isMainWindow(): boolean {
  if (typeof window === 'undefined') return false
  const route = routeWindow(window.location.search)
  return route.view === 'app' && route.appView === 'main'
}

function addHook<H>(hooks: Set<H>, hook: H): () => void {
  hooks.add(hook)
  return () => void hooks.delete(hook)
}

export const useAppStore = defineStore(APP_STORE_ID, () => {
  const snapshot = ref<AppSnapshot>(defaultSnapshot())
  const ready = ref(false)
  const saving = ref(false)
  const savePending = ref(false)
  const lastSavedAt = ref<number | null>(null)
  const noteSavePending = ref(false)
  const noteSavedAtById = ref<Record<string, number>>({})
  const lastError = ref('')
  const mutationsAllowed = ref(true)
  const dataTransferBusy = ref(false)
  // Counts the changes made through `mutate`. The board's lists read the records unobserved and
  // are rebuilt when this moves (or the arrays are replaced), not for every field they read.
  const todosRevision = ref(0)

  const persistence = createPersistence(
    { snapshot, ready, saving, savePending, lastSavedAt, noteSavePending, noteSavedAtById, lastError, dataTransferBusy },
    { quietAnnouncements: isNoteWindow },
  )
  const { hasUnsavedChanges, scheduleSave, scheduleWindowSave, saveNow } = persistence

  const shownHooks = new Set<SnapshotShownHook>()
  const unloadHooks = new Set<ProfileUnloadHook>()
  const noticeHooks = new Set<NoticeHook>()
  let initializeRun: Promise<void> | null = null
  let noteUploadsFlush: (() => Promise<void>) | null = null

  // The main window follows theme changes made in the settings window and elsewhere.
  if (isMainWindow()) listenTheme()

  function onSnapshotShown(hook: SnapshotShownHook): () => void {
    return addHook(shownHooks, hook)
  }
  function onProfileUnload(hook: ProfileUnloadHook): () => void {
    return addHook(unloadHooks, hook)
  }
  /** Installs how refusals are shown to the user (the page's notice dialog). */
  function onNotice(hook: NoticeHook): () => void {
    return addHook(noticeHooks, hook)
  }

  function showNotice(message: string): void {
    for (const hook of noticeHooks) hook(message)
  }

  function showSnapshot(reason: SnapshotShownReason): void {
    applySnapshotAppearance(snapshot.value.settings)
    for (const hook of shownHooks) hook(snapshot.value, reason)
  }

  async function load(started: number): Promise<void> {
    try {
      persistence.resetForLoad()
      const reply: unknown = await loadSnapshot()
      if (started !== persistence.generation()) return
      const document = loadedDocument(reply, isInsideShell())
      let upgradedNotes = false
      if (document) {
        const before = contentById(document)
        snapshot.value = normalizeSnapshot(document)
        upgradedNotes = noteContentChanged(before, snapshot.value)
      }
      noteSavedAtById.value = noteSavedTimes(snapshot.value)
      showSnapshot('load')
      ready.value = true
      if (upgradedNotes) scheduleSave(STRUCTURAL_SAVE_DELAY_MS)
      if (!isNoteWindow()) {
        setAutostart(snapshot.value.settings.autoStart !== false).catch((error: unknown) => {
          console.error('autostart registration failed', error)
        })
      }
    } catch (error) {
      if (started !== persistence.generation()) return
      ready.value = false
      lastError.value = errorText(error)
    }
  }

  /** Loads, normalises and shows the snapshot. Concurrent callers share one run. */
  function initialize(): Promise<void> {
    if (ready.value) return Promise.resolve()
    if (initializeRun) return initializeRun
    const run = load(persistence.generation()).finally(() => {
      if (initializeRun === run) initializeRun = null
    })
    initializeRun = run
    return run
  }

  /** Forgets the account's data; unsaved changes are dropped, so callers flush first. */
  function unloadProfile(): void {
    for (const hook of unloadHooks) hook()
    closeGlobalOverlays()
    initializeRun = null
    persistence.unload()
    snapshot.value = defaultSnapshot()
    ready.value = false
    lastError.value = ''
  }

  /**
   * Puts a snapshot from the native side in place (after a restore, or around data management).
   * The live settings object is kept and refilled, so views holding it stay current. Saves nothing.
   */
  function replaceSnapshot(document: unknown): void {
    if (!mutationsAllowed.value) return
    let source: Record<string, unknown> | null
    try {
      source = loadedDocument(document, true)
    } catch {
      source = null
    }
    if (!source) {
      // Showing an empty document here would let the next edit overwrite the stored data.
      lastError.value = SNAPSHOT_UNREADABLE_MESSAGE
      return
    }
    const next = normalizeSnapshot(source)
    next.settings = toRaw(refillSettings(snapshot.value.settings, next.settings))
    snapshot.value = next
    showSnapshot('replace')
    lastError.value = ''
  }

  /** Takes the privacy part of a privacy command's answer; the native side has stored it already. */
  function applyPrivacySnapshot(document: unknown): void {
    mergePrivacy(snapshot.value, document)
  }

  function setMutationsAllowed(flag: boolean): void {
    mutationsAllowed.value = flag
  }

  /**
   * Applies a change to the snapshot in place and schedules its write: `kind` picks the wait
   * (ordinary edits are debounced, structural changes written at once). Refuses while read-only, and
   * with a notice while a data transfer runs, since such an edit could never be saved. Records are
   * changed only through here: the board's lists notice a change by `todosRevision`, not by the
   * fields written.
   */
  function mutate<T>(kind: ChangeKind, change: (snapshot: AppSnapshot) => T, options: MutateOptions<T> = {}): MutationResult<T> {
    if (!mutationsAllowed.value) return { ok: false, refusal: 'read-only' }
    if (dataTransferBusy.value) {
      showNotice(TRANSFER_BUSY_MESSAGE)
      return { ok: false, refusal: 'transfer-busy' }
    }
    const value = change(snapshot.value)
    if (options.changed && !options.changed(value)) return { ok: true, value }
    if (options.leavesTodos !== true) todosRevision.value += 1
    if (options.noteId !== undefined) persistence.recordNoteChange(options.noteId)
    scheduleSave(options.delay ?? saveDelayOf(options.kindOf?.(value) ?? kind))
    return { ok: true, value }
  }

  const recordRunner = createActionRunner({ snapshot, mutationsAllowed, mutate, showNotice })
  const { actionContext, runAction } = recordRunner

  const recordActions = bindActions(recordActionTable, runAction)
  const recordQueries = bindQueries(recordQueryTable, () => actionContext(snapshot.value, mutationsAllowed.value))

  // The record, undo and report parts reach the board and navigation state through these links.
  const storeLinks: StoreLinks = {}
  const recordCore = {
    snapshot,
    mutationsAllowed,
    runner: recordRunner,
    scheduleSave,
    saveNow,
    recordNoteChange: persistence.recordNoteChange,
  }
  const undoPart = createUndoPart(recordCore, () => storeLinks)
  onProfileUnload(undoPart.clearUndo)
  const reusableRecords = createReusableRecordsPart(recordCore, () => storeLinks)
  const todoBulkActions = createTodoBulkPart(recordCore, undoPart, () => storeLinks)
  const noteActions = createNoteActionsPart(recordCore, () => storeLinks, reusableRecords.todoFilter)
  const appearanceActions = createAppearancePart({ snapshot, mutationsAllowed, lastError, scheduleSave })

  function registerNoteUploadsFlush(flush: () => Promise<void>): () => void {
    noteUploadsFlush = flush
    return () => {
      if (noteUploadsFlush === flush) noteUploadsFlush = null
    }
  }

  async function flushPendingNoteUploads(): Promise<boolean> {
    if (!noteUploadsFlush) return true
    try {
      await noteUploadsFlush()
      return true
    } catch (error) {
      lastError.value = errorText(error)
      return false
    }
  }

  /**
   * Finishes uploads and writes everything; true only when everything is really written. A read-only
   * store writes nothing, so it reports success only when nothing was left unsaved.
   */
  async function flushBeforeExit(): Promise<boolean> {
    if (!mutationsAllowed.value) return !hasUnsavedChanges()
    if (!(await flushPendingNoteUploads())) return false
    await saveNow()
    return lastError.value === '' && !hasUnsavedChanges()
  }

  /** Reserved for cloud synchronisation, which is switched off. */
  function applyCloudSnapshot(): void {}

  // The active category, the panel's back stack, note-list and reference navigation, the search.
  const { resetNavigation, ...navigation } = createNavigation({
    snapshot,
    lastError,
    savePending,
    overlays: overlayState,
    // The board view keeps the usage-guide and week-report flags.
    pages: () => ({ usageGuideOpen: boardView.usageGuideOpen, weekReportOpen: boardView.weekReportOpen }),
    generation: persistence.generation,
    scheduleSave,
    saveNow: () => saveNow(),
    hasUnsavedChanges,
    flushBeforeExit,
    flushPendingNoteUploads,
  })
  onProfileUnload(resetNavigation)
  Object.assign(storeLinks, {
    activateCategory: navigation.activateCategory,
    noteLibraryGroupId: navigation.noteLibraryGroupId,
    searchSelectedTagIds: navigation.searchSelectedTagIds,
    searchSelectedNoteTagIds: navigation.searchSelectedNoteTagIds,
  } satisfies StoreLinks)
  onSnapshotShown((_shown, reason) => {
    if (reason === 'replace') navigation.endSearchSession()
  })

  // The board: scope and dates, its lists and grids, the overdue review, adding and reordering.
  const { boardLifecycle, ...boardView } = createBoardView({
    snapshot,
    todosRevision,
    mutationsAllowed,
    lastError,
    runner: recordRunner,
    scheduleSave,
    todoFilter: reusableRecords.todoFilter,
    activeCategory: navigation.activeCategory,
    activateCategory: (id) => navigation.activateCategory(id),
    addTodoWithDetails: recordActions.addTodoWithDetails,
    setTodoStepsExpanded: recordActions.setTodoStepsExpanded,
    ensureRepeatReminderOccurrences: recordActions.ensureRepeatReminderOccurrences,
    ensureCalendarRepeatOccurrences: recordActions.ensureCalendarRepeatOccurrences,
  })
  Object.assign(storeLinks, {
    boardScope: boardView.boardScope,
    selectedDate: boardView.selectedDate,
    listFilter: boardView.listFilter,
    periodAnchor: boardView.periodAnchor,
    setBoardScope: boardView.setBoardScope,
    completedTodos: boardView.completedTodos,
    weekTodoGroups: boardView.weekTodoGroups,
  } satisfies StoreLinks)
  onSnapshotShown((_shown, reason) => boardLifecycle.showSnapshot(reason))
  onProfileUnload(boardLifecycle.unload)

  return {
    snapshot,
    ready,
    saving,
    savePending,
    lastSavedAt,
    noteSavePending,
    noteSavedAtById,
    lastError,
    mutationsAllowed,
    dataTransferBusy,
    initialize,
    unloadProfile,
    replaceSnapshot,
    applyPrivacySnapshot,
    scheduleSave,
    scheduleWindowSave,
    saveNow,
    hasUnsavedChanges,
    flushBeforeExit,
    registerNoteUploadsFlush,
    flushPendingNoteUploads,
    setMutationsAllowed,
    applyCloudSnapshot,
    mutate,
    todosRevision: computed(() => todosRevision.value),
    onSnapshotShown,
    onProfileUnload,
    onNotice,
    ...recordActions,
    ...recordQueries,
    undoNotice: undoPart.undoNotice,
    undoLastAction: undoPart.undoLastAction,
    offerUndo: undoPart.offerUndo,
    clearUndo: undoPart.clearUndo,
    buildWeekReport: undoPart.buildWeekReport,
    ...todoBulkActions,
    ...reusableRecords,
    ...noteActions,
    ...appearanceActions,
    ...toRefs(overlayState),
    closeTransientOverlays: (): void => closeTransientOverlays(),
    closeGlobalOverlays: (keep?: GlobalOverlayKey): void => closeGlobalOverlays(keep),
    ...navigation,
    ...boardView,
  }
})

export type AppStore = ReturnType<typeof useAppStore>
