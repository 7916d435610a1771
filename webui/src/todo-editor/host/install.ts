// Installs the main window's editor host: the editor's commands and its closing reach the host, and
// the main window losing focus may end the panel's close grace. Inside the shell only; the returned
// function removes everything again.

import { isInsideShell, listen } from '../../bridge'
import { TODO_EDITOR_EVENTS, type TodoEditorCommand } from '../../model/todo-editor/types'
import type { TodoEditorHost } from './editor-host'

export function installTodoEditorHost(host: TodoEditorHost): () => void {
  if (!isInsideShell()) return () => host.dispose()
  const onBlur = (): void => host.mainFocusLost()
  const stops = [
    listen<TodoEditorCommand>(TODO_EDITOR_EVENTS.command, (command) => void host.handleCommand(command)),
    listen(TODO_EDITOR_EVENTS.closed, () => host.editorClosed()),
  ]
  window.addEventListener('blur', onBlur)
  return () => {
    for (const stop of stops) stop()
    window.removeEventListener('blur', onBlur)
    host.dispose()
  }
}
