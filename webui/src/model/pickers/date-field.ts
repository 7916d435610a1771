// The themed date field: the text its button shows and where its pop-up grid opens.

import { isDayKey } from '../days'

export function dateFieldText(value: string, responsive: boolean): string {
  if (!isDayKey(value)) return responsive ? '日期' : '选择日期'
  return responsive ? `${value.slice(5, 7)}/${value.slice(8, 10)}` : value.replace(/-/g, '/')
}

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

const GAP = 6
const MARGIN = 8

/**
 * The pop-up's top-left corner: 6 px below the button, or above it when there is no room below,
 * kept 8 px inside the viewport.
 */
export function datePopupPosition(button: Box, popup: { width: number; height: number }, viewport: { width: number; height: number }): { left: number; top: number } {
  const below = button.top + button.height + GAP
  const above = button.top - GAP - popup.height
  const fitsBelow = below + popup.height <= viewport.height - MARGIN
  const top = fitsBelow || above < MARGIN ? below : above
  const clamp = (value: number, size: number, room: number) => Math.max(MARGIN, Math.min(value, room - MARGIN - size))
  return { left: clamp(button.left, popup.width, viewport.width), top: clamp(top, popup.height, viewport.height) }
}
