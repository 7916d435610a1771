// Rebound shortcuts reach the rest of the page as their default keys; loading and saving bindings.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import {
  defaultBindings,
  eventCombination,
  installInAppShortcuts,
  loadShortcuts,
  resetShortcutState,
  saveShortcuts,
  shortcutDisplayText,
  shortcutState,
} from '../../src/shortcuts'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

let received: string[] = []
let stop: (() => void) | null = null
const record = (event: KeyboardEvent) => received.push(eventCombination(event, true) ?? event.key)

function onMac(): void {
  vi.spyOn(navigator, 'platform', 'get').mockReturnValue('MacIntel')
}

async function install(stored?: Record<string, string>): Promise<void> {
  if (stored) localStorage.setItem('velmora-shortcuts', JSON.stringify(stored))
  stop = installInAppShortcuts()
  await flushPromises()
}

/** Presses keys at `target`; answers whether the page's own handlers saw the press itself. */
function press(target: Element, init: KeyboardEventInit): boolean {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })
  target.dispatchEvent(event)
  return !event.defaultPrevented
}

beforeEach(() => {
  resetShortcutState()
  localStorage.clear()
  received = []
  document.body.innerHTML = `
    <div class="todo-board"><button id="plain">x</button></div>
    <input id="field">
    <div class="rich-note-surface" contenteditable="true"><p id="rich">text</p></div>
    <div data-shortcut-recorder><button id="recorder">rec</button></div>`
  document.addEventListener('keydown', record)
})

afterEach(() => {
  document.removeEventListener('keydown', record)
  stop?.()
  stop = null
  removeFakeBridge()
  vi.restoreAllMocks()
})

const el = (id: string) => document.getElementById(id)!

describe('installInAppShortcuts', () => {
  it('turns a rebound key into the default and swallows the moved-away default', async () => {
    await install({ search: 'Alt+K' })
    expect(press(el('plain'), { key: 'k', code: 'KeyK', altKey: true })).toBe(false)
    expect(received).toEqual(['Ctrl+K'])
    received = []
    expect(press(el('plain'), { key: 'k', code: 'KeyK', ctrlKey: true })).toBe(false)
    expect(received).toEqual([])
    // Keys nobody rebound pass unchanged.
    expect(press(el('plain'), { key: 's', code: 'KeyS', ctrlKey: true })).toBe(true)
    expect(received).toEqual(['Ctrl+S'])
  })

  it('after moving hidePanel away, its old keys do nothing', async () => {
    await install({ hidePanel: 'Ctrl+Alt+H' })
    press(el('plain'), { key: 'H', code: 'KeyH', ctrlKey: true, shiftKey: true })
    expect(received).toEqual([])
  })

  it('on macOS re-sends rich text shortcuts in platform form and the rest as written', async () => {
    onMac()
    await install({ bold: 'Ctrl+B' })
    press(el('rich'), { key: 'b', code: 'KeyB', ctrlKey: true })
    expect(received).toEqual(['Meta+B'])
    received = []
    press(el('plain'), { key: 's', code: 'KeyS', metaKey: true })
    expect(received).toEqual(['Ctrl+S'])
    received = []
    // Backspace reads as Delete on a Mac; the board hears the real Delete key.
    press(el('plain'), { key: 'Backspace', code: 'Backspace' })
    expect(received).toEqual(['Delete'])
  })

  it('leaves composing, already handled and recorder key presses alone', async () => {
    await install({ search: 'Alt+K' })
    press(el('plain'), { key: 'k', code: 'KeyK', altKey: true, isComposing: true } as KeyboardEventInit)
    expect(received).toEqual(['k']) // reaches the page as it was, still composing
    received = []
    press(el('recorder'), { key: 'k', code: 'KeyK', altKey: true })
    expect(received).toEqual(['Alt+K'])
    received = []
    const handled = new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', altKey: true, bubbles: true, cancelable: true })
    handled.preventDefault()
    el('plain').dispatchEvent(handled)
    expect(received).toEqual(['Alt+K'])
  })

  it('keeps scopes apart: undo outside text fields, rich undo in the note', async () => {
    await install({ undo: 'Alt+U', richUndo: 'Alt+R' })
    press(el('field'), { key: 'u', code: 'KeyU', altKey: true })
    expect(received).toEqual(['Alt+U']) // a text field is outside the undo scope
    received = []
    press(el('plain'), { key: 'u', code: 'KeyU', altKey: true })
    press(el('rich'), { key: 'r', code: 'KeyR', altKey: true })
    expect(received).toEqual(['Ctrl+Z', 'Ctrl+Z'])
  })

  it('in a to-do editor window only save remains of the app shortcuts', async () => {
    document.body.insertAdjacentHTML('beforeend', '<div class="todo-editor-window"></div>')
    await install({ save: 'Alt+S', search: 'Alt+K' })
    press(el('plain'), { key: 's', code: 'KeyS', altKey: true })
    press(el('plain'), { key: 'k', code: 'KeyK', altKey: true })
    expect(received).toEqual(['Ctrl+S', 'Alt+K'])
  })

  it('follows bindings changed in other windows', async () => {
    await install()
    localStorage.setItem('velmora-shortcuts', JSON.stringify({ search: 'Alt+J' }))
    window.dispatchEvent(new StorageEvent('storage', { key: 'velmora-shortcuts' }))
    expect(shortcutState.bindings.search).toBe('Alt+J')
    stop!()
    const fake = installFakeBridge()
    fake.answer('get_shortcut_settings', { bindings: {}, errors: {} })
    resetShortcutState()
    stop = installInAppShortcuts()
    fake.emit('velmora-shortcuts-changed', { bindings: { search: 'Alt+L' }, errors: { showPanel: '已被占用' } })
    expect(shortcutState.bindings.search).toBe('Alt+L')
    expect(shortcutState.errors).toEqual({ showPanel: '已被占用' })
  })
})

