// A themed drop-down for plain native selects: the native list cannot follow the theme, so a press on
// a single-choice select opens this list instead. The select stays the source of truth: choosing
// sets its index and fires its own input and change events, so forms need no changes.

import { announcePopupOpen, closeOnOtherPopup } from './popups'

const POPUP_ID = 'themed-native-select'
const OPEN_KEYS = new Set(['ArrowDown', 'ArrowUp', ' ', 'Enter'])

export function isThemedSelect(element: unknown): element is HTMLSelectElement {
  return (
    element instanceof HTMLSelectElement &&
    !element.multiple &&
    // Read from the attribute: a select without one is a drop-down, whatever the engine reports.
    Number(element.getAttribute('size') || 0) <= 1 &&
    !element.disabled &&
    !element.hasAttribute('data-attached-select')
  )
}

function selectLabel(select: HTMLSelectElement): string {
  const aria = select.getAttribute('aria-label')?.trim()
  if (aria) return aria
  const label = select.labels?.[0]?.textContent?.trim()
  return label || '选择选项'
}

interface OpenMenu {
  select: HTMLSelectElement
  menu: HTMLElement
  cleanup: (() => void)[]
}

let open: OpenMenu | null = null

export function closeThemedSelect(refocus = false): void {
  const current = open
  if (!current) return
  open = null
  current.cleanup.forEach((undo) => undo())
  current.menu.remove()
  if (refocus) current.select.focus({ preventScroll: true })
}

function optionButtons(menu: HTMLElement): HTMLButtonElement[] {
  return Array.from(menu.querySelectorAll<HTMLButtonElement>('button[role="option"]:not([disabled])'))
}

function fillMenu(menu: HTMLElement, select: HTMLSelectElement): void {
  menu.replaceChildren(
    ...Array.from(select.options).map((option, index) => {
      const button = document.createElement('button')
      button.type = 'button'
      button.setAttribute('role', 'option')
      button.setAttribute('aria-selected', String(index === select.selectedIndex))
      button.dataset.index = String(index)
      const group = option.parentElement instanceof HTMLOptGroupElement ? option.parentElement : null
      button.disabled = option.disabled || (group?.disabled ?? false)
      button.textContent = option.label || option.text
      button.style.minHeight = '2.5em'
      return button
    }),
  )
}

function placeMenu(menu: HTMLElement, select: HTMLSelectElement): void {
  const box = select.getBoundingClientRect()
  const viewWidth = window.innerWidth
  const viewHeight = window.innerHeight
  const style = menu.style
  style.position = 'fixed'
  style.font = getComputedStyle(select).font
  style.overflowY = 'auto'
  style.maxHeight = `${Math.min(240, viewHeight - 16)}px`
  const width = Math.min(Math.max(box.width, menu.scrollWidth, 90), viewWidth - 16)
  style.width = `${width}px`
  const height = Math.min(menu.scrollHeight, 240, viewHeight - 16)
  const below = viewHeight - box.bottom - 5 - 8
  const above = box.top - 5 - 8
  const top = height > below && above > below ? box.top - 5 - height : box.bottom + 5
  style.top = `${Math.max(8, Math.min(top, viewHeight - 8 - height))}px`
  style.left = `${Math.max(8, Math.min(box.left, viewWidth - 8 - width))}px`
}

function choose(select: HTMLSelectElement, index: number): void {
  select.selectedIndex = index
  select.dispatchEvent(new Event('input', { bubbles: true }))
  select.dispatchEvent(new Event('change', { bubbles: true }))
  closeThemedSelect(true)
}

function onMenuKey(event: KeyboardEvent, current: OpenMenu): void {
  const buttons = optionButtons(current.menu)
  const at = buttons.indexOf(document.activeElement as HTMLButtonElement)
  const move = (index: number) => {
    event.preventDefault()
    buttons[(index + buttons.length) % buttons.length]?.focus({ preventScroll: true })
  }
  switch (event.key) {
    case 'Escape':
      event.preventDefault()
      event.stopPropagation()
      return closeThemedSelect(true)
    case 'Tab': {
      event.preventDefault()
      closeThemedSelect(true)
      // The list lives outside the dialog; hand the Tab to the dialog's own cycle from the select.
      const replay = new KeyboardEvent('keydown', { key: 'Tab', shiftKey: event.shiftKey, bubbles: true, cancelable: true })
      current.select.dispatchEvent(replay)
      return
    }
    case 'ArrowDown':
      return move(at < 0 ? 0 : at + 1)
    case 'ArrowUp':
      return move(at < 0 ? buttons.length - 1 : at - 1)
    case 'Home':
      return move(0)
    case 'End':
      return move(buttons.length - 1)
  }
}

export function openThemedSelect(select: HTMLSelectElement): void {
  closeThemedSelect()
  const menu = document.createElement('div')
  menu.className = 'themed-native-menu popup'
  menu.setAttribute('role', 'listbox')
  menu.setAttribute('aria-label', selectLabel(select))
  fillMenu(menu, select)
  document.body.append(menu)
  placeMenu(menu, select)
  const current: OpenMenu = { select, menu, cleanup: [] }
  open = current

  const listen = <K extends keyof WindowEventMap>(target: Window | Document, type: K, handler: (event: WindowEventMap[K]) => void, capture = true) => {
    target.addEventListener(type, handler as EventListener, capture)
    current.cleanup.push(() => target.removeEventListener(type, handler as EventListener, capture))
  }
  menu.addEventListener('click', (event) => {
    const button = (event.target as Element | null)?.closest<HTMLButtonElement>('button[role="option"]')
    if (button && !button.disabled) choose(select, Number(button.dataset.index))
  })
  menu.addEventListener('keydown', (event) => onMenuKey(event, current))
  const outside = (target: EventTarget | null) => !(target instanceof Node) || (!menu.contains(target) && target !== select)
  listen(document, 'pointerdown', (event) => {
    if (outside(event.target)) closeThemedSelect()
  })
  listen(document, 'focusin', (event) => {
    if (outside(event.target)) closeThemedSelect()
  })
  listen(document, 'scroll', (event) => {
    if (!(event.target instanceof Node) || !menu.contains(event.target)) closeThemedSelect()
  })
  listen(window, 'resize', () => closeThemedSelect(), false)

  const observer = new MutationObserver(() => {
    fillMenu(menu, select)
    placeMenu(menu, select)
  })
  observer.observe(select, { childList: true, subtree: true, attributes: true, characterData: true })
  current.cleanup.push(() => observer.disconnect())

  announcePopupOpen(POPUP_ID)
  current.cleanup.push(closeOnOtherPopup(POPUP_ID, () => closeThemedSelect()))
  const chosen = menu.querySelector<HTMLButtonElement>('button[aria-selected="true"]:not([disabled])') ?? optionButtons(menu)[0]
  chosen?.focus({ preventScroll: true })
}

/** Installs the themed drop-down for every qualifying select of the page; returns the removal. */
export function themedNativeSelect(): () => void {
  const onPress = (event: MouseEvent) => {
    if (event.button !== 0 || !isThemedSelect(event.target)) return
    event.preventDefault()
    if (open?.select === event.target) closeThemedSelect(true)
    else openThemedSelect(event.target)
  }
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.isComposing || !OPEN_KEYS.has(event.key) || !isThemedSelect(event.target)) return
    event.preventDefault()
    openThemedSelect(event.target)
  }
  document.addEventListener('mousedown', onPress, true)
  document.addEventListener('keydown', onKey, true)
  return () => {
    document.removeEventListener('mousedown', onPress, true)
    document.removeEventListener('keydown', onKey, true)
    closeThemedSelect()
  }
}
