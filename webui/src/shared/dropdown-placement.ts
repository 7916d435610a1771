// Where a drop-down menu opens beside its trigger: under it, or above when there is too little room
// below and more above.

import type { Rect } from './rect'

export interface DropdownPlace {
  left: number
  width: number
  maxHeight: number
  upward: boolean
  /** The trigger's top when upward (the menu's bottom sits there), else its bottom (the menu's top). */
  edge: number
}

export const DEFAULT_DROPDOWN_HEIGHT = 240
const MIN_ROOM_BELOW = 120

export function placeDropdown(trigger: Rect, bounds: Rect, wanted: number = DEFAULT_DROPDOWN_HEIGHT): DropdownPlace {
  const width = Math.min(trigger.right - trigger.left, bounds.right - bounds.left)
  const left = Math.max(bounds.left, Math.min(trigger.left, bounds.right - width))
  const below = Math.max(0, bounds.bottom - trigger.bottom)
  const above = Math.max(0, trigger.top - bounds.top)
  const upward = below < Math.min(MIN_ROOM_BELOW, wanted) && above > below
  return {
    left,
    width,
    maxHeight: Math.min(wanted, upward ? above : below),
    upward,
    edge: upward ? trigger.top : trigger.bottom,
  }
}
