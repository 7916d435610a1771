// The theme catalogue, its stylesheet, and applying and broadcasting a theme.
import { readFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  applyTheme,
  broadcastTheme,
  channelProperties,
  colorChannels,
  listenTheme,
  THEME_TOKEN_NAMES,
  themeById,
  themeCatalog,
  themeStylesheet,
  themeTokens,
} from '../../src/appearance'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

beforeEach(() => {
  document.documentElement.removeAttribute('data-theme')
  localStorage.clear()
})

afterEach(() => {
  removeFakeBridge()
  vi.restoreAllMocks()
})

describe('theme catalogue', () => {
  it('themes.css is the stylesheet generated from the token table', () => {
    // Tests run from the web UI's root folder.
    expect(readFileSync(resolve('src/appearance/themes.css'), 'utf8')).toBe(themeStylesheet())
  })

  it('gives every theme the eighteen tokens in order, each a colour', () => {
    expect(themeCatalog.map((theme) => theme.id)).toEqual([
      'warm-order', 'paper-companion', 'modern-warm', 'matcha-calm', 'honey-apricot', 'caramel-latte',
      'rose-mist', 'butter-chestnut', 'sea-salt-blue', 'minimal-fresh', 'dark-heal',
    ])
    for (const theme of themeCatalog) {
      const tokens = themeTokens(theme.id)
      expect(tokens.slice(0, 18).map(([name]) => name)).toEqual([...THEME_TOKEN_NAMES])
      for (const [, value] of tokens) expect(colorChannels(value), `${theme.id} ${value}`).not.toBeNull()
    }
    expect(Object.fromEntries(themeTokens('dark-heal'))['--calendar-rest-color']).toBe('#83b8e5')
    expect(themeStylesheet()).toMatch(/data-theme='dark-heal'\] \{[^}]*color-scheme: dark;/)
  })

  it.each([
    ['clear-night', 'dark-heal'],
    ['ink-minimal', 'minimal-fresh'],
    ['sea-salt-blue', 'sea-salt-blue'],
    ['nonsense', 'warm-order'],
    [42, 'warm-order'],
  ])('themeById(%s) is %s', (id, expected) => {
    expect(themeById(id).id).toBe(expected)
  })

  it('splits colours into channels; eight digits carry alpha, three digits expand', () => {
    expect(colorChannels('#21273029')).toEqual({ r: 33, g: 39, b: 48, a: 0.161 })
    expect(colorChannels('#fff')).toEqual({ r: 255, g: 255, b: 255, a: 1 })
    expect(colorChannels('red')).toBeNull()
    expect(channelProperties('--text-primary', '#0a0b0c')).toEqual([
      ['--lc-text-primary-r', '10'],
      ['--lc-text-primary-g', '11'],
      ['--lc-text-primary-b', '12'],
      ['--lc-text-primary-a', '1'],
    ])
  })
})

describe('applyTheme', () => {
  it('writes an older id back as its successor and raises the in-page event', () => {
    const applied = vi.fn()
    window.addEventListener('velmora-theme-applied', applied)
    expect(applyTheme('clear-night')).toBe('dark-heal')
    window.removeEventListener('velmora-theme-applied', applied)
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark-heal')
    expect(localStorage.getItem('velmora-theme')).toBe('dark-heal')
    expect(applied).toHaveBeenCalledOnce()
  })

  it('leaves storage alone when told not to store, and survives a storage failure', () => {
    localStorage.setItem('velmora-theme', 'rose-mist')
    applyTheme('warm-order', false)
    expect(localStorage.getItem('velmora-theme')).toBe('rose-mist')
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota')
    })
    expect(applyTheme('matcha-calm')).toBe('matcha-calm')
    expect(document.documentElement.getAttribute('data-theme')).toBe('matcha-calm')
  })

  it('broadcasts only inside the shell, and applies broadcasts from other windows', async () => {
    await broadcastTheme('clear-night') // outside: nothing to call, nothing thrown
    const fake = installFakeBridge()
    fake.answer('plugin:event|emit', null)
    await broadcastTheme('clear-night')
    expect(fake.calls).toEqual([
      { cmd: 'plugin:event|emit', args: { event: 'velmora-theme-changed', payload: { themeId: 'dark-heal' } } },
    ])
    const stop = listenTheme()
    fake.emit('velmora-theme-changed', { themeId: 'honey-apricot' })
    expect(document.documentElement.getAttribute('data-theme')).toBe('honey-apricot')
    window.dispatchEvent(new StorageEvent('storage', { key: 'velmora-theme', newValue: 'rose-mist' }))
    expect(document.documentElement.getAttribute('data-theme')).toBe('rose-mist')
    stop()
    fake.emit('velmora-theme-changed', { themeId: 'dark-heal' })
    expect(document.documentElement.getAttribute('data-theme')).toBe('rose-mist')
  })
})
