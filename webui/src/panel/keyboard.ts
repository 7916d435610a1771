// The main window's keys: saving, undo, collapsing, search, and moving through the board's to-dos
// with the arrow keys (Enter, F2, the menu key, Space and Delete act on the selection).

import { ref } from 'vue'

export const DELETE_TITLE = '删除待办？'
export const DELETE_ACCEPT = '删除'

export function deleteQuestion(title: string): string {
  return `「${title}」及其子任务将移到回收站，可在回收站恢复。`
}

/** The to-do the keyboard selection is on; the board marks it. */
export const boardSelection = ref<string | null>(null)

export type TodoCommand = 'toggle-details' | 'rename' | 'open-menu' | 'escape'

export interface KeyHost {
  confirmationOpen(): boolean
  /** The rail dock modes fold on Command+H/M/W where the platform has a Command key. */
  foldsOnCommandKeys(): boolean
  collapse(): void
  saveNow(): void
  undoShown(): boolean
  undo(): void
  openSearch(): void
  find(): void
  /** Closes a menu, ends a search or closes the current page; false when there was nothing. */
  escape(): boolean
  /** The to-do view shows and no menu, page or overlay is open. */
  boardActive(): boolean
  /** The to-dos in the order the board shows them. */
  visibleTodoIds(): string[]
  todoTitle(id: string): string
  toggleTodo(id: string): void
  deleteTodo(id: string): void
  confirm(message: string, accept: string, title: string): Promise<boolean>
  todoCommand(id: string, action: TodoCommand): void
}

const inEditable = (target: EventTarget | null): boolean => {
  if (!(target instanceof HTMLElement)) return false
  return target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT'
}

function moveSelection(ids: string[], step: 1 | -1): string | null {
  if (ids.length === 0) return null
  const at = boardSelection.value === null ? -1 : ids.indexOf(boardSelection.value)
  if (at < 0) return step === 1 ? ids[0] : ids[ids.length - 1]
  return ids[(at + step + ids.length) % ids.length]
}

export function createKeyHandler(host: KeyHost): (event: KeyboardEvent) => void {
  function boardKey(event: KeyboardEvent): boolean {
    const shiftF10 = event.key === 'F10' && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey
    if (!shiftF10 && (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey)) return false
    if (inEditable(event.target) || !host.boardActive()) return false
    const ids = host.visibleTodoIds()
    if (boardSelection.value !== null && !ids.includes(boardSelection.value)) boardSelection.value = null
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      boardSelection.value = moveSelection(ids, event.key === 'ArrowDown' ? 1 : -1)
      return true
    }
    const id = boardSelection.value
    if (id === null) return false
    switch (event.key) {
      case 'Enter':
        host.todoCommand(id, 'toggle-details')
        return true
      case 'F2':
        host.todoCommand(id, 'rename')
        return true
      case 'ContextMenu':
      case 'F10':
        host.todoCommand(id, 'open-menu')
        return true
      case 'Escape':
        host.todoCommand(id, 'escape')
        return true
      case ' ': {
        const at = ids.indexOf(id)
        host.toggleTodo(id)
        const after = host.visibleTodoIds()
        if (!after.includes(id) || after.indexOf(id) !== at) boardSelection.value = after[Math.min(at, after.length - 1)] ?? null
        return true
      }
      case 'Delete': {
        const at = ids.indexOf(id)
        const neighbour = ids[at + 1] ?? ids[at - 1] ?? null
        void host.confirm(deleteQuestion(host.todoTitle(id)), DELETE_ACCEPT, DELETE_TITLE).then((accepted) => {
          if (!accepted) return
          host.deleteTodo(id)
          boardSelection.value = neighbour
        })
        return true
      }
    }
    return false
  }

  function commandKey(event: KeyboardEvent): boolean {
    const key = event.key.toLowerCase()
    if (event.metaKey && !event.ctrlKey && ['h', 'm', 'w'].includes(key) && host.foldsOnCommandKeys()) {
      if (!event.repeat) host.collapse()
      return true
    }
    if (event.key === 'F3') return true
    const ctrl = event.ctrlKey && !event.altKey
    if (ctrl && event.shiftKey && key === 'h') {
      host.collapse()
      return true
    }
    if (ctrl && !event.shiftKey && key === 's') {
      host.saveNow()
      return true
    }
    if (ctrl && !event.shiftKey && key === 'z' && !inEditable(event.target) && host.undoShown()) {
      host.undo()
      return true
    }
    if (ctrl && !event.shiftKey && key === 'k') {
      host.openSearch()
      return true
    }
    if ((ctrl || event.metaKey) && !event.shiftKey && key === 'f') {
      host.find()
      return true
    }
    return false
  }

  return (event) => {
    if (event.defaultPrevented || event.isComposing || host.confirmationOpen()) return
    if (event.target instanceof Element && event.target.closest('[data-shortcut-recorder]')) return
    let handled = commandKey(event) || boardKey(event)
    if (!handled && event.key === 'Escape' && !event.ctrlKey && !event.metaKey && !event.altKey) handled = host.escape()
    if (handled) event.preventDefault()
  }
}
