// Following a reference from one note to another, and back along the trail of references taken.
// Opening writes the note being left first; a failure is raised with a text for the user. The notes
// opened this way are remembered as recent reference targets.

import {
  findNoteCategory,
  NOTE_ACCOUNT_SWITCHED,
  NOTE_NOT_SAVED,
  NOTE_UNAVAILABLE,
  referenceTargetError,
  REFERENCE_HISTORY_LIMIT,
  rememberRecentReference,
} from '../../../model/navigation/note-references'
import { isTodoMode } from '../../../model/navigation/active-category'
import { pushBounded } from '../../../model/navigation/page-stack'
import type { ActiveCategory } from './active-category'
import type { PanelPages } from './panel-pages'
import type { NavigationState } from './state'
import type { NavigationCore } from './store-needs'

/** Thrown by the reference navigation with a text meant for the user. */
export class NoteNavigationError extends Error {}

export interface NoteReferenceNeeds {
  core: Pick<NavigationCore, 'snapshot' | 'overlays' | 'lastError' | 'generation' | 'flushBeforeExit'>
  now: () => number
  state: Pick<NavigationState, 'noteReferenceHistory' | 'referencedArchiveId' | 'recentNoteReferences'>
  category: Pick<ActiveCategory, 'activeCategory' | 'categoryById' | 'todoCategoryId' | 'showCategory'>
  pages: Pick<PanelPages, 'closePages'>
}

export function createNoteReferences({ core, now, state, category, pages }: NoteReferenceNeeds) {
  const { snapshot, overlays } = core
  const { noteReferenceHistory, referencedArchiveId, recentNoteReferences } = state

  function rememberNoteReferenceTarget(id: string): void {
    recentNoteReferences.value = rememberRecentReference(recentNoteReferences.value, id, now())
  }

  /** The note the panel shows now: an archived note opened through a reference, else the active one. */
  function shownCategoryId(): string {
    if (referencedArchiveId.value !== null && overlays.archiveOpen) return referencedArchiveId.value
    return category.activeCategory.value?.id ?? ''
  }

  async function flushOrRaise(): Promise<void> {
    if (!(await core.flushBeforeExit())) throw new NoteNavigationError(core.lastError.value || NOTE_NOT_SAVED)
  }

  /** Opens the note a reference points to; failures are raised with a text for the user. */
  async function openNoteReference(noteId: string, fromId?: string | null): Promise<void> {
    const problem = referenceTargetError(snapshot.value.categories, noteId)
    if (problem !== null) throw new NoteNavigationError(problem)
    const from = fromId || referencedArchiveId.value || category.activeCategory.value?.id || category.todoCategoryId() || ''
    if (noteId === from) return
    const archive = overlays.archiveOpen
    const started = core.generation()
    await flushOrRaise()
    if (core.generation() !== started) throw new NoteNavigationError(NOTE_ACCOUNT_SWITCHED)
    const note = findNoteCategory(snapshot.value.categories, noteId)
    if (note === undefined || note.deletedAt) throw new NoteNavigationError(NOTE_UNAVAILABLE)
    noteReferenceHistory.value = pushBounded(noteReferenceHistory.value, { from, to: noteId, archive }, REFERENCE_HISTORY_LIMIT)
    pages.closePages()
    if (note.isArchived) {
      referencedArchiveId.value = noteId
      overlays.archiveOpen = true
    } else {
      referencedArchiveId.value = null
      category.showCategory(noteId)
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
    const origin = category.categoryById(step.from)
    const target = origin !== undefined && !origin.deletedAt ? origin : category.categoryById(category.todoCategoryId() ?? '')
    if (target === undefined) return
    if (target.isArchived) {
      referencedArchiveId.value = target.id
      overlays.archiveOpen = true
      return
    }
    referencedArchiveId.value = null
    overlays.archiveOpen = step.archive && isTodoMode(target)
    category.showCategory(target.id)
  }

  return { rememberNoteReferenceTarget, openNoteReference, returnFromNoteReference }
}

export type NoteReferences = ReturnType<typeof createNoteReferences>
