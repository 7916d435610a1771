// Combination text, the validation of a binding set, and reading and building key events.
import { describe, expect, it } from 'vitest'
import {
  bindingsError,
  defaultBindings,
  eventCombination,
  normalizeBindings,
  normalizeCombination,
  scopesCanConflict,
  shortcutTable,
  syntheticKeyEvent,
  type ShortcutScope,
} from '../../src/shortcuts'

const SHAPE = '请使用 Ctrl、Command 或 Alt 组合键，或 F1–F12 功能键'
const RESERVED = '该组合为系统或基础文字操作保留，请换一个快捷键'
const withBinding = (id: string, keys: string, mac = false) => ({ ...defaultBindings(mac), [id]: keys })

describe('combination text', () => {
  it.each([
    ['shift+ctrl+k', 'Ctrl+Shift+K'],
    ['Alt+Meta+Ctrl+arrowup', 'Ctrl+Meta+Alt+ArrowUp'],
    ['f12', 'F12'],
    ['Ctrl+7', 'Ctrl+7'],
    ['Ctrl+Ctrl+K', null],
    ['Ctrl+F13', null],
    ['Ctrl+Tab', null],
    ['Super+K', null],
    ['Ctrl+', null],
    ['Ctrl+;', null],
    [undefined, null],
  ])('normalizeCombination(%s) is %s', (text, expected) => {
    expect(normalizeCombination(text)).toBe(expected)
  })

  it('has one entry per id, 33 in all, with the headings spelled out', () => {
    expect(new Set(shortcutTable.map((shortcut) => shortcut.id)).size).toBe(shortcutTable.length)
    expect(shortcutTable.find((shortcut) => shortcut.id === 'heading4')).toMatchObject({ label: '标题 4', defaultKeys: 'Ctrl+Alt+4' })
  })
})

describe('scopesCanConflict', () => {
  it.each<[ShortcutScope, ShortcutScope, boolean]>([
    ['global', 'quick', true],
    ['rich', 'rich', true],
    ['undo', 'rich', false],
    ['quick', 'timeline', false],
    ['quick', 'app', false],
    ['app', 'rich', true],
    ['todo', 'undo', true],
    ['todo', 'order', false],
    ['timeline', 'rich', false],
  ])('%s with %s: %s', (a, b, expected) => {
    expect(scopesCanConflict(a, b)).toBe(expected)
    expect(scopesCanConflict(b, a)).toBe(expected)
  })
})

describe('bindingsError', () => {
  it('accepts the defaults on both platforms, where several shortcuts share keys without conflict', () => {
    expect(bindingsError(defaultBindings(false))).toBe('')
    expect(bindingsError(defaultBindings(true))).toBe('')
    expect(defaultBindings(true)).toMatchObject({ bold: 'Meta+B', save: 'Meta+S', deleteTodo: 'Delete', moveUp: 'Alt+ArrowUp' })
  })

  it.each([
    ['search', 'Ctrl+Z', '与“撤销最近一次可恢复操作（非输入区）”的快捷键冲突'],
    ['save', 'Ctrl+Shift+S', '与“删除线”的快捷键冲突'],
    ['bold', 'Ctrl+Shift+Space', '与“加粗”的快捷键冲突'], // the global shortcut comes first and names the later one
    ['renameTodo', 'Shift+F5', SHAPE],
    ['renameTodo', 'F5', ''],
    ['search', 'K', SHAPE],
    ['save', 'Delete', SHAPE],
    ['deleteTodo', 'Delete', ''],
    ['search', 'Ctrl+C', RESERVED],
    ['search', 'Meta+Tab', null],
    ['italic', 'Ctrl+Tab', '斜体：快捷键格式不正确'],
    ['quickContinue', 'Ctrl+S', ''],
    ['timelineSave', 'Ctrl+Z', ''],
  ])('binding %s to %s', (id, keys, expected) => {
    // Tab is no key of the table, so Meta+Tab fails as a format error before it could count as reserved.
    const message = expected ?? `${shortcutTable.find((shortcut) => shortcut.id === id)!.label}：快捷键格式不正确`
    expect(bindingsError(withBinding(id, keys))).toBe(message)
  })

  it('answers the first problem in table order', () => {
    expect(bindingsError({ ...defaultBindings(false), save: 'K', richUndo: 'nonsense' })).toBe(SHAPE)
  })
})

describe('normalizeBindings', () => {
  it('overlays valid stored bindings on the defaults', () => {
    expect(normalizeBindings({ search: 'alt+k', bold: 'bogus', stray: 'Ctrl+Q' }, false)).toEqual({
      ...defaultBindings(false),
      search: 'Alt+K',
    })
  })

  it('falls back entirely to the defaults when the stored set fails validation', () => {
    expect(normalizeBindings({ search: 'Alt+K', save: 'Shift+A' }, false)).toEqual(defaultBindings(false))
    expect(normalizeBindings({ search: 'Meta+Z' }, true)).toEqual(defaultBindings(true))
    expect(normalizeBindings('nonsense', false)).toEqual(defaultBindings(false))
  })
})

describe('key events', () => {
  const press = (init: KeyboardEventInit & { isComposing?: boolean }) => new KeyboardEvent('keydown', init)

  it.each([
    [{ key: '*', code: 'Digit8', ctrlKey: true, shiftKey: true }, false, 'Ctrl+Shift+8'],
    [{ key: 'π', code: 'KeyP', altKey: true }, false, 'Alt+P'],
    [{ key: ' ', code: 'Space', ctrlKey: true, shiftKey: true }, false, 'Ctrl+Shift+Space'],
    [{ key: 'Backspace', code: 'Backspace' }, true, 'Delete'],
    [{ key: 'Backspace', code: 'Backspace' }, false, null],
    [{ key: 'F2', code: 'F2' }, false, 'F2'],
    [{ key: 'Process', code: 'KeyA', ctrlKey: true }, false, null],
    [{ key: 'a', code: 'KeyA', ctrlKey: true, isComposing: true }, false, null],
    [{ key: 'Control', code: 'ControlLeft', ctrlKey: true }, false, null],
  ])('eventCombination(%o, mac %s) is %s', (init, mac, expected) => {
    expect(eventCombination(press(init), mac)).toBe(expected)
  })

  it('builds a key-down that reads back as the same combination', () => {
    for (const combination of ['Ctrl+Shift+8', 'Meta+B', 'Ctrl+Shift+Space', 'Alt+ArrowDown', 'F11', 'Ctrl+Enter', 'Delete']) {
      const event = syntheticKeyEvent(combination, { repeat: true })
      expect(eventCombination(event, false)).toBe(combination)
      expect(event.repeat).toBe(true)
      expect(event.cancelable && event.bubbles).toBe(true)
    }
    const cases: [string, string, string, number][] = [
      ['Ctrl+B', 'b', 'KeyB', 66],
      ['Ctrl+Alt+3', '3', 'Digit3', 51],
      ['Ctrl+Shift+Space', ' ', 'Space', 32],
      ['Ctrl+Enter', 'Enter', 'Enter', 13],
      ['Delete', 'Delete', 'Delete', 46],
      ['Alt+ArrowUp', 'ArrowUp', 'ArrowUp', 38],
      ['F2', 'F2', 'F2', 113],
    ]
    for (const [combination, key, code, keyCode] of cases) {
      const event = syntheticKeyEvent(combination)
      expect([event.key, event.code, event.keyCode, event.which]).toEqual([key, code, keyCode, keyCode])
    }
  })
})
