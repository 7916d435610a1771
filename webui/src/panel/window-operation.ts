// Moves and edge resizes of the frameless main window, started by the page: a mark tells the rest
// of the page (tooltips, the docking controller) that the window is being moved or resized; it
// ends at the next mouse-up, after 8 s, or when the start fails.

import {
  cancelMainWindowResize,
  errorText,
  isInsideShell,
  prepareMainWindowResize,
  startMainWindowDrag,
  startResizeDragging,
} from '../bridge'
import { hasCollapseBlockingOverlay } from '../shell/overlays'

export const WINDOW_OPERATION_EVENT = 'velmora-window-operation'
export const RESIZE_CANCELLED = 'WINDOW_RESIZE_CANCELLED'
export const RESIZE_DIRECTIONS = ['North', 'East', 'South', 'West', 'NorthEast', 'NorthWest', 'SouthEast', 'SouthWest'] as const
export type ResizeDirection = (typeof RESIZE_DIRECTIONS)[number]
const MARK_MS = 8000

let endMark: (() => void) | null = null

function announce(active: boolean): void {
  window.dispatchEvent(new CustomEvent(WINDOW_OPERATION_EVENT, { detail: { active } }))
}

/** Marks a window operation until the next mouse-up, 8 s, or the returned function. */
export function beginWindowOperation(): () => void {
  endMark?.()
  announce(true)
  const end = (): void => {
    if (endMark !== end) return
    endMark = null
    clearTimeout(timer)
    window.removeEventListener('mouseup', end, true)
    announce(false)
  }
  const timer = setTimeout(end, MARK_MS)
  window.addEventListener('mouseup', end, true)
  endMark = end
  return end
}

export async function startWindowDrag(): Promise<void> {
  if (!isInsideShell()) return
  const end = beginWindowOperation()
  try {
    await startMainWindowDrag()
  } catch (failure) {
    end()
    throw failure
  }
}

const modalOpen = (): boolean => document.querySelector('[role="dialog"][aria-modal="true"]') !== null

/** True when a resize began (natively, or by the window shell when the native side declined). */
export async function startWindowResize(direction: ResizeDirection): Promise<boolean> {
  if (!isInsideShell() || hasCollapseBlockingOverlay() || modalOpen()) return false
  const end = beginWindowOperation()
  let answered = false
  try {
    const began = await prepareMainWindowResize('main', direction)
    answered = true
    if (!began) await startResizeDragging(direction)
    return true
  } catch (failure) {
    if (answered) await cancelMainWindowResize('main').catch(() => undefined)
    end()
    if (errorText(failure) === RESIZE_CANCELLED) return false
    throw failure
  }
}
