// The panel's notices: a plain notice for 3.6 s; a reminder about a to-do stays, shrinks after 15 s
// to the count of pending reminders, and goes once nothing is pending. While the panel is folded
// or unfocused a notice is held back and shown when it opens again.

import { shallowRef } from 'vue'

export const NOTICE_MS = 3600
export const REMINDER_COMPACT_MS = 15_000

export interface ToastInput {
  title: string
  message: string
  todoId?: string | null
  reminderMessageId?: string | null
  taskReminder?: boolean
}

export interface Toast extends ToastInput {
  compact: boolean
}

export function compactReminderText(pending: number): string {
  return `${pending}条待处理提醒`
}

export function createToasts(canShow: () => boolean) {
  const toast = shallowRef<Toast | null>(null)
  const held = shallowRef<ToastInput | null>(null)
  let timer: ReturnType<typeof setTimeout> | null = null

  function clearTimer(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  function display(input: ToastInput): void {
    clearTimer()
    toast.value = { ...input, compact: false }
    if (input.todoId) {
      timer = setTimeout(() => {
        timer = null
        if (toast.value) toast.value = { ...toast.value, compact: true }
      }, REMINDER_COMPACT_MS)
    } else {
      timer = setTimeout(dismiss, NOTICE_MS)
    }
  }

  function show(input: ToastInput): void {
    if (!canShow()) {
      held.value = input
      return
    }
    display(input)
  }

  function dismiss(): void {
    clearTimer()
    toast.value = null
  }

  /** Keeps a notice back until the panel is seen again (see `showHeld`). */
  function hold(input: ToastInput): void {
    held.value = input
  }

  /** Takes away the notice on screen and the one held back. */
  function dismissAll(): void {
    dismiss()
    held.value = null
  }

  /** Shows the notice held back while the panel was away. */
  function showHeld(): void {
    const input = held.value
    held.value = null
    if (input) display(input)
  }

  /** A compact or to-do toast leaves once no reminder is pending any more. */
  function pendingChanged(pending: number): void {
    const current = toast.value
    if (pending === 0 && current && (current.compact || current.todoId)) dismiss()
  }

  /** Locked protected notes take away notices that are not about a to-do. */
  function dropNoticesWithoutTodo(): void {
    if (toast.value && !toast.value.todoId) dismiss()
    if (held.value && !held.value.todoId) held.value = null
  }

  return { toast, held, show, hold, dismiss, dismissAll, showHeld, pendingChanged, dropNoticesWithoutTodo, dispose: clearTimer }
}

export type Toasts = ReturnType<typeof createToasts>
