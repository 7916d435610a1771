// Fetching what the editor shows: the payload the main window left with the native side. A newer
// load supersedes an older one still under way; a load that keeps the draft leaves the shown item
// alone when the payload is for the same item (a focus reload while the user types). Nothing shown
// 2 s after a load began, or a failed load with nothing shown, is a failed load.

import { onBeforeUnmount, ref, shallowRef } from 'vue'
import { getTodoEditorPayload } from '../../bridge'
import type { TodoEditorPayload } from '../../model/todo-editor/types'

export const LOAD_WAIT_MS = 2000

export type LoadState = 'loading' | 'ready' | 'failed'

export function sameItem(a: Pick<TodoEditorPayload, 'todoId' | 'stepId'> | null, b: Pick<TodoEditorPayload, 'todoId' | 'stepId'>): boolean {
  return a !== null && a.todoId === b.todoId && (a.stepId ?? null) === (b.stepId ?? null)
}

/** `apply` puts a fetched payload on screen; `previous` is what was shown before it. */
export function useEditorPayload(apply: (payload: TodoEditorPayload, previous: TodoEditorPayload | null) => void) {
  const shown = shallowRef<TodoEditorPayload | null>(null)
  const state = ref<LoadState>('loading')
  let generation = 0
  let waiting: ReturnType<typeof setTimeout> | null = null

  function stopWaiting(): void {
    if (waiting !== null) clearTimeout(waiting)
    waiting = null
  }

  async function load(preserveDraft: boolean): Promise<void> {
    const mine = ++generation
    if (shown.value === null) state.value = 'loading'
    stopWaiting()
    waiting = setTimeout(() => {
      waiting = null
      if (shown.value === null) state.value = 'failed'
    }, LOAD_WAIT_MS)
    let payload: TodoEditorPayload | null
    try {
      payload = await getTodoEditorPayload<TodoEditorPayload>()
    } catch {
      if (mine === generation && shown.value === null) {
        stopWaiting()
        state.value = 'failed'
      }
      return
    }
    if (mine !== generation || !payload || typeof payload !== 'object') return
    stopWaiting()
    state.value = 'ready'
    if (preserveDraft && sameItem(shown.value, payload)) return
    const previous = shown.value
    shown.value = payload
    apply(payload, previous)
  }

  onBeforeUnmount(stopWaiting)
  return { shown, state, load }
}
