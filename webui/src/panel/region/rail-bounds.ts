// Measures the side rail in the page: the bounds of its tabs (what the native side lets take the
// mouse while the panel is folded) and the rounded shapes of each tab.

import { cutToTabStrip, RAIL_TAB_SELECTOR, type Box } from './rail-dom'

export interface RailBounds {
  left: number
  top: number
  width: number
  height: number
  clippedByViewport: boolean
}

/** Bounds from the rail's box and its tab boxes; null when there is nothing to take clicks. */
export function boundsOf(rail: Box, tabs: readonly Box[], viewportWidth: number, viewportHeight: number): RailBounds | null {
  if (tabs.length === 0 || rail.right - rail.left <= 0) return null
  const top = Math.max(0, Math.floor(Math.min(...tabs.map((t) => t.top))))
  const bottom = Math.min(viewportHeight, Math.ceil(Math.max(...tabs.map((t) => t.bottom))) + 2)
  if (bottom <= top) return null
  const rawLeft = Math.min(rail.left, ...tabs.map((t) => t.left))
  const rawRight = Math.max(rail.right, ...tabs.map((t) => t.right))
  const left = Math.floor(rawLeft)
  const right = Math.ceil(rawRight)
  return { left, top, width: right - left, height: bottom - top, clippedByViewport: rawLeft < -0.5 || rawRight > viewportWidth + 0.5 }
}

export interface Radii {
  topLeft: number
  topRight: number
  bottomRight: number
  bottomLeft: number
}

/**
 * One shape: the box cut to `clip`, with its corner radii limited to half its size and set to 0 on
 * each side the cut shortened. Null when nothing of it is left.
 */
export function shapeOf(box: Box, radii: Radii, clip: Box): number[] | null {
  const left = Math.max(box.left, clip.left)
  const right = Math.min(box.right, clip.right)
  const top = Math.max(box.top, clip.top)
  const bottom = Math.min(box.bottom, clip.bottom)
  if (right <= left || bottom <= top) return null
  const width = box.right - box.left
  const height = box.bottom - box.top
  const limit = (r: number): number => Math.max(0, Math.min(Number.isFinite(r) ? r : 0, width / 2, height / 2))
  const cutTop = top > box.top
  const cutBottom = bottom < box.bottom
  const cutLeft = left > box.left
  const cutRight = right < box.right
  return [
    left,
    top,
    right - left,
    bottom - top,
    cutTop || cutLeft ? 0 : limit(radii.topLeft),
    cutTop || cutRight ? 0 : limit(radii.topRight),
    cutBottom || cutRight ? 0 : limit(radii.bottomRight),
    cutBottom || cutLeft ? 0 : limit(radii.bottomLeft),
  ]
}

const BADGE_SELECTOR = '.rail-message-badge'
const SHAPE_SELECTOR = '.category-tab, .notes-more-action, .rail-add, .rail-message-badge'

function visible(element: Element): boolean {
  const rect = element.getBoundingClientRect()
  if (rect.width <= 0 || rect.height <= 0) return false
  const style = getComputedStyle(element)
  return style.display !== 'none' && style.visibility !== 'hidden'
}

/** The rail's bounds in the page: tab boxes cut to their strip, plus the visible message badges. */
export function measureRailBounds(rail: Element): RailBounds | null {
  const tabs: Box[] = []
  for (const element of rail.querySelectorAll(RAIL_TAB_SELECTOR)) {
    const cut = cutToTabStrip(element, element.getBoundingClientRect())
    if (cut && cut.right > cut.left) tabs.push(cut)
  }
  for (const badge of rail.querySelectorAll(BADGE_SELECTOR)) if (visible(badge)) tabs.push(badge.getBoundingClientRect())
  return boundsOf(rail.getBoundingClientRect(), tabs, window.innerWidth, window.innerHeight)
}

/** The shapes of the rail's tabs, actions and badges, and of the top rail's drop line. */
export function measureRailShapes(rail: Element): number[][] {
  const elements = [...rail.querySelectorAll(SHAPE_SELECTOR)]
  const dropLine = document.querySelector('.top-rail-drop-line')
  if (dropLine) elements.push(dropLine)
  const viewport: Box = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight }
  const shapes: number[][] = []
  for (const element of elements) {
    if (!visible(element)) continue
    const strip = element.closest('.note-tabs')?.getBoundingClientRect()
    const clip: Box = strip
      ? { left: Math.max(strip.left, 0), top: Math.max(strip.top, 0), right: Math.min(strip.right, viewport.right), bottom: Math.min(strip.bottom, viewport.bottom) }
      : viewport
    const style = getComputedStyle(element)
    const radius = (value: string): number => Number.parseFloat(value) || 0
    const shape = shapeOf(
      element.getBoundingClientRect(),
      {
        topLeft: radius(style.borderTopLeftRadius),
        topRight: radius(style.borderTopRightRadius),
        bottomRight: radius(style.borderBottomRightRadius),
        bottomLeft: radius(style.borderBottomLeftRadius),
      },
      clip,
    )
    if (shape) shapes.push(shape)
  }
  return shapes
}
