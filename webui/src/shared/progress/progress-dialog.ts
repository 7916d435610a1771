// The progress dialog's rules: its presets, the steps of "−" and "＋", and where it stands: centred on
// the panel or calendar view that holds the control it was opened from, inside the viewport.

import type { Rect } from '../rect'

export const PROGRESS_PRESETS = [0, 25, 50, 75, 100] as const
export const PROGRESS_DONE_NOTE = '设为 100% 时，将标记为已完成'
const MAX_WIDTH = 340
const SIDE_ROOM = 28
const VIEWPORT_MARGIN = 14

/** The value one step up or down from the typed text (or from `fallback` when it is no number), within 0..100. */
export function steppedProgress(text: string, fallback: number, delta: number): number {
  const typed = Number.parseInt(text.trim(), 10)
  const base = Number.isFinite(typed) ? typed : fallback
  return Math.min(100, Math.max(0, base + delta))
}

export interface DialogBox {
  left: number
  top: number
  width: number
}

/** Centred on the container, at most 340 px wide and 28 px narrower than it and the viewport, kept 14 px inside the viewport. */
export function progressDialogBox(container: Rect, viewport: { width: number; height: number }, height: number): DialogBox {
  const width = Math.max(0, Math.min(MAX_WIDTH, container.right - container.left - SIDE_ROOM, viewport.width - SIDE_ROOM))
  const centreX = (container.left + container.right) / 2
  const centreY = (container.top + container.bottom) / 2
  const keep = (start: number, size: number, limit: number) =>
    Math.max(VIEWPORT_MARGIN, Math.min(start, limit - VIEWPORT_MARGIN - size))
  return {
    left: keep(centreX - width / 2, width, viewport.width),
    top: keep(centreY - height / 2, height, viewport.height),
    width,
  }
}
