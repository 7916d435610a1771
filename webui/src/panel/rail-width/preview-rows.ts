// Measures the rail's tabs for the native preview overlay: each element marked with
// `data-rail-width-key` becomes one row in viewport coordinates, clipped to the part its note list
// shows, with its corners, colours, font, label, padlock and message badge.

import type { RailWidthPreviewBadge, RailWidthPreviewRow } from '../../bridge/main-window'

export const RAIL_WIDTH_KEY_ATTRIBUTE = 'data-rail-width-key'

/** A measured row: what the overlay draws, plus the tab's key and its colours as CSS wrote them. */
export interface MeasuredRailRow extends RailWidthPreviewRow {
  key: string
  css: { background: string; foreground: string }
}

const FALLBACK_FONT_FAMILY = 'Segoe UI'
const FALLBACK_FONT_SIZE = 11
const FALLBACK_FONT_WEIGHT = 400
const CATEGORY_TAB_MIN_PADDING = 5
const OTHER_TAB_PADDING = 4

function number(text: string | null | undefined, fallback: number): number {
  const value = Number.parseFloat(text ?? '')
  return Number.isFinite(value) ? value : fallback
}

/** The first family of a CSS font-family list, without its quotes. */
export function firstFontFamily(list: string): string {
  const first = (list.split(',')[0] ?? '').trim().replace(/^(["'])(.*)\1$/, '$2').trim()
  return first || FALLBACK_FONT_FAMILY
}

const RGB = /^rgba?\(\s*(-?[\d.]+)[\s,]+(-?[\d.]+)[\s,]+(-?[\d.]+)/i
const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i
let probe: CanvasRenderingContext2D | null | undefined

function channels(colour: string): [number, number, number] | null {
  const text = colour.trim()
  const rgb = RGB.exec(text)
  if (rgb) return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3])]
  const hex = HEX.exec(text)
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join('') : hex[1]
    return [0, 2, 4].map((i) => Number.parseInt(digits.slice(i, i + 2), 16)) as [number, number, number]
  }
  // Any other notation (named colours, color(), oklch()) the browser resolves by painting it.
  if (probe === undefined) {
    try {
      probe = document.createElement('canvas').getContext('2d', { willReadFrequently: true })
    } catch {
      probe = null
    }
  }
  if (!probe) return null
  probe.clearRect(0, 0, 1, 1)
  probe.fillStyle = '#000'
  probe.fillStyle = text
  probe.fillRect(0, 0, 1, 1)
  const [r, g, b] = probe.getImageData(0, 0, 1, 1).data
  return [r, g, b]
}

/** A CSS colour packed red | green << 8 | blue << 16 (black when it cannot be read). */
export function packColour(colour: string): number {
  const [r, g, b] = channels(colour) ?? [0, 0, 0]
  const byte = (v: number) => Math.min(255, Math.max(0, Math.round(v)))
  return (byte(r) | (byte(g) << 8) | (byte(b) << 16)) >>> 0
}

function tabButton(element: HTMLElement): HTMLElement | null {
  if (element.tagName === 'BUTTON') return element
  return element.querySelector<HTMLElement>('button')
}

function labelOf(button: HTMLElement): string {
  const full = button.getAttribute('data-rail-full-title')
  if (full !== null) return full
  return button.querySelector('span')?.textContent ?? ''
}

function badgeOf(element: HTMLElement, edge: number, packed: boolean): RailWidthPreviewBadge | null {
  const badge = element.querySelector<HTMLElement>('.rail-message-badge')
  if (!badge) return null
  const box = badge.getBoundingClientRect()
  const count = Number((badge.textContent ?? '').trim())
  if (!(box.width > 0) || !Number.isFinite(count) || count <= 0) return null
  const style = getComputedStyle(badge)
  return {
    count: Math.floor(count),
    edgeOffset: box.left - edge,
    top: box.top,
    size: box.width,
    fontSize: number(style.fontSize, (box.width * 5) / 9),
    background: packed ? packColour(style.backgroundColor) : 0,
    foreground: packed ? packColour(style.color) : 0,
  }
}

function measure(element: HTMLElement, growsRight: boolean, packed: boolean): MeasuredRailRow | null {
  const button = tabButton(element)
  if (!button) return null
  const r = button.getBoundingClientRect()
  const scroller = button.closest<HTMLElement>('.note-tabs')?.getBoundingClientRect()
  const clipTop = Math.max(0, r.top, scroller?.top ?? -Infinity)
  const clipBottom = Math.min(window.innerHeight, r.bottom, scroller?.bottom ?? Infinity)
  if (r.width === 0 || clipBottom <= clipTop) return null

  const style = getComputedStyle(button)
  const corners = [
    style.borderTopLeftRadius,
    style.borderTopRightRadius,
    style.borderBottomRightRadius,
    style.borderBottomLeftRadius,
  ].map((radius) => number(radius, 0)) as [number, number, number, number]
  const padding = button.classList.contains('category-tab')
    ? Math.max(CATEGORY_TAB_MIN_PADDING, number(style.paddingLeft, 0))
    : OTHER_TAB_PADDING
  const css = { background: style.backgroundColor, foreground: style.color }
  return {
    key: element.getAttribute(RAIL_WIDTH_KEY_ATTRIBUTE) ?? '',
    css,
    anchor: growsRight ? r.left : r.right,
    top: r.top,
    height: r.height,
    clipTop,
    clipBottom,
    corners,
    background: packed ? packColour(css.background) : 0,
    foreground: packed ? packColour(css.foreground) : 0,
    label: labelOf(button),
    fontFamily: firstFontFamily(style.fontFamily),
    fontSize: number(style.fontSize, FALLBACK_FONT_SIZE),
    fontWeight: Math.trunc(number(style.fontWeight, FALLBACK_FONT_WEIGHT)),
    padding,
    add: button.classList.contains('rail-add'),
    locked: button.querySelector('.note-privacy-mark') !== null,
    badge: badgeOf(element, growsRight ? r.right : r.left, packed),
  }
}

/**
 * The rows of the rail `rail`: every marked element, or only `only` (the content width mode
 * measures just the tab being resized). Elements without a button, without width or scrolled
 * wholly out of view are left out.
 */
export function collectRailPreviewRows(
  rail: HTMLElement,
  only: HTMLElement | null,
  growsRight: boolean,
  packColours = true,
): MeasuredRailRow[] {
  const elements = only ? [only] : [...rail.querySelectorAll<HTMLElement>(`[${RAIL_WIDTH_KEY_ATTRIBUTE}]`)]
  const rows: MeasuredRailRow[] = []
  for (const element of elements) {
    const row = measure(element, growsRight, packColours)
    if (row) rows.push(row)
  }
  return rows
}
