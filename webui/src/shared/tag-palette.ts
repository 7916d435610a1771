// The colours a tag can take; the first is a new tag's colour.

export const TAG_COLOR_PALETTE = [
  '#E8734A', '#C98A32', '#5B8C5A', '#4D7FA8', '#7A68A6', '#B65F76', '#697483', '#C34C43', '#D46B35', '#B49A26',
  '#73943D', '#348471', '#388DA4', '#426AC0', '#6554B2', '#985EA2', '#C05988', '#8E6951', '#A87965', '#638B95',
  '#515B6B',
] as const

export function sameColor(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase()
}

/** The six quick swatches: the palette's first six, the current colour taking the sixth place when not among them. */
export function quickSwatches(current: string): string[] {
  const six = TAG_COLOR_PALETTE.slice(0, 6) as string[]
  if (current && !six.some((color) => sameColor(color, current))) six[5] = current
  return six
}

const EDGE = 8
const GAP = 6

/** The full palette's pop-up: 6 px under its button, above when it would pass the window's bottom edge. */
export function placeColorPopup(
  button: { left: number; top: number; bottom: number },
  popup: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const left = Math.max(EDGE, Math.min(button.left, window.width - EDGE - popup.width))
  const below = button.bottom + GAP
  const top = below + popup.height > window.height - EDGE ? button.top - GAP - popup.height : below
  return { left, top: Math.max(EDGE, Math.min(top, window.height - EDGE - popup.height)) }
}
