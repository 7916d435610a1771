// The core of the `app` store: the whole user-data snapshot being edited, its load at start-up and
// after an account switch, its replacement by the native side, and its writing back (persistence.ts).
// Every change of a record goes through `mutate`, which refuses while the store is read-only or a
// data transfer runs, applies the change in place and schedules the write. The areas of the store
// built on the core follow the snapshot's life through `onSnapshotShown` and `onProfileUnload`.
// Single script thread; every awaited step checks the account generation it started in.

import { ref, toRaw } from 'vue'
import { errorText, isInsideShell, loadSnapshot, setAutostart } from '../../bridge'
import { defaultSnapshot } from '../../model/defaults'
import { normalizeSnapshot } from '../../model/normalize'
import type { AppSnapshot } from '../../model/records'
import { createPersistence } from './persistence'
import { saveDelayOf, STRUCTURAL_SAVE_DELAY_MS, type ChangeKind } from './save-timing'
import {
  contentById,
  loadedDocument,
  mergePrivacy,
  noteContentChanged,
  noteSavedTimes,
  refillSettings,
  SNAPSHOT_UNREADABLE_MESSAGE,
} from './snapshot-documents'
import { isNoteWindow } from './window-kind'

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

export type Mutate = <T>(kind: ChangeKind, change: (snapshot: AppSnapshot) => T, options?: MutateOptions<T>) => MutationResult<T>

/** Why the snapshot was put in place: loaded at start-up, or replaced by one from the native side. */
export type SnapshotShownReason = 'load' | 'replace'
export type SnapshotShownHook = (snapshot: AppSnapshot, reason: SnapshotShownReason) => void
export type ProfileUnloadHook = () => void

function addHook<H>(hooks: Set<H>, hook: H): () => void {
  hooks.add(hook)
  return () => void hooks.delete(hook)
}

/** `showNotice` tells the user why an edit was refused. */
export function createStoreCore(showNotice: (message: string) => void) {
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
  let initializeRun: Promise<void> | null = null
  let noteUploadsFlush: (() => Promise<void>) | null = null

  function onSnapshotShown(hook: SnapshotShownHook): () => void {
    return addHook(shownHooks, hook)
  }
  function onProfileUnload(hook: ProfileUnloadHook): () => void {
    return addHook(unloadHooks, hook)
  }

  function showSnapshot(reason: SnapshotShownReason): void {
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
    todosRevision,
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
    onSnapshotShown,
    onProfileUnload,
    /** The account generation: raised when the account's data is unloaded. */
    generation: persistence.generation,
    /** Marks a note whose change the next completed write confirms (`noteSavePending`). */
    recordNoteChange: persistence.recordNoteChange,
  }
}

export type StoreCore = ReturnType<typeof createStoreCore>
