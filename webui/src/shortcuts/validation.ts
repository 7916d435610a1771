// Validation of a whole set of bindings: format, allowed shapes, reserved combinations and conflicts
// between shortcuts that can be active at the same time.

import { isMacPlatform } from '../model/appearance'
import {
  defaultBindings,
  isFunctionKey,
  normalizeCombination,
  RESERVED_COMBINATIONS,
  shortcutTable,
  type ShortcutBindings,
  type ShortcutScope,
} from './table'

export const FORMAT_MESSAGE = '快捷键格式不正确'
export const SHAPE_MESSAGE = '请使用 Ctrl、Command 或 Alt 组合键，或 F1–F12 功能键'
export const RESERVED_MESSAGE = '该组合为系统或基础文字操作保留，请换一个快捷键'

/** Whether two shortcuts of these scopes can both be active for one key press. */
export function scopesCanConflict(a: ShortcutScope, b: ShortcutScope): boolean {
  if (a === 'global' || b === 'global' || a === b) return true
  const pair = (x: ShortcutScope, y: ShortcutScope) => (a === x && b === y) || (a === y && b === x)
  if (pair('undo', 'rich') || a === 'quick' || b === 'quick') return false
  if (a === 'app' || b === 'app') return true
  return pair('undo', 'todo')
}

/** The first problem of the set in table order, or "". */
export function bindingsError(bindings: ShortcutBindings): string {
  const normalized = shortcutTable.map((shortcut) => normalizeCombination(bindings[shortcut.id]))
  for (const [index, shortcut] of shortcutTable.entries()) {
    const combination = normalized[index]
    if (!combination) return `${shortcut.label}：${FORMAT_MESSAGE}`
    const bare = !combination.includes('+')
    const bareAllowed = isFunctionKey(combination) || (combination === 'Delete' && shortcut.scope === 'todo')
    if ((bare && !bareAllowed) || combination.startsWith('Shift+')) return SHAPE_MESSAGE
    if (RESERVED_COMBINATIONS.has(combination)) return RESERVED_MESSAGE
    for (let later = index + 1; later < shortcutTable.length; later += 1) {
      const other = shortcutTable[later]!
      if (normalized[later] === combination && scopesCanConflict(shortcut.scope, other.scope)) {
        return `与“${other.label}”的快捷键冲突`
      }
    }
  }
  return ''
}

/** The defaults overlaid with every valid binding of `value`; a set that fails validation gives the defaults. */
export function normalizeBindings(value: unknown, mac = isMacPlatform()): ShortcutBindings {
  const defaults = defaultBindings(mac)
  if (!value || typeof value !== 'object' || Array.isArray(value)) return defaults
  const result = { ...defaults }
  for (const shortcut of shortcutTable) {
    const combination = normalizeCombination((value as Record<string, unknown>)[shortcut.id])
    if (combination) result[shortcut.id] = combination
  }
  return bindingsError(result) ? defaults : result
}
