// The current bindings of this window: loaded once from the native settings (or, outside the shell,
// from local storage), saved after validation, and shown to the user. Reactive, so a settings page
// that renders them follows changes made elsewhere.

import { reactive } from 'vue'
import { getShortcutSettings, isInsideShell, setShortcutSettings, type ShortcutSettings } from '../bridge'
import { defaultBindings, normalizeCombination, shortcutTable, type ShortcutBindings } from './table'
import { bindingsError, normalizeBindings } from './validation'

export { setShortcutRecording } from '../bridge'

export const SHORTCUTS_STORAGE_KEY = 'velmora-shortcuts'

export interface ShortcutState {
  bindings: ShortcutBindings
  /** Per shortcut id, why the native side could not register it (global shortcuts only). */
  errors: Record<string, string>
}

export const shortcutState: ShortcutState = reactive({ bindings: defaultBindings(), errors: {} })

function textErrors(value: unknown): Record<string, string> {
  if (!value || typeof value !== 'object') return {}
  return Object.fromEntries(Object.entries(value).filter((pair): pair is [string, string] => typeof pair[1] === 'string'))
}

/** Takes native settings (or a broadcast of them) as the current state. */
export function applyShortcutSettings(settings: Partial<ShortcutSettings> | null | undefined): void {
  shortcutState.bindings = normalizeBindings(settings?.bindings)
  shortcutState.errors = textErrors(settings?.errors)
}

/** Reads the bindings a page outside the shell keeps; unreadable storage gives the defaults. */
export function readStoredBindings(): ShortcutBindings {
  try {
    const text = window.localStorage.getItem(SHORTCUTS_STORAGE_KEY)
    return normalizeBindings(text === null ? null : JSON.parse(text))
  } catch {
    return defaultBindings()
  }
}

let loading: Promise<void> | null = null

/** Loads once per page; a failed load lets the next call try again. */
export function loadShortcuts(): Promise<void> {
  loading ??= (async () => {
    if (isInsideShell()) applyShortcutSettings(await getShortcutSettings())
    else shortcutState.bindings = readStoredBindings()
  })().catch((error: unknown) => {
    loading = null
    throw error
  })
  return loading
}

/** Validates and saves; rejects with the validation message or the native failure text. */
export async function saveShortcuts(bindings: ShortcutBindings): Promise<ShortcutState> {
  const problem = bindingsError(bindings)
  if (problem) throw problem
  const normalized: ShortcutBindings = Object.fromEntries(
    shortcutTable.map((shortcut) => [shortcut.id, normalizeCombination(bindings[shortcut.id])!]),
  )
  if (isInsideShell()) {
    try {
      applyShortcutSettings(await setShortcutSettings(normalized))
    } catch (failure) {
      // The native side may have applied part of the change; show what it holds now.
      try {
        applyShortcutSettings(await getShortcutSettings())
      } catch {
        // The save failure is the one worth reporting.
      }
      throw failure
    }
  } else {
    window.localStorage.setItem(SHORTCUTS_STORAGE_KEY, JSON.stringify(normalized))
    shortcutState.bindings = normalized
    shortcutState.errors = {}
  }
  return shortcutState
}

/** The current binding as the user reads it: the Command key is named as such. */
export function shortcutDisplayText(id: string): string {
  const binding = shortcutState.bindings[id] ?? defaultBindings()[id] ?? ''
  return binding.split('+').map((part) => (part === 'Meta' ? 'Command' : part)).join('+')
}

/** Forgets the loaded state, so the next `loadShortcuts` reads again. */
export function resetShortcutState(): void {
  loading = null
  shortcutState.bindings = defaultBindings()
  shortcutState.errors = {}
}
