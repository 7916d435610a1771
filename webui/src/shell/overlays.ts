// The overlays the panel can show, found by the element that marks each one open. The docking engine
// asks here whether the panel may collapse on its own and whether the whole window must take clicks.

import { isTextEntryElement } from '../shortcuts/text-entry'

export type OverlayKind = 'modal' | 'transient' | 'passive' | 'drawer'

export interface OverlayEntry {
  id: string
  selector: string
  kind: OverlayKind
  blocksCollapse: boolean
}

const overlay = (id: string, selector: string, kind: OverlayKind, blocksCollapse: boolean): OverlayEntry => ({
  id,
  selector,
  kind,
  blocksCollapse,
})

export const overlayRegistry: readonly OverlayEntry[] = [
  overlay('list-image-preview', '.strip-preview', 'modal', true),
  overlay('themed-native-select', '.themed-native-menu', 'transient', true),
  overlay('export-active', '.export-active-guard', 'passive', true),
  overlay('settings', '.dialog-backdrop', 'modal', true),
  overlay('quadrant-settings', '.quadrant-dialog-backdrop', 'modal', true),
  overlay('privacy-lock', '.privacy-dialog-backdrop', 'modal', true),
  overlay('onboarding', '.onboarding-backdrop', 'modal', true),
  overlay('usage-guide', '.usage-guide-page', 'drawer', false),
  overlay('week-report', '.week-report-overlay', 'modal', true),
  overlay('note-create', '.note-create-backdrop', 'modal', true),
  overlay('note-rename', '.note-rename-backdrop', 'modal', true),
  overlay('archive-detail', '.archive-detail-backdrop', 'modal', true),
  overlay('todo-notes', '.notes-editor-backdrop', 'modal', true),
  overlay('custom-repeat', '.custom-repeat-backdrop', 'modal', true),
  overlay('completion-time', '.completion-time-backdrop', 'modal', true),
  overlay('todo-progress', '.todo-progress-layer', 'transient', true),
  overlay('recording-result', '.recording-backdrop', 'modal', true),
  overlay('export-result', '.export-result-backdrop', 'modal', true),
  overlay('recording-active', '.recording-live, .recording-composer', 'passive', true),
  overlay('archive', '.archive-drawer', 'drawer', false),
  overlay('trash', '.trash-drawer', 'drawer', false),
  overlay('search', '.search-drawer', 'drawer', false),
  overlay('reminders', '.reminder-center', 'drawer', false),
  overlay('tags', '.tag-manager-drawer', 'drawer', false),
  overlay('note-navigator', '.note-navigator', 'drawer', false),
  overlay('todo-list-menu', '.todo-list-menu', 'transient', true),
  overlay('todo-list-editor', '.todo-list-dialog-backdrop', 'modal', true),
  overlay('embedded-panel-page', '.embedded-panel-page', 'drawer', true),
  overlay('themed-date', '.themed-date-popover', 'transient', true),
  overlay('select-menu', '.attached-select-menu', 'transient', true),
  overlay('record-reference', '.note-reference-popup', 'transient', true),
  overlay('popup', '.popup', 'transient', false),
]

/** Modal overlays that leave the window's click region as it is: they sit inside the panel's own area. */
const IN_PANEL_MODALS = new Set(['recording-result', 'export-result', 'privacy-lock', 'onboarding', 'usage-guide', 'quadrant-settings'])

const MENU_SELECTORS = [
  '.item-menu', '.category-context', '.app-menu', '.account-menu', '.theme-switcher-popover', '.opacity-popover',
  '.timeline-entry-context', '.timeline-stamp-popover', '.themed-date-popover', '.themed-native-menu', '.text-color-popup',
]

export const collapseBlockingSelector = overlayRegistry
  .filter((entry) => entry.blocksCollapse)
  .map((entry) => entry.selector)
  .join(', ')

export const fullWindowSelector = [
  ...overlayRegistry.filter((entry) => entry.kind === 'modal' && !IN_PANEL_MODALS.has(entry.id)).map((entry) => entry.selector),
  ...MENU_SELECTORS,
].join(', ')

type Root = Pick<ParentNode, 'querySelector'>

export function hasCollapseBlockingOverlay(root: Root = document): boolean {
  return root.querySelector(collapseBlockingSelector) !== null
}

/** The ids of the collapse-blocking overlays present, for the docking engine's diagnostics. */
export function collapseBlockingOverlayIds(root: Root = document): string[] {
  return overlayRegistry.filter((entry) => entry.blocksCollapse && root.querySelector(entry.selector) !== null).map((entry) => entry.id)
}

export function hasRegionClearingOverlay(root: Root = document): boolean {
  return root.querySelector(fullWindowSelector) !== null
}

/** Whether the user is typing into this window (an element of it has focus and takes text). */
export function isTypingInFocusedWindow(
  element: Element | null = document.activeElement,
  focused: boolean = document.hasFocus(),
): boolean {
  return focused && isTextEntryElement(element)
}

export function isExpandedTodoTarget(value: unknown): boolean {
  if (!value || typeof value !== 'object') return false
  const target = value as { todoId?: unknown; compact?: unknown }
  return !!target.todoId && !target.compact
}
