// The save machinery of the `app` store: counts changes, debounces them, writes one run at a time
// (callers share the run in flight, and a run keeps writing while changes arrived during its last
// write), retries failed writes with growing waits, and drops every result that belongs to an
// account that has been unloaded meanwhile (the generation counter). Single script thread: state
// changes interleave only at awaits.

import type { Ref } from 'vue'
import { errorText, saveSnapshot } from '../../bridge'
import type { AppSnapshot } from '../../model/records'
import { announceSaved, raiseCloudSyncDirty } from './announce'
import { SaveCopier } from './save-copy'
import {
  ACCOUNT_DATA_LOCKED_CODE,
  EDIT_SAVE_DELAY_MS,
  NOTE_CONFLICT_CODE,
  SAVING_INDICATOR_DELAY_MS,
  STRUCTURAL_SAVE_DELAY_MS,
  WINDOW_SAVE_DELAY_MS,
  retryDelayOf,
} from './save-timing'

/** The store's reactive members the machinery reads and writes. */
export interface PersistenceState {
  snapshot: Ref<AppSnapshot>
  ready: Ref<boolean>
  saving: Ref<boolean>
  savePending: Ref<boolean>
  lastSavedAt: Ref<number | null>
  noteSavePending: Ref<boolean>
  noteSavedAtById: Ref<Record<string, number>>
  lastError: Ref<string>
  dataTransferBusy: Ref<boolean>
}

export interface PersistenceOptions {
  /** A note window's writes go through the main window, which announces them to the others. */
  quietAnnouncements: () => boolean
  now?: () => number
}

type Timer = ReturnType<typeof setTimeout>

