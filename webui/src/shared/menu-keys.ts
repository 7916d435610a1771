// Keyboard navigation inside a menu: arrows and Tab move between items, Home and End jump to the
// ends, Arrow Right opens a sub-menu, Arrow Left goes back, Escape closes.

import { isTextEntryElement } from '../shortcuts/text-entry'

export interface MenuKeyOptions {
  onEscape: () => void
  onBack?: () => void
  /** False leaves Tab to the page. */
  cycleTab?: boolean
}

const ITEM_QUERY = 'button, [role="menuitem"], input, select'

function isText(element: Element | null): boolean {
  if (!isTextEntryElement(element)) return false
  if (element instanceof HTMLInputElement) return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color'].includes(element.type)
  return !(element instanceof HTMLSelectElement)
}

export function menuItems(menu: HTMLElement): HTMLElement[] {
  return Array.from(menu.querySelectorAll<HTMLElement>(ITEM_QUERY)).filter((item) => {
    if ((item as HTMLButtonElement).disabled) return false
    if (item.getAttribute('role') === 'menuitem' && item.getAttribute('aria-disabled') === 'true') return false
    if (item instanceof HTMLInputElement && item.type === 'hidden') return false
    if (item.tabIndex < 0) return false
    return !item.closest('[hidden], [aria-hidden="true"]')
  })
}

export function focusMenuEdge(menu: HTMLElement, edge: 'first' | 'last'): void {
  const items = menuItems(menu)
  items[edge === 'first' ? 0 : items.length - 1]?.focus({ preventScroll: true })
}

function focusStep(menu: HTMLElement, step: 1 | -1): void {
  const items = menuItems(menu)
  if (items.length === 0) return
  const at = items.indexOf(document.activeElement as HTMLElement)
  const next = at < 0 ? (step > 0 ? 0 : items.length - 1) : (at + step + items.length) % items.length
  items[next]!.focus({ preventScroll: true })
}

/** Handles one key in a menu; true when it was a menu key (its default is then prevented). */
export function menuKeyNavigation(event: KeyboardEvent, menu: HTMLElement, options: MenuKeyOptions): boolean {
  if (isText(event.target as Element | null)) return false
  const active = document.activeElement as HTMLElement | null
  switch (event.key) {
    case 'ArrowDown':
      focusStep(menu, 1)
      break
    case 'ArrowUp':
      focusStep(menu, -1)
      break
    case 'Tab':
      if (options.cycleTab === false) return false
      focusStep(menu, event.shiftKey ? -1 : 1)
      break
    case 'Home':
      focusMenuEdge(menu, 'first')
      break
    case 'End':
      focusMenuEdge(menu, 'last')
      break
    case 'ArrowRight':
      if (!active || !menu.contains(active) || !active.querySelector('.menu-arrow')) return false
      active.click()
      break
    case 'ArrowLeft':
      if (!options.onBack) return false
      options.onBack()
      break
    case 'Escape':
      options.onEscape()
      break
    default:
      return false
  }
  event.preventDefault()
  return true
}
