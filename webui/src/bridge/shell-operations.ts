// The window shell's own operations (windows and events), capability-checked on the native side.
// Outside the shell there is no window to act on: they do nothing.

import { inShellOr, invoke } from './native'

function labelArgs(label?: string): Record<string, unknown> {
  return label === undefined ? {} : { label }
}

/** Without a label the operation applies to the calling window. */
export async function setWindowSize(width: number, height: number, label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|set_size', { ...labelArgs(label), size: { width, height } }))
}

export async function showWindow(label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|show', labelArgs(label)))
}

export async function hideWindow(label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|hide', labelArgs(label)))
}

export async function setWindowFocus(label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|set_focus', labelArgs(label)))
}

export async function destroyWindow(label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|destroy', labelArgs(label)))
}

/** Sends an event to every window. */
export async function emitEvent(event: string, payload?: unknown): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:event|emit', { event, payload }))
}

/** Sends an event to the window with the label `target`. */
export async function emitEventTo(target: string, event: string, payload?: unknown): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:event|emit_to', { target, event, payload }))
}
