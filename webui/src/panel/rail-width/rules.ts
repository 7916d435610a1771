// The pure rules of resizing the side rail's tabs: the width range, the start width, the maximum,
// when a pointer movement becomes a resize, what width it proposes, and the keyboard steps.
// No DOM, no Vue, no bridge.

import { CONTENT_RAIL_WIDTH, clampRailWidth, defaultRailWidth, RAIL_WIDTH_MAX, RAIL_WIDTH_MIN } from '../docking/rules'
import type { DockingSettings } from '../docking/types'

export { clampRailWidth, RAIL_WIDTH_MAX, RAIL_WIDTH_MIN }

/** Screen pixels the pointer must travel before a press on an edge becomes a resize. */
export const DRAG_START_DISTANCE = 5
/** Smaller horizontal moves than this propose nothing (pointer jitter). */
export const DRAG_MIN_DELTA = 2
export const KEYBOARD_STEP = 4

export type RailWidthMode = 'fixed' | 'content'

function finite(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null
}

/** The widest a tab may become in the content width mode: the stored limit clamped, or 144. */
export function contentWidthLimit(sideRailContentWidth: unknown): number {
  const stored = finite(sideRailContentWidth)
  return stored === null ? CONTENT_RAIL_WIDTH : clampRailWidth(stored)
}

/** The rail's current width in the fixed mode: the stored width, else the default for the tab size. */
export function fixedStartWidth(settings: DockingSettings): number {
  return finite(settings.sideRailWidth) ?? defaultRailWidth(settings)
}

/**
 * The widest the rail may be dragged in the fixed mode: as far as the screen leaves room beside the
 * panel, never beyond 144; 144 when the screen's width is unknown.
 */
export function fixedMaximum(start: number, screenAvailableWidth: number | null, panelWidth: number | null): number {
  if (screenAvailableWidth === null || !Number.isFinite(screenAvailableWidth)) return RAIL_WIDTH_MAX
  const room = Math.max(0, screenAvailableWidth - (panelWidth ?? 0))
  return Math.min(RAIL_WIDTH_MAX, Math.floor(start + room))
}

export type DragStart = 'wait' | 'resize' | 'cancel'

/**
 * Whether a pressed pointer that moved (dx, dy) screen pixels from where it was pressed starts a
 * resize: not before 5 px, and only when the movement is more horizontal than vertical.
 */
export function dragStart(dx: number, dy: number): DragStart {
  if (Math.hypot(dx, dy) < DRAG_START_DISTANCE) return 'wait'
  return Math.abs(dx) > Math.abs(dy) ? 'resize' : 'cancel'
}

/**
 * The width a resize proposes when the pointer is `dx` screen pixels right of where it was
 * pressed, or null for none: the rail grows towards the pointer's side (right when docked at the
 * left edge), moves under 2 px propose nothing, and a proposal equal to the start counts as none.
 */
export function proposedWidth(start: number, dx: number, growsRight: boolean, maximum: number): number | null {
  const delta = dx * (growsRight ? 1 : -1)
  if (Math.abs(delta) < DRAG_MIN_DELTA) return null
  const width = clampRailWidth(Math.min(start + delta, maximum))
  return width === Math.round(start) ? null : width
}

/**
 * The width a key sets on the width handle, or null when the key does nothing: the arrow pointing
 * away from the docked edge widens by 4, the other narrows by 4, Home gives 48 and End the maximum.
 */
export function keyboardWidth(key: string, current: number, growsRight: boolean, maximum: number): number | null {
  const widen = growsRight ? 'ArrowRight' : 'ArrowLeft'
  const narrow = growsRight ? 'ArrowLeft' : 'ArrowRight'
  let target: number
  if (key === widen) target = Math.min(current + KEYBOARD_STEP, maximum)
  else if (key === narrow) target = current - KEYBOARD_STEP
  else if (key === 'Home') target = RAIL_WIDTH_MIN
  else if (key === 'End') target = maximum
  else return null
  return clampRailWidth(target)
}
