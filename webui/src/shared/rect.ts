// Rectangles in window pixels and the few operations the overlay placement needs.

export interface Rect {
  left: number
  top: number
  right: number
  bottom: number
}

export function rectOf(element: Element): Rect {
  const box = element.getBoundingClientRect()
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom }
}

export function intersect(a: Rect, b: Rect): Rect {
  return {
    left: Math.max(a.left, b.left),
    top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right),
    bottom: Math.min(a.bottom, b.bottom),
  }
}

/** Inset on every side, by at most half the size so the rectangle never turns inside out. */
export function insetRect(rect: Rect, by: number): Rect {
  const x = Math.min(by, Math.max(0, rect.right - rect.left) / 2)
  const y = Math.min(by, Math.max(0, rect.bottom - rect.top) / 2)
  return { left: rect.left + x, top: rect.top + y, right: rect.right - x, bottom: rect.bottom - y }
}

/** The visual viewport in layout-viewport pixels; the window's inner size when there is none. */
export function visualViewportRect(): Rect {
  const view = window.visualViewport
  if (!view) return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight }
  return { left: view.offsetLeft, top: view.offsetTop, right: view.offsetLeft + view.width, bottom: view.offsetTop + view.height }
}
