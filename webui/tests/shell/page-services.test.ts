// What every page installs before mounting, and what the image preview leaves out.
import { afterEach, describe, expect, it } from 'vitest'
import { installPageServices } from '../../src/shell/page-services'
import { routeWindow } from '../../src/shell/route'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

afterEach(() => {
  removeFakeBridge()
})

describe('installPageServices', () => {
  it.each([
    ['?note-image-preview=1', false],
    ['?quick-add=1', true],
  ])('%s: default theme unstored; listeners for reading, opacity and shortcuts: %s', (search, listens) => {
    const root = document.documentElement
    root.removeAttribute('style')
    delete root.dataset.chromeSize
    localStorage.setItem('velmora-theme', 'rose-mist')
    const fake = installFakeBridge()
    fake.answer('get_shortcut_settings', { bindings: {}, errors: {} })
    installPageServices(routeWindow(search))
    expect(root.getAttribute('data-theme')).toBe('warm-order')
    expect(localStorage.getItem('velmora-theme')).toBe('rose-mist')
    fake.emit('velmora-opacity-changed', { percent: 50 })
    fake.emit('velmora-reading-changed', { uiChromeFontSize: 17 })
    expect(root.style.getPropertyValue('--panel-opacity')).toBe(listens ? '0.5' : '')
    expect(root.dataset.chromeSize).toBe(listens ? '17' : undefined)
    expect(fake.calls.map((call) => call.cmd)).toEqual(listens ? ['get_shortcut_settings'] : [])
  })
})
