// Where the property block's popups open. Most open in a fixed layer above the block, inside the
// card; the tag and list popups open in place and the scroll area moves so that they can be seen.

import type { Rect } from '../../shared/rect'

export const LAYER_MARGIN = 8
const COMPACT_BELOW = 450
const HIDDEN_BELOW = 40
const REVEAL_BELOW = 12
const REVEAL_ABOVE = 8

export interface PopupLayer {
  left: number
  right: number
  /** Distance of the layer's bottom edge from the viewport's top. */
  bottom: number
  height: number
  compact: boolean
  hidden: boolean
}

/** The layer between the viewport's top and the property block, 8 px inside the card's sides. */
export function popupLayer(card: Rect, block: Rect, viewportWidth: number): PopupLayer {
  const left = Math.max(LAYER_MARGIN, card.left + LAYER_MARGIN)
  const right = Math.min(viewportWidth - LAYER_MARGIN, card.right - LAYER_MARGIN)
  const bottom = block.top - LAYER_MARGIN
  const height = Math.max(0, bottom - LAYER_MARGIN)
  return { left, right, bottom, height, compact: height < COMPACT_BELOW, hidden: height < HIDDEN_BELOW }
}

/** How far the scroll area must scroll so that the popup shows with 12 px below and 8 px above; 0 when it does. */
export function revealScroll(popup: Rect, area: Rect): number {
  const below = popup.bottom + REVEAL_BELOW - area.bottom
  if (below > 0) return Math.min(below, Math.max(0, popup.top - REVEAL_ABOVE - area.top))
  const above = area.top - (popup.top - REVEAL_ABOVE)
  return above > 0 ? -above : 0
}
