// Directive for dialogs: focus moves in on open, Tab stays inside, Escape closes, and focus returns
// where it came from on close. Usage: v-focus-trap="{ onEscape: close }".

import { nextTick, type Directive } from 'vue'

export interface FocusTrapOptions {
  onEscape: (event: KeyboardEvent) => void
  /** Selector of the element to focus first; false focuses the dialog itself. */
  initialFocus?: string | false
  /** False leaves Tab alone. */
  trapTab?: boolean
  /** False leaves focus where it is on close; a function names the element to focus. */
  restoreFocus?: false | (() => HTMLElement | null | undefined)
}

const FOCUSABLE = [
  'button:not([disabled])',
  'a[href]',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ')

export function focusableElements(dialog: HTMLElement): HTMLElement[] {
  return Array.from(dialog.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.closest('[hidden], [aria-hidden="true"]') && !(element as HTMLButtonElement).disabled,
  )
}

interface TrapState {
  options: FocusTrapOptions
  previous: Element | null
  onKeyDown: (event: KeyboardEvent) => void
}

const traps = new WeakMap<HTMLElement, TrapState>()

function focusDialog(dialog: HTMLElement): void {
  if (!dialog.hasAttribute('tabindex')) dialog.setAttribute('tabindex', '-1')
  dialog.focus({ preventScroll: true })
}

function focusInitial(dialog: HTMLElement, options: FocusTrapOptions): void {
  if (options.initialFocus === false) return focusDialog(dialog)
  const wanted = options.initialFocus ? dialog.querySelector<HTMLElement>(options.initialFocus) : null
  const first = wanted ?? focusableElements(dialog)[0]
  if (first) first.focus({ preventScroll: true })
  else focusDialog(dialog)
}

function cycleTab(dialog: HTMLElement, event: KeyboardEvent): void {
  event.preventDefault()
  const focusable = focusableElements(dialog)
  if (focusable.length === 0) return focusDialog(dialog)
  const at = focusable.indexOf(document.activeElement as HTMLElement)
  const step = event.shiftKey ? -1 : 1
  const next = at < 0 ? (event.shiftKey ? focusable.length - 1 : 0) : (at + step + focusable.length) % focusable.length
  focusable[next]!.focus({ preventScroll: true })
}

export const focusTrap: Directive<HTMLElement, FocusTrapOptions> = {
  mounted(dialog, binding) {
    const state: TrapState = {
      options: binding.value,
      previous: document.activeElement,
      onKeyDown: (event) => {
        if (event.defaultPrevented || event.isComposing) return
        if (event.key === 'Escape') {
          event.preventDefault()
          event.stopPropagation()
          state.options.onEscape(event)
        } else if (event.key === 'Tab' && state.options.trapTab !== false) {
          cycleTab(dialog, event)
        }
      },
    }
    traps.set(dialog, state)
    dialog.addEventListener('keydown', state.onKeyDown)
    void nextTick(() => focusInitial(dialog, state.options))
  },
  updated(dialog, binding) {
    const state = traps.get(dialog)
    if (!state) return
    const moved = binding.value.initialFocus !== state.options.initialFocus
    state.options = binding.value
    if (moved) void nextTick(() => focusInitial(dialog, state.options))
  },
  unmounted(dialog) {
    const state = traps.get(dialog)
    if (!state) return
    traps.delete(dialog)
    dialog.removeEventListener('keydown', state.onKeyDown)
    const restore = state.options.restoreFocus
    if (restore === false) return
    const target =
      (typeof restore === 'function' ? restore() : null) ??
      (state.previous instanceof HTMLElement && state.previous.isConnected ? state.previous : null) ??
      document.querySelector<HTMLElement>('[data-overlay-return]')
    target?.focus({ preventScroll: true })
  },
}
