// Note references asked for by the editor and quick-add windows: the list of notes and to-dos a
// title may link, and opening a linked target. Only those two windows are heard, each for itself,
// and only under the account that is active now.

import { errorText } from '../../bridge'
import { referenceTargetError, findNoteCategory } from '../../model/navigation/note-references'
import { noteCandidates, todoCandidates, type ReferenceCandidate } from '../../model/reference-picker'
import { isValidTarget } from '../../model/references'
import type { AppSnapshot } from '../../model/records'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { hostRequests, replyTo } from '../host'
import type { NoteReferenceReply, NoteReferenceRequest } from '../payloads'
import { acceptsScope, type AccountGate } from './account-gate'

export const REFERENCE_LOGIN_MESSAGE = '请重新登录后操作'
export const REFERENCE_INVALID_MESSAGE = '链接无效'

export interface NoteReferenceHostNeeds extends AccountGate {
  snapshot(): AppSnapshot
  recentNoteReferences(): Readonly<Record<string, number>>
  /** Opens a to-do in the editor as a reference (the editor's history keeps where it came from). */
  openTodo(todoId: string): Promise<void> | void
  /** Shows an archived note in the main panel and focuses the main window. */
  showArchivedNote(noteId: string): Promise<void> | void
  /** Opens a note in its own window and remembers it as a recent reference. */
  openNote(noteId: string): Promise<void> | void
}

/** The notes (from the note library, with the recently referenced ones), then the to-dos. */
export function referenceTargets(snapshot: AppSnapshot, recent: Readonly<Record<string, number>>): ReferenceCandidate[] {
  return [
    ...noteCandidates(snapshot.categories, snapshot.settings.noteLibraryData, recent),
    ...todoCandidates(snapshot.todos, snapshot.settings.todoLists),
  ]
}

async function openAddress(needs: NoteReferenceHostNeeds, address: unknown): Promise<void> {
  if (!isValidTarget(address)) throw REFERENCE_INVALID_MESSAGE
  if (address.kind === 'todo') return needs.openTodo(address.id)
  const categories = needs.snapshot().categories
  const problem = referenceTargetError(categories, address.id)
  if (problem !== null) throw problem
  if (findNoteCategory(categories, address.id)?.isArchived) return needs.showArchivedNote(address.id)
  return needs.openNote(address.id)
}

export async function answerNoteReference(needs: NoteReferenceHostNeeds, request: NoteReferenceRequest): Promise<NoteReferenceReply> {
  const { id } = request
  try {
    if (!acceptsScope(needs, request.scope)) throw REFERENCE_LOGIN_MESSAGE
    if (request.kind === 'list') return { id, targets: referenceTargets(needs.snapshot(), needs.recentNoteReferences()) }
    if (request.kind === 'open') {
      await openAddress(needs, request.address)
      return { id }
    }
    throw REFERENCE_INVALID_MESSAGE
  } catch (failure) {
    return { id, error: errorText(failure) }
  }
}

export function installNoteReferenceHost(needs: NoteReferenceHostNeeds): () => void {
  return hostRequests<NoteReferenceRequest>(
    WINDOW_EVENTS.noteReferenceRequest,
    [WINDOW_LABELS.todoEditor, WINDOW_LABELS.quickAdd],
    async (request, sender) => {
      if (request.source !== sender || typeof request.id !== 'string') return
      await replyTo(sender, WINDOW_EVENTS.noteReferenceReply, await answerNoteReference(needs, request))
    },
  )
}