export function createPersistence(state: PersistenceState, options: PersistenceOptions) {
  const now = options.now ?? Date.now
  let snapshotRevision = 0
  let savedSnapshotRevision = 0
  let windowRevision = 0
  let savedWindowRevision = 0
  let generation = 0
  let saveRetryCount = 0
  let debounceTimer: Timer | null = null
  let windowTimer: Timer | null = null
  let retryTimer: Timer | null = null
  let indicatorTimer: Timer | null = null
  let saveRun: Promise<void> | null = null
  const savedNoteIds = new Set<string>()
  const copier = new SaveCopier()

  function stop(timer: Timer | null): null {
    if (timer !== null) clearTimeout(timer)
    return null
  }

  function hasUnsavedChanges(): boolean {
    return snapshotRevision > savedSnapshotRevision || windowRevision > savedWindowRevision
  }

  function recording(): boolean {
    return state.ready.value && !state.dataTransferBusy.value
  }

  function countChange(): void {
    snapshotRevision += 1
    raiseCloudSyncDirty()
    state.savePending.value = true
  }

  function scheduleSave(delay: number = EDIT_SAVE_DELAY_MS): void {
    if (!recording()) return
    countChange()
    debounceTimer = stop(debounceTimer)
    retryTimer = stop(retryTimer)
    debounceTimer = setTimeout(() => {
      debounceTimer = null
      void runSave()
    }, delay)
  }

  function scheduleWindowSave(): void {
    if (!recording()) return
    windowRevision += 1
    windowTimer = stop(windowTimer)
    windowTimer = setTimeout(() => {
      windowTimer = null
      if (windowRevision > savedWindowRevision) scheduleSave(STRUCTURAL_SAVE_DELAY_MS)
    }, WINDOW_SAVE_DELAY_MS)
  }

  /** Marks a note whose change the next completed write confirms. */
  function recordNoteChange(noteId: string): void {
    if (!recording()) return
    savedNoteIds.add(noteId)
    state.noteSavePending.value = true
  }

  function scheduleSaveRetry(): void {
    if (!hasUnsavedChanges()) return
    retryTimer = stop(retryTimer)
    const delay = retryDelayOf(saveRetryCount)
    saveRetryCount += 1
    retryTimer = setTimeout(() => {
      retryTimer = null
      void runSave()
    }, delay)
  }

  function confirmWrite(r1: number, r2: number): void {
    savedSnapshotRevision = r1
    savedWindowRevision = Math.max(savedWindowRevision, r2)
    if (savedWindowRevision === windowRevision) windowTimer = stop(windowTimer)
    saveRetryCount = 0
    retryTimer = stop(retryTimer)
    state.lastError.value = ''
    void announceSaved(now(), options.quietAnnouncements())
  }

  function finishClean(): void {
    const at = now()
    state.savePending.value = false
    state.lastSavedAt.value = at
    if (savedNoteIds.size === 0) return
    const times = { ...state.noteSavedAtById.value }
    for (const id of savedNoteIds) times[id] = at
    state.noteSavedAtById.value = times
    savedNoteIds.clear()
    state.noteSavePending.value = false
  }

  function failWrite(message: string): void {
    state.savePending.value = true
    state.lastError.value = message
    if (message.includes(NOTE_CONFLICT_CODE)) {
      // The conflict text stays shown; writing again would only fail again.
      retryTimer = stop(retryTimer)
      saveRetryCount = 0
    } else if (message.includes(ACCOUNT_DATA_LOCKED_CODE)) {
      // The data space unlocks on the user's action; the changes wait for the next edit or flush.
      state.lastError.value = ''
      retryTimer = stop(retryTimer)
      saveRetryCount = 0
    } else {
      scheduleSaveRetry()
    }
  }

  async function writeUntilClean(started: number): Promise<void> {
    indicatorTimer = stop(indicatorTimer)
    indicatorTimer = setTimeout(() => {
      indicatorTimer = null
      state.saving.value = true
    }, SAVING_INDICATOR_DELAY_MS)
    try {
      while (hasUnsavedChanges()) {
        if (!state.ready.value || started !== generation || state.dataTransferBusy.value) return
        const r1 = snapshotRevision
        const r2 = windowRevision
        const copy = copier.copy(state.snapshot.value)
        await saveSnapshot(copy)
        if (started !== generation) return
        confirmWrite(r1, r2)
      }
      finishClean()
    } catch (error) {
      if (started === generation) failWrite(errorText(error))
    } finally {
      if (started === generation) {
        indicatorTimer = stop(indicatorTimer)
        state.saving.value = false
      }
    }
  }

  /** Writes everything unsaved; every caller while a run is under way shares that run. Never rejects. */
  function runSave(): Promise<void> {
    if (!recording()) return Promise.resolve()
    if (saveRun) return saveRun
    const run = writeUntilClean(generation).finally(() => {
      if (saveRun === run) saveRun = null
    })
    saveRun = run
    return run
  }

  /** Writes at once and waits. Never fails: callers read `lastError` and `hasUnsavedChanges`. */
  async function saveNow(force = false): Promise<void> {
    if (!state.ready.value) return
    if (windowRevision > savedWindowRevision && !state.savePending.value) scheduleSave(STRUCTURAL_SAVE_DELAY_MS)
    if (force && recording()) countChange()
    debounceTimer = stop(debounceTimer)
    let stalledPasses = 0
    while (hasUnsavedChanges()) {
      const before = savedSnapshotRevision
      await runSave()
      if (state.lastError.value !== '') return
      if (savedSnapshotRevision > before) stalledPasses = 0
      else if (++stalledPasses >= 2) return
    }
  }

  function stopAllTimers(): void {
    debounceTimer = stop(debounceTimer)
    windowTimer = stop(windowTimer)
    retryTimer = stop(retryTimer)
    indicatorTimer = stop(indicatorTimer)
  }

  /** Starts counting afresh for a newly loaded snapshot. */
  function resetForLoad(): void {
    debounceTimer = stop(debounceTimer)
    windowTimer = stop(windowTimer)
    retryTimer = stop(retryTimer)
    snapshotRevision = savedSnapshotRevision = windowRevision = savedWindowRevision = 0
    saveRetryCount = 0
    state.savePending.value = false
    state.lastSavedAt.value = null
    state.lastError.value = ''
  }

  /**
   * Forgets everything about the current account's writes: a run still in flight belongs to the old
   * generation and drops its result. Unsaved changes are dropped; callers flush first.
   */
  function unload(): void {
    generation += 1
    saveRun = null
    stopAllTimers()
    snapshotRevision = savedSnapshotRevision = windowRevision = savedWindowRevision = 0
    saveRetryCount = 0
    savedNoteIds.clear()
    state.saving.value = false
    state.savePending.value = false
    state.noteSavePending.value = false
    state.lastSavedAt.value = null
    state.noteSavedAtById.value = {}
  }

  return {
    hasUnsavedChanges,
    scheduleSave,
    scheduleWindowSave,
    recordNoteChange,
    runSave,
    saveNow,
    resetForLoad,
    unload,
    generation: () => generation,
  }
}

export type Persistence = ReturnType<typeof createPersistence>
