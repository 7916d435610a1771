// Marks the root while the user works with the pointer, so that focus rings show for the keyboard
// only: a pointer press sets data-task-input="pointer", a plain key press removes it.

import { onBeforeUnmount, onMounted } from 'vue'

let users = 0

function onPointer(): void {
  document.documentElement.dataset.taskInput = 'pointer'
}

function onKey(event: KeyboardEvent): void {
  if (event.altKey || event.ctrlKey || event.metaKey) return
  delete document.documentElement.dataset.taskInput
}

export function usePointerInputMode(): void {
  onMounted(() => {
    users += 1
    if (users > 1) return
    document.addEventListener('pointerdown', onPointer, true)
    document.addEventListener('keydown', onKey, true)
  })
  onBeforeUnmount(() => {
    users -= 1
    if (users > 0) return
    document.removeEventListener('pointerdown', onPointer, true)
    document.removeEventListener('keydown', onKey, true)
  })
}
