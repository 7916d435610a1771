// Keeps every dialog and pop-up inside the visible panel: backdrops cover exactly the panel, dialogs
// shrink to it and scroll inside, pop-ups are moved back in. The docked panel can be much smaller
// than the window, and the window smaller than a dialog's designed size.

import { onBeforeUnmount, onMounted } from 'vue'
import { placeDropdown } from './dropdown-placement'
import { frameTask } from './frame-task'
import { insetRect, intersect, rectOf, visualViewportRect, type Rect } from './rect'
import { setStyle, setStyles } from './style-writes'

export const GUARDED_BACKDROPS = [
  '.export-result-backdrop', '.calendar-move-backdrop', '.login-feedback-backdrop', '.strip-preview', '.dialog-backdrop',
  '.account-security-backdrop', '.advanced-reminder-backdrop', '.notes-editor-backdrop', '.week-report-overlay',
  '.note-create-backdrop', '.archive-detail-backdrop', '.note-rename-backdrop', '.privacy-dialog-backdrop',
  '.recording-backdrop', '.onboarding-backdrop', '.usage-guide-backdrop', '.custom-repeat-backdrop',
  '.completion-time-backdrop', '.quadrant-dialog-backdrop', '.legal-layer', '.ownership-screen', '.calendar-drawer-scrim',
  '.todo-list-dialog-backdrop',
] as const

export const GUARDED_POPUPS = [
  '.popup', '.item-menu', '.editor-popover', '.note-tag-popover', '.rich-note-tools', '.rich-note-palette',
  '.timeline-time-popover', '.timeline-reminder-popover', '.timeline-stamp-popover', '.timeline-view-menu',
  '.timeline-display-menu', '.timeline-readdy-menu', '.timeline-entry-context', '.export-range-popover',
  '.search-export-format-menu', '.settings-help-popover', '.calendar-task-tooltip', '.time-scroll-menu',
  '.todo-editor-find', '.note-find', '.login-account-history', '.ui-tooltip-layer', '.tag-manager-drawer',
  '.template-manager-drawer', '.note-navigator', '.feedback-choice-options', '.editor-tags-panel',
  '.note-image-lightbox-toolbar',
] as const

/** Backdrops that lay themselves out (full-window image viewers). */
const SELF_PLACED_BACKDROPS = '.note-image-lightbox, .strip-preview'
const DIALOG_CHILDREN = '[role="dialog"], section, article, aside, .week-report-card'
/** Pop-ups bounded by the whole window rather than the panel. */
const WINDOW_BOUNDED = '.category-context, .timeline-entry-context, .note-image-lightbox-toolbar'
const DROPDOWN_POPUPS: readonly [popup: string, trigger: string][] = [
  ['.feedback-choice-options', '.feedback-choice-trigger'],
  ['.time-scroll-menu', '.time-scroll-value'],
]
const DROPDOWN_DEFAULT_HEIGHT = 210
const POPUP_INSET = 6
const MOVE_THRESHOLD = 0.5

/** The pop-up's new top-left corner, moved the least to lie within the bounds (the start when too large). */
export function moveInto(box: Rect, bounds: Rect): { left: number; top: number } {
  const width = box.right - box.left
  const height = box.bottom - box.top
  return {
    left: Math.max(bounds.left, Math.min(box.left, bounds.right - Math.min(bounds.right - bounds.left, width))),
    top: Math.max(bounds.top, Math.min(box.top, bounds.bottom - Math.min(bounds.bottom - bounds.top, height))),
  }
}

function isShown(element: HTMLElement): boolean {
  if (element.hidden || element.getClientRects().length === 0) return false
  if (getComputedStyle(element).display === 'none') return false
  const panel = element.closest<HTMLElement>('.panel')
  if (!panel) return true
  return !panel.inert && panel.getAttribute('aria-hidden') !== 'true' && getComputedStyle(panel).opacity !== '0'
}

function panelRect(viewport: Rect): Rect {
  const panel = document.querySelector<HTMLElement>('.window-root .panel')
  if (!panel || panel.hidden) return viewport
  const box = rectOf(panel)
  if (box.right - box.left <= 0 || box.bottom - box.top <= 0) return viewport
  return intersect(viewport, box)
}

const sheetLimits = new WeakMap<HTMLElement, { maxWidth: string | null; maxHeight: string | null }>()

function sheetLimit(value: string): string | null {
  return value && value !== 'none' ? value : null
}

function limitOf(size: number, sheet: string | null): string {
  return sheet ? `min(${size}px, ${sheet})` : `${size}px`
}

