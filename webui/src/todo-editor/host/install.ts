// Installs the main window's editor host: the editor's commands and its closing reach the host, the
// other windows' hosts (calendar, note references, tag manager) reach it through its link, and the
// main window losing focus may end the panel's close grace. Inside the shell only; the returned
// function removes everything again.

import { accountDataScope, isInsideShell, listen } from '../../bridge'
import { TODO_EDITOR_EVENTS, type TodoEditorCommand } from '../../model/todo-editor/types'
import { hostRequests, senderOf, WINDOW_LABELS } from '../../window-requests'
import { registerEditorLink } from '../../window-requests/main/editor-link'
import { calendarEditorLink, type TodoEditorHost } from './editor-host'

export function installTodoEditorHost(host: TodoEditorHost): () => void {
  if (!isInsideShell()) return () => host.dispose()
  const onBlur = (): void => host.mainFocusLost()
  const stops = [
    registerEditorLink({ ...calendarEditorLink(host), openReference: host.openReference, pruneDraftTags: host.pruneDraftTags }),
    // Commands count only from the editor window; the shell writes the sender's label itself.
    // A command made under another account (the editor outlived a switch) must not touch this one's data.
    hostRequests<TodoEditorCommand & { scope?: unknown }>(TODO_EDITOR_EVENTS.command, [WINDOW_LABELS.todoEditor], async (command) => {
      if (command.scope !== (await accountDataScope())) return
      await host.handleCommand(command)
    }),
    // The native side's report carries no sender; a page's must be the editor's.
    listen(TODO_EDITOR_EVENTS.closed, (payload) => {
      const sender = senderOf(payload)
      if (sender === null || sender === WINDOW_LABELS.todoEditor) host.editorClosed()
    }),
  ]
  window.addEventListener('blur', onBlur)
  return () => {
    for (const stop of stops) stop()
    window.removeEventListener('blur', onBlur)
    host.dispose()
  }
}
