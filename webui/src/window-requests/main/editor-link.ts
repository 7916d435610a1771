// How the main window's hosts reach the to-do editor. The editor's host lives with the panel and
// comes and goes with it; it registers its link here, and until it does nothing opens an editor.

import type { TodoDraft } from '../../model/todo-draft'
import type { CalendarEditorLink } from './calendar-commands'

export interface EditorLink extends CalendarEditorLink {
  /** Opens a linked to-do in the editor. */
  openReference(todoId: string): Promise<void> | void
  /** Drops tag ids that no longer exist from the editor's unsaved draft. */
  pruneDraftTags(): void
}

const NO_EDITOR: EditorLink = {
  open: () => undefined,
  openDraft: (_draft: TodoDraft) => undefined,
  dismissFromCalendar: () => undefined,
  openReference: () => undefined,
  pruneDraftTags: () => undefined,
}

let registered: EditorLink | null = null

/** Registers the editor's link; returns the function that removes it again. */
export function registerEditorLink(link: EditorLink): () => void {
  registered = link
  return () => {
    if (registered === link) registered = null
  }
}

/** The link that forwards every call to the editor registered at the time of the call. */
export const editorLink: EditorLink = {
  open: (todoId, stepId) => (registered ?? NO_EDITOR).open(todoId, stepId),
  openDraft: (draft) => (registered ?? NO_EDITOR).openDraft(draft),
  dismissFromCalendar: () => (registered ?? NO_EDITOR).dismissFromCalendar(),
  openReference: (todoId) => (registered ?? NO_EDITOR).openReference(todoId),
  pruneDraftTags: () => (registered ?? NO_EDITOR).pruneDraftTags(),
}
