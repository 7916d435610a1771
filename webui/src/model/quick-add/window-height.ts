// The quick-add window's height: the card grows with what it shows, within the screen.

export interface CardShape {
  expanded: boolean
  popupOpen: boolean
  summaryShown: boolean
  presetShown: boolean
  /** Height of the recognition preview while it is shown, else 0. */
  previewHeight: number
}

export const QUICK_ADD_WIDTH = 460

/** The window's height in logical pixels, at most the work area less 24 (but never below 300). */
export function quickAddHeight(shape: CardShape, workAreaHeight: number): number {
  let height = !shape.expanded ? 218 : shape.popupOpen ? 670 : 500
  if (shape.summaryShown) height += 48
  if (shape.presetShown) height += 34
  height += Math.max(0, shape.previewHeight)
  const cap = Math.max(300, workAreaHeight - 24)
  return Math.ceil(Math.min(height, cap))
}
