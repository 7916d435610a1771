// The app-wide prompt: one confirm, notice or progress message at a time. Confirms and notices do
// not queue: a second one while one waits answers at once (false / resolved), so a burst of failures
// cannot stack dialogs on the user.

import { shallowRef } from 'vue'

export type PromptKind = 'confirm' | 'notice' | 'progress'

export interface AppPrompt {
  message: string
  /** Button text; empty for a progress prompt, which has no button. */
  accept: string
  title: string
  kind: PromptKind
  details?: readonly string[]
}

/** The prompt shown now, or null. */
export const appPrompt = shallowRef<AppPrompt | null>(null)

let pendingAnswer: ((value: boolean) => void) | null = null

function waitingForAnswer(): boolean {
  return appPrompt.value !== null && appPrompt.value.kind !== 'progress'
}

function ask(prompt: AppPrompt): Promise<boolean> {
  return new Promise((resolve) => {
    appPrompt.value = prompt
    pendingAnswer = resolve
  })
}

/** Resolves true when the user accepts. */
export function confirmAction(message: string, accept = '确定', title = '确认操作', details?: readonly string[]): Promise<boolean> {
  if (waitingForAnswer()) return Promise.resolve(false)
  return ask({ message, accept, title, kind: 'confirm', ...(details ? { details: [...details] } : {}) })
}

/** Resolves when the user has read it. */
export async function showNotice(message: string, title = '提示'): Promise<void> {
  if (waitingForAnswer()) return
  await ask({ message, accept: '知道了', title, kind: 'notice' })
}

/** Replaces whatever is shown; only `hideProgress` removes it. */
export function showProgress(message: string, title = '请稍候'): void {
  // A confirm or notice it replaces can no longer be answered by the user: it counts as declined.
  settle(false)
  appPrompt.value = { message, accept: '', title, kind: 'progress' }
}

export function hideProgress(): void {
  if (appPrompt.value?.kind === 'progress') appPrompt.value = null
}

function settle(value: boolean): void {
  const resolve = pendingAnswer
  pendingAnswer = null
  resolve?.(value)
}

/** Answers the confirm or notice shown; a progress prompt cannot be answered. */
export function answerPrompt(value: boolean): void {
  if (!waitingForAnswer()) return
  appPrompt.value = null
  settle(value)
}
