// Reading the side rail out of the page: its tab boxes cut to their tab strip, which both the
// docking controller and the region tracker measure.

export const RAIL_SELECTOR = '.side-rail'
export const RAIL_TAB_SELECTOR = '.todo-tab-wrap, .category-tab, .notes-more-action, .rail-add'

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

export function sideRail(root: ParentNode = document): HTMLElement | null {
  return root.querySelector<HTMLElement>(RAIL_SELECTOR)
}

/** `rect` cut vertically to the `.note-tabs` box around `element`; null when nothing is left. */
export function cutToTabStrip(element: Element, rect: Box): Box | null {
  const strip = element.closest('.note-tabs')
  if (!strip) return rect.bottom > rect.top ? rect : null
  const box = strip.getBoundingClientRect()
  const top = Math.max(rect.top, box.top)
  const bottom = Math.min(rect.bottom, box.bottom)
  return bottom > top ? { left: rect.left, right: rect.right, top, bottom } : null
}

/** The rail's tab boxes, each cut to its tab strip; empty ones dropped. */
export function railTabBoxes(rail: Element | null = sideRail()): Box[] {
  if (!rail) return []
  const boxes: Box[] = []
  for (const element of rail.querySelectorAll(RAIL_TAB_SELECTOR)) {
    const rect = element.getBoundingClientRect()
    if (rect.width <= 0 || rect.height <= 0) continue
    const cut = cutToTabStrip(element, rect)
    if (cut) boxes.push(cut)
  }
  return boxes
}
