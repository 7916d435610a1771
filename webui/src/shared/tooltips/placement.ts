// Where a hint label goes beside its element. Pure: boxes in, position and limits out.

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

export interface Size {
  width: number
  height: number
}

export interface LabelPlace {
  left: number
  top: number
}

export const HINT_EDGE = 8
const FULL_TITLE_INSET_X = 12
const FULL_TITLE_INSET_Y = 8
const FULL_TITLE_GAP = 5
const HINT_GAP = 7
const FULL_TITLE_MAX_WIDTH = 300
const RAIL_HINT_MAX_WIDTH = 220

function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, high))
}

function inset(box: Box, x: number, y: number): Box {
  return { left: box.left + x, top: box.top + y, right: box.right - x, bottom: box.bottom - y }
}

/** The area a full task title may use: the panel less 12 px at the sides and 8 px above and below. */
export function fullTitleBounds(panel: Box, viewportWidth: number): Box {
  const box = inset(panel, FULL_TITLE_INSET_X, FULL_TITLE_INSET_Y)
  return { ...box, left: Math.max(FULL_TITLE_INSET_X, box.left), right: Math.min(viewportWidth, box.right) }
}

export function fullTitleLimits(bounds: Box): { maxWidth: number; maxHeight: number } {
  return {
    maxWidth: Math.max(1, Math.min(FULL_TITLE_MAX_WIDTH, bounds.right - bounds.left)),
    maxHeight: bounds.bottom - bounds.top,
  }
}

/** A full title goes under its element, or above when it would leave the bounds there. */
export function placeFullTitle(element: Box, label: Size, bounds: Box): LabelPlace {
  const left = clamp(element.left, bounds.left, bounds.right - label.width)
  const below = element.bottom + FULL_TITLE_GAP
  const top = below + label.height <= bounds.bottom ? below : element.top - label.height - FULL_TITLE_GAP
  return { left, top: clamp(top, bounds.top, bounds.bottom - label.height) }
}

/** The viewport, or the docked rail's panel, less 8 px all round; the rail also narrows the label. */
export function hintBounds(viewport: Size, railPanel: Box | null): { bounds: Box; maxWidth: number | null } {
  const screen = inset({ left: 0, top: 0, right: viewport.width, bottom: viewport.height }, HINT_EDGE, HINT_EDGE)
  if (!railPanel) return { bounds: screen, maxWidth: null }
  const panel = inset(railPanel, HINT_EDGE, HINT_EDGE)
  const bounds = {
    left: Math.max(panel.left, screen.left),
    top: Math.max(panel.top, screen.top),
    right: Math.min(panel.right, screen.right),
    bottom: Math.min(panel.bottom, screen.bottom),
  }
  return { bounds, maxWidth: Math.min(RAIL_HINT_MAX_WIDTH, bounds.right - bounds.left) }
}

/** A hint is centred on its element, below it when it fits above the viewport's bottom, else above. */
export function placeHint(element: Box, label: Size, bounds: Box, viewportHeight: number, alwaysAbove: boolean): LabelPlace {
  const left = clamp((element.left + element.right) / 2 - label.width / 2, bounds.left, bounds.right - label.width)
  const above = Math.max(HINT_EDGE, element.top - label.height - HINT_GAP)
  if (alwaysAbove) return { left, top: above }
  const below = element.bottom + HINT_GAP
  return { left, top: below + label.height <= viewportHeight - HINT_EDGE ? below : above }
}
