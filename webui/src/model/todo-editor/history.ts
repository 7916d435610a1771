// The main window's editor history: the shown target and the targets to go back to. Pure values;
// each operation returns a new history.

import type { EditorHistoryMode, ScheduleBounds } from './types'

export interface EditorHistoryEntry {
  todoId: string
  stepId?: string | null
  /** Looking at a to-do in the trash: nothing can be changed. */
  forceReadOnly?: boolean
  searchKeyword?: string
  scheduleBounds?: ScheduleBounds | null
}

export interface EditorHistory {
  current: EditorHistoryEntry | null
  stack: EditorHistoryEntry[]
}

export const EMPTY_HISTORY: EditorHistory = { current: null, stack: [] }

function sameItem(a: EditorHistoryEntry, b: EditorHistoryEntry): boolean {
  return a.todoId === b.todoId && (a.stepId ?? null) === (b.stepId ?? null)
}

/** Opens `target` as the current entry; `mode` says what becomes of the stack. */
export function openInHistory(history: EditorHistory, target: EditorHistoryEntry, mode: EditorHistoryMode): EditorHistory {
  const { current, stack } = history
  switch (mode) {
    case 'reset':
      return { current: target, stack: [] }
    case 'push':
      if (!current) return { current: target, stack: [...stack] }
      if (current.todoId !== target.todoId) return { current: target, stack: [] }
      return { current: target, stack: [...stack, current] }
    case 'reference':
      return { current: target, stack: current && !sameItem(current, target) ? [...stack, current] : [...stack] }
    case 'keep':
      return { current: target, stack: [...stack] }
  }
}

export function canGoBack(history: EditorHistory): boolean {
  return history.stack.length > 0
}

/**
 * Pops entries until one that `usable` accepts and makes it current; with none left the history is
 * empty and the entry null.
 */
export function goBack(
  history: EditorHistory,
  usable: (entry: EditorHistoryEntry) => boolean,
): { history: EditorHistory; entry: EditorHistoryEntry | null } {
  const stack = [...history.stack]
  while (stack.length > 0) {
    const entry = stack.pop()!
    if (usable(entry)) return { history: { current: entry, stack }, entry }
  }
  return { history: EMPTY_HISTORY, entry: null }
}
