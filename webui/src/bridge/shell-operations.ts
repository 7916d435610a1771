// The window shell's own operations (windows and events), capability-checked on the native side.
// Outside the shell there is no window to act on: they do nothing.

import { inShellOr, invoke, isInsideShell } from './native'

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

interface PhysicalSize {
  width: number
  height: number
}

/** The calling window's scale factor (device pixels per point, at least 1). */
export async function windowScaleFactor(): Promise<number> {
  const scale = await inShellOr(() => 1, () => invoke<number>('plugin:window|scale_factor'))
  return Number.isFinite(scale) && scale >= 1 ? scale : 1
}

async function logicalSize(operation: 'outer_size' | 'inner_size'): Promise<PhysicalSize> {
  const neutral = (): PhysicalSize => ({ width: window.innerWidth, height: window.innerHeight })
  if (!isInsideShell()) return neutral()
  const [size, scale] = await Promise.all([invoke<PhysicalSize>(`plugin:window|${operation}`), windowScaleFactor()])
  return { width: size.width / scale, height: size.height / scale }
}

/** The calling window's outer size in logical points. */
export function windowOuterSize(): Promise<PhysicalSize> {
  return logicalSize('outer_size')
}

/** The calling window's client size in logical points. */
export function windowInnerSize(): Promise<PhysicalSize> {
  return logicalSize('inner_size')
}

/** null removes the minimum. */
export async function setWindowMinSize(size: PhysicalSize | null, label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|set_min_size', { ...labelArgs(label), size }))
}

/** Moves the window's top-left corner to (x, y) in logical points. */
export async function setWindowPosition(x: number, y: number, label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|set_position', { ...labelArgs(label), position: { x, y } }))
}

export function windowIsVisible(label?: string): Promise<boolean> {
  return inShellOr(() => true, () => invoke<boolean>('plugin:window|is_visible', labelArgs(label)))
}

export async function centerWindow(label?: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|center', labelArgs(label)))
}

/** The window shell's own move of the calling window, following the pressed mouse. */
export async function startWindowDragging(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|start_dragging'))
}

/** The window shell's own edge resize of the calling window, in a compass direction ("North", ...). */
export async function startResizeDragging(direction: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('plugin:window|start_resize_dragging', { direction }))
}
