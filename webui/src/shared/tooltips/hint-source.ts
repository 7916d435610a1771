// Reading an element's declared hint from its markup.

import {
  TOOLTIP_DISABLED,
  TOOLTIP_HOVER_ONLY,
  TOOLTIP_POINTER_INTENT,
  TOOLTIP_TASK_TITLE,
  TOOLTIP_TEXT,
  TOOLTIP_USER_INTENT,
} from './markers'

const CANDIDATE = `[${TOOLTIP_TEXT}], [title], button`
const MENU_OPTION_ROLES = new Set(['option', 'menuitem', 'menuitemcheckbox', 'menuitemradio'])
/** A task title longer than this always shows its full text. */
export const TASK_TITLE_FIT_LENGTH = 30

export function hintCandidate(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? target.closest<HTMLElement>(CANDIDATE) : null
}

export function isMenuOption(element: Element): boolean {
  return MENU_OPTION_ROLES.has(element.getAttribute('role') ?? '')
}

export function hintText(element: HTMLElement): string {
  const declared = element.getAttribute(TOOLTIP_TEXT)?.trim()
  if (declared) return declared
  const title = element.getAttribute('title')?.trim()
  if (title) return title
  if (isMenuOption(element)) return ''
  return element.getAttribute('aria-label')?.trim() ?? ''
}

/** Moves a platform `title` into the layer's attribute, so that the system's own tooltip never shows. */
export function adoptTitle(element: HTMLElement): void {
  const title = element.getAttribute('title')
  if (title === null) return
  if (!element.hasAttribute(TOOLTIP_TEXT)) element.setAttribute(TOOLTIP_TEXT, title)
  element.removeAttribute('title')
}

export function isHintSuppressed(element: Element): boolean {
  return element.closest(`[${TOOLTIP_DISABLED}], [aria-haspopup][aria-expanded="true"]`) !== null
}

export function isTaskTitle(element: Element): boolean {
  return element.hasAttribute(TOOLTIP_TASK_TITLE)
}

/** An overflow-only task title that shows whole and short enough needs no hint. */
export function taskTitleFits(element: HTMLElement, text: string): boolean {
  if (element.getAttribute(TOOLTIP_TASK_TITLE) !== 'overflow') return false
  if (text.length > TASK_TITLE_FIT_LENGTH) return false
  return element.scrollWidth <= element.clientWidth + 1 && element.scrollHeight <= element.clientHeight + 1
}

export const isUserIntent = (element: Element) => element.hasAttribute(TOOLTIP_USER_INTENT)
export const isPointerIntent = (element: Element) => element.hasAttribute(TOOLTIP_POINTER_INTENT)
export const isHoverOnly = (element: Element) => element.hasAttribute(TOOLTIP_HOVER_ONLY)

export function isDisabledElement(element: Element): boolean {
  return (element as HTMLButtonElement).disabled === true
}