describe('loading and saving', () => {
  it('outside the shell validates, stores and reloads', async () => {
    await expect(saveShortcuts({ ...defaultBindings(false), search: 'Ctrl+Z' })).rejects.toBe(
      '与“撤销最近一次可恢复操作（非输入区）”的快捷键冲突',
    )
    await saveShortcuts({ ...defaultBindings(false), search: 'alt+k' })
    expect(JSON.parse(localStorage.getItem('velmora-shortcuts')!).search).toBe('Alt+K')
    resetShortcutState()
    await loadShortcuts()
    expect(shortcutState.bindings.search).toBe('Alt+K')
    localStorage.setItem('velmora-shortcuts', '{broken')
    resetShortcutState()
    await loadShortcuts()
    expect(shortcutState.bindings).toEqual(defaultBindings(false))
  })

  it('inside the shell a failed save shows the settings the native side holds and passes the failure on', async () => {
    const fake = installFakeBridge()
    fake.fail('set_shortcut_settings', '快捷键注册失败')
    fake.answer('get_shortcut_settings', { bindings: { showPanel: 'Ctrl+Alt+P' }, errors: { quickAdd: '已被占用' } })
    await expect(saveShortcuts({ ...defaultBindings(false), showPanel: 'Ctrl+Alt+Q' })).rejects.toBe('快捷键注册失败')
    expect(fake.calls.map((call) => call.cmd)).toEqual(['set_shortcut_settings', 'get_shortcut_settings'])
    expect(fake.calls[0]!.args.bindings).toMatchObject({ showPanel: 'Ctrl+Alt+Q' })
    expect(shortcutState.bindings.showPanel).toBe('Ctrl+Alt+P')
    expect(shortcutState.errors).toEqual({ quickAdd: '已被占用' })
  })

  it('loads once, and retries after a failed load', async () => {
    const fake = installFakeBridge()
    fake.fail('get_shortcut_settings', 'busy')
    await expect(loadShortcuts()).rejects.toBe('busy')
    fake.answer('get_shortcut_settings', { bindings: { search: 'Alt+K' }, errors: {} })
    await loadShortcuts()
    await loadShortcuts()
    expect(fake.calls.filter((call) => call.cmd === 'get_shortcut_settings')).toHaveLength(2)
    expect(shortcutState.bindings.search).toBe('Alt+K')
  })

  it('shows the Command key by name', () => {
    onMac()
    resetShortcutState()
    expect(shortcutDisplayText('bold')).toBe('Command+B')
    expect(shortcutDisplayText('moveUp')).toBe('Alt+ArrowUp')
  })
})
