// Where the theme pop-up sits: 8 px below its button, its right edge 8 px inside the panel's, and
// everything at least 8 px inside the window (the height shrinks to fit). Pure.

import type { Rect } from '../../shared/rect'

const GAP = 8

export interface PopupPlace {
  left: number
  top: number
  maxHeight: number
}

export function placeThemePopup(button: Rect, panel: Rect, width: number, window: { width: number; height: number }): PopupPlace {
  const right = Math.min(panel.right - GAP, window.width - GAP)
  const left = Math.max(GAP, right - width)
  const top = Math.min(Math.max(GAP, button.bottom + GAP), Math.max(GAP, window.height - GAP))
  return { left, top, maxHeight: Math.max(0, window.height - GAP - top) }
}