/** Shrinks an element to a rectangle, letting it scroll inside; a style-sheet limit still applies. */
export function fitTo(element: HTMLElement, rect: Rect): void {
  let limits = sheetLimits.get(element)
  if (!limits) {
    const style = getComputedStyle(element)
    limits = { maxWidth: sheetLimit(style.maxWidth), maxHeight: sheetLimit(style.maxHeight) }
    sheetLimits.set(element, limits)
  }
  if (element.dataset.adaptiveOverlay === undefined) element.dataset.adaptiveOverlay = ''
  const overflow = element.matches('.rich-note-tools') ? 'visible' : 'auto'
  setStyles(element, {
    'box-sizing': 'border-box',
    'min-width': '0px',
    'min-height': '0px',
    'max-width': limitOf(Math.max(0, rect.right - rect.left), limits.maxWidth),
    'max-height': limitOf(Math.max(0, rect.bottom - rect.top), limits.maxHeight),
    'overflow-x': overflow,
    'overflow-y': overflow,
    'overscroll-behavior': 'contain',
  })
}

function innerRect(element: HTMLElement): Rect {
  const box = rectOf(element)
  const style = getComputedStyle(element)
  const px = (value: string) => parseFloat(value) || 0
  return {
    left: box.left + px(style.paddingLeft),
    top: box.top + px(style.paddingTop),
    right: box.right - px(style.paddingRight),
    bottom: box.bottom - px(style.paddingBottom),
  }
}

function guardBackdrop(backdrop: HTMLElement, panel: Rect): void {
  if (getComputedStyle(backdrop).position === 'fixed') {
    setStyles(backdrop, {
      left: `${panel.left}px`,
      top: `${panel.top}px`,
      width: `${panel.right - panel.left}px`,
      height: `${panel.bottom - panel.top}px`,
      right: 'auto',
      bottom: 'auto',
      'min-width': '0px',
      'min-height': '0px',
    })
  }
  const inner = innerRect(backdrop)
  for (const child of Array.from(backdrop.children)) {
    if (!(child instanceof HTMLElement) || !child.matches(DIALOG_CHILDREN)) continue
    if (child.dataset.adaptiveDialog === undefined) child.dataset.adaptiveDialog = ''
    fitTo(child, inner)
  }
}

const CLIPPING = new Set(['hidden', 'auto', 'scroll', 'clip'])

/** The pop-up's room: the panel (or window), cut by clipping ancestors axis by axis, less 6 px. */
function popupBounds(popup: HTMLElement, viewport: Rect, panel: Rect): Rect {
  let bounds = popup.matches(WINDOW_BOUNDED) ? viewport : panel
  for (let ancestor = popup.parentElement; ancestor && ancestor !== document.body; ancestor = ancestor.parentElement) {
    const style = getComputedStyle(ancestor)
    const clipX = CLIPPING.has(style.overflowX)
    const clipY = CLIPPING.has(style.overflowY)
    if (!clipX && !clipY) continue
    const box = rectOf(ancestor)
    bounds = {
      left: clipX ? Math.max(bounds.left, box.left) : bounds.left,
      right: clipX ? Math.min(bounds.right, box.right) : bounds.right,
      top: clipY ? Math.max(bounds.top, box.top) : bounds.top,
      bottom: clipY ? Math.min(bounds.bottom, box.bottom) : bounds.bottom,
    }
  }
  return insetRect(bounds, POPUP_INSET)
}

function shift(popup: HTMLElement, side: 'left' | 'top', by: number): void {
  const current = parseFloat(getComputedStyle(popup)[side]) || (side === 'left' ? popup.offsetLeft : popup.offsetTop)
  setStyle(popup, side, `${current + by}px`)
  setStyle(popup, side === 'left' ? 'right' : 'bottom', 'auto')
}

function placeAsDropdown(popup: HTMLElement, trigger: HTMLElement, bounds: Rect): void {
  const box = rectOf(popup)
  const scale = popup.offsetWidth > 0 ? (box.right - box.left) / popup.offsetWidth || 1 : 1
  const sheetHeight = parseFloat(getComputedStyle(popup).maxHeight)
  const wanted = Number.isFinite(sheetHeight) && sheetHeight > 0 ? sheetHeight * scale : DROPDOWN_DEFAULT_HEIGHT * scale
  const spot = placeDropdown(rectOf(trigger), bounds, wanted)
  const height = Math.min(box.bottom - box.top, spot.maxHeight)
  const top = spot.upward ? spot.edge - height : spot.edge
  setStyles(popup, {
    width: `${spot.width / scale}px`,
    'max-height': `${spot.maxHeight / scale}px`,
    'overflow-y': 'auto',
    margin: '0px',
  })
  const dx = (spot.left - box.left) / scale
  const dy = (top - box.top) / scale
  if (Math.abs(dx) > MOVE_THRESHOLD) shift(popup, 'left', dx)
  if (Math.abs(dy) > MOVE_THRESHOLD) shift(popup, 'top', dy)
}

