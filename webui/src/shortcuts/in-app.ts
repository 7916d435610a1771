// The in-app key handler. Handlers elsewhere in the web UI listen only for the default keys; when the
// user rebinds a shortcut, this handler (first in the capture phase) turns the user's combination
// into a synthetic key-down of the default and swallows the default itself, which no longer applies.

import { isInsideShell, listen, type ShortcutSettings } from '../bridge'
import { isMacPlatform } from '../model/appearance'
import { applyShortcutSettings, loadShortcuts, readStoredBindings, shortcutState, SHORTCUTS_STORAGE_KEY } from './bindings'
import { eventCombination, syntheticKeyEvent } from './key-events'
import { platformKeys, shortcutTable, type ShortcutEntry, type ShortcutScope } from './table'
import { isTextEntryElement } from './text-entry'

export const SHORTCUTS_CHANGED_EVENT = 'velmora-shortcuts-changed'

function windowFlag(name: string, marker: string): boolean {
  return new URLSearchParams(window.location.search).get(name) === '1' || document.querySelector(marker) !== null
}

const isQuickAddWindow = () => windowFlag('quick-add', '.quick-add-root')
const isTodoEditorWindow = () => windowFlag('todo-editor', '.todo-editor-window')
const isCalendarWindow = () => windowFlag('calendar', '.calendar-window')

function elementOf(target: EventTarget | null): Element | null {
  return target instanceof Element ? target : null
}

function inTextField(element: Element | null): boolean {
  for (let node = element; node; node = node.parentElement) if (isTextEntryElement(node)) return true
  return false
}

function inRichNote(element: Element | null): boolean {
  const editable = element?.closest('[contenteditable]:not([contenteditable="false"])')
  return !!editable && (editable.matches('.rich-note-surface') || editable.closest('.rich-note-surface') !== null)
}

const dialogOpen = () => document.querySelector('.settings-dialog, .search-export-dialog, .dialog-backdrop') !== null

/** Whether shortcuts of `scope` apply to a key press aimed at `target`. */
export function shortcutScopeActive(scope: ShortcutScope, target: EventTarget | null): boolean {
  const element = elementOf(target)
  const specialWindow = () => isQuickAddWindow() || isTodoEditorWindow() || isCalendarWindow()
  switch (scope) {
    case 'global':
      return false
    case 'quick':
      return isQuickAddWindow() && element?.closest('.quick-title-field') != null
    case 'timeline':
      return element?.closest('.timeline-entry-edit') != null
    case 'rich':
      return inRichNote(element)
    case 'app':
      return !isQuickAddWindow() && !isCalendarWindow()
    case 'undo':
      return !specialWindow() && !inTextField(element) && !dialogOpen()
    case 'order':
      return !inTextField(element) && element?.closest('.calendar-task, .side-rail') != null
    case 'todo':
      return (
        !specialWindow() && !inTextField(element) && !dialogOpen() && document.querySelector('.todo-board, .quadrant-board') !== null
      )
  }
}

/** The default a handler listens for: rich text commands in their platform form, the rest as written. */
function listenedDefault(shortcut: ShortcutEntry, mac: boolean): string {
  return shortcut.scope === 'rich' ? platformKeys(shortcut.defaultKeys, mac) : shortcut.defaultKeys
}

const synthesized = new WeakSet<Event>()

function swallow(event: Event): void {
  event.preventDefault()
  event.stopImmediatePropagation()
}

function remapKeyDown(event: KeyboardEvent, mac = isMacPlatform()): void {
  if (synthesized.has(event) || event.isComposing || event.defaultPrevented) return
  const element = elementOf(event.target)
  if (element?.closest('[data-shortcut-recorder]')) return
  const combination = eventCombination(event, mac)
  if (!combination) return

  const editorWindow = isTodoEditorWindow()
  const candidates = shortcutTable.filter(
    (shortcut) =>
      shortcutScopeActive(shortcut.scope, event.target) && !(editorWindow && shortcut.scope === 'app' && shortcut.id !== 'save'),
  )
  const match = candidates.find((shortcut) => shortcutState.bindings[shortcut.id] === combination)
  if (match) {
    const target = listenedDefault(match, mac)
    const backspaceDelete = match.id === 'deleteTodo' && event.key === 'Backspace'
    if (target === combination && !backspaceDelete) return
    swallow(event)
    const replay = syntheticKeyEvent(target, event)
    synthesized.add(replay)
    ;(event.target ?? window).dispatchEvent(replay)
    return
  }
  const movedAway = candidates.some((shortcut) => {
    const defaults = [shortcut.defaultKeys, platformKeys(shortcut.defaultKeys, mac)]
    return defaults.includes(combination) && shortcutState.bindings[shortcut.id] !== combination
  })
  if (movedAway) swallow(event)
}

/** Installs the key handler and keeps the bindings current; returns the removal. */
export function installInAppShortcuts(): () => void {
  const onKeyDown = (event: KeyboardEvent) => remapKeyDown(event)
  const onStorage = (event: StorageEvent) => {
    if (event.key === SHORTCUTS_STORAGE_KEY) shortcutState.bindings = readStoredBindings()
  }
  window.addEventListener('keydown', onKeyDown, true)
  window.addEventListener('storage', onStorage)
  const stopNative = isInsideShell()
    ? listen<ShortcutSettings>(SHORTCUTS_CHANGED_EVENT, (payload) => applyShortcutSettings(payload))
    : () => {}
  loadShortcuts().catch((error: unknown) => console.warn('shortcut settings load failed', error))
  return () => {
    window.removeEventListener('keydown', onKeyDown, true)
    window.removeEventListener('storage', onStorage)
    stopNative()
  }
}
