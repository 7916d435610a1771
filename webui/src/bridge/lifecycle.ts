// Wrappers of the main window's lifecycle commands and events: the heartbeat the hang watchdog
// reads, problem reports, activation acknowledgements, the recovery prompt and the quit hand-shake.
// Only the window "main" may call them; outside the shell they do nothing and no event comes.

import { inShellOr, invoke, listen } from './native'

export type LifecycleProblemStage = 'startup' | 'error' | 'promise'
export type RecoveryAction = 'quit' | 'activation'

export async function mainLifecycleHeartbeat(dirty: boolean, confirmation: boolean): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('main_lifecycle_heartbeat', { dirty, confirmation }))
}

export async function mainLifecycleProblem(stage: LifecycleProblemStage): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('main_lifecycle_problem', { stage }))
}

export async function acknowledgeMainActivation(id: number): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('acknowledge_main_activation', { id }))
}

export async function recoverApplication(action: RecoveryAction): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('recover_application', { action }))
}

export async function cancelNativeQuit(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('cancel_native_quit'))
}

/** The native unsaved-changes question: true = quit anyway. Outside the shell nobody asks: false. */
export function confirmUnsavedExit(): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('confirm_unsaved_exit'))
}

/** A quit was asked for (tray, window close, the system): the page runs its quit sequence. */
export function onRequestAppQuit(handler: () => void): () => void {
  return listen('request-app-quit', () => handler())
}

/** The native side brought the main window forward; the payload is the activation id (0 = none). */
export function onSurfaceActivation(handler: (id: number) => void): () => void {
  return listen<unknown>('request-surface-activation', (payload) => {
    const id = typeof payload === 'number' ? payload : Number((payload as { id?: unknown } | null)?.id ?? 0)
    handler(Number.isFinite(id) ? id : 0)
  })
}

/** The tray icon was clicked; the payload says whether it showed the pending-message attention. */
export function onTrayIconClicked(handler: (withAttention: boolean) => void): () => void {
  return listen<unknown>('tray-icon-clicked', (payload) => handler(payload === true))
}