function guardPopup(popup: HTMLElement, viewport: Rect, panel: Rect): void {
  const position = getComputedStyle(popup).position
  if (position !== 'fixed' && position !== 'absolute') return
  if (popup.hasAttribute('data-overlay-layout-owned') || popup.hasAttribute('data-attached-dropdown')) return
  if (popup.parentElement?.matches('.detail-popover-layer')) return
  const bounds = popupBounds(popup, viewport, panel)
  for (const [selector, triggerSelector] of DROPDOWN_POPUPS) {
    if (!popup.matches(selector)) continue
    const trigger = popup.parentElement?.querySelector<HTMLElement>(triggerSelector)
    if (trigger) return placeAsDropdown(popup, trigger, bounds)
  }
  fitTo(popup, bounds)
  const box = rectOf(popup)
  const to = moveInto(box, bounds)
  if (Math.abs(to.left - box.left) > MOVE_THRESHOLD) shift(popup, 'left', to.left - box.left)
  if (Math.abs(to.top - box.top) > MOVE_THRESHOLD) shift(popup, 'top', to.top - box.top)
}

const BACKDROP_QUERY = GUARDED_BACKDROPS.join(', ')
const POPUP_QUERY = GUARDED_POPUPS.join(', ')

/** One pass over every shown backdrop and pop-up; answers the elements whose size the guard follows. */
export function runLayoutPass(): HTMLElement[] {
  const viewport = visualViewportRect()
  const panel = panelRect(viewport)
  const backdrops = Array.from(document.querySelectorAll<HTMLElement>(BACKDROP_QUERY))
  for (const backdrop of backdrops) {
    if (!backdrop.matches(SELF_PLACED_BACKDROPS) && isShown(backdrop)) guardBackdrop(backdrop, panel)
  }
  const popups = Array.from(document.querySelectorAll<HTMLElement>(POPUP_QUERY))
  for (const popup of popups) if (isShown(popup)) guardPopup(popup, viewport, panel)
  const panelElement = document.querySelector<HTMLElement>('.window-root .panel')
  return [...backdrops, ...popups, ...(panelElement ? [panelElement] : [])]
}

export function installOverlayLayoutGuard(): () => void {
  let sizes: ResizeObserver | null = null
  let resolution: MediaQueryList | null = null
  const frame = frameTask(pass)
  const request = () => frame.request()

  function watchResolution(): void {
    resolution?.removeEventListener('change', onResolution)
    resolution = typeof matchMedia === 'function' ? matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`) : null
    resolution?.addEventListener('change', onResolution)
  }

  function onResolution(): void {
    watchResolution()
    request()
  }

  function pass(): void {
    const followed = runLayoutPass()
    if (!sizes) return
    sizes.disconnect()
    for (const element of followed) sizes.observe(element)
  }

  const mutations = new MutationObserver(request)
  mutations.observe(document.body, {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['class', 'style', 'hidden', 'open'],
  })
  if (typeof ResizeObserver !== 'undefined') sizes = new ResizeObserver(request)
  window.addEventListener('resize', request)
  document.addEventListener('scroll', request, true)
  window.visualViewport?.addEventListener('resize', request)
  window.visualViewport?.addEventListener('scroll', request)
  document.fonts?.addEventListener?.('loadingdone', request)
  watchResolution()
  request()

  return () => {
    frame.cancel()
    mutations.disconnect()
    sizes?.disconnect()
    resolution?.removeEventListener('change', onResolution)
    window.removeEventListener('resize', request)
    document.removeEventListener('scroll', request, true)
    window.visualViewport?.removeEventListener('resize', request)
    window.visualViewport?.removeEventListener('scroll', request)
    document.fonts?.removeEventListener?.('loadingdone', request)
  }
}

/** Installs the guard while the calling component is mounted. */
export function useOverlayLayoutGuard(): void {
  let uninstall: (() => void) | null = null
  onMounted(() => {
    uninstall = installOverlayLayoutGuard()
  })
  onBeforeUnmount(() => uninstall?.())
}
