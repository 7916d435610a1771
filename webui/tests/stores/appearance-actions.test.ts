// The appearance settings actions of the `app` store: each normalises its value, shows it in this
// window, tells the other windows, and is written at once only when the setting changed (reading
// preferences always).

import { afterEach, describe, expect, it, vi } from 'vitest'
import { DISPLAY_CHANGED_EVENT, OPACITY_CHANGED_EVENT, READING_CHANGED_EVENT, THEME_CHANGED_EVENT } from '../../src/appearance'
import { SAVED_BROADCAST } from '../../src/stores/app'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

async function readyFixture() {
  const fixture = createFixture()
  await fixture.app.initialize()
  await settle()
  fixture.fake.calls.length = 0
  const emitted = () =>
    fixture.fake.calls
      .filter((call) => call.cmd === 'plugin:event|emit' && call.args.event !== SAVED_BROADCAST)
      .map((call) => [call.args.event, call.args.payload])
  return { ...fixture, emitted }
}

describe('appearance actions', () => {
  it.each([
    ['setTheme', (app: any) => app.setTheme('rose-mist'), 'themeId', 'rose-mist', [THEME_CHANGED_EVENT, { themeId: 'rose-mist' }]],
    ['setTheme (an unknown id)', (app: any) => app.setTheme('neon'), 'themeId', 'warm-order', [THEME_CHANGED_EVENT, { themeId: 'warm-order' }]],
    ['setTheme (an older id)', (app: any) => app.setTheme('clear-night'), 'themeId', 'dark-heal', [THEME_CHANGED_EVENT, { themeId: 'dark-heal' }]],
    ['setPanelOpacity', (app: any) => app.setPanelOpacity('47'), 'panelOpacityPercent', 45, [OPACITY_CHANGED_EVENT, { percent: 45 }]],
    ['setPanelOpacity (too low)', (app: any) => app.setPanelOpacity(3), 'panelOpacityPercent', 10, [OPACITY_CHANGED_EVENT, { percent: 10 }]],
    ['setPanelOpacity (empty)', (app: any) => app.setPanelOpacity(''), 'panelOpacityPercent', 100, [OPACITY_CHANGED_EVENT, { percent: 100 }]],
    ['setUiFont', (app: any) => app.setUiFont(' Sim"Hei; '), 'uiFontFamily', 'SimHei', [DISPLAY_CHANGED_EVENT, { fontFamily: 'SimHei', fontSize: 13 }]],
    ['setUiFontSize', (app: any) => app.setUiFontSize(25.4), 'uiFontSize', 20, [DISPLAY_CHANGED_EVENT, { fontFamily: '', fontSize: 20 }]],
    ['setUiFontSize (not a number)', (app: any) => app.setUiFontSize('big'), 'uiFontSize', 13, [DISPLAY_CHANGED_EVENT, { fontFamily: '', fontSize: 13 }]],
  ])('%s stores the normalised value, broadcasts it, and saves only a change', async (_name, act, key, value, broadcast) => {
    const { app, saves, emitted } = await readyFixture()
    const before = app.snapshot.settings[key]

    act(app)
    await settle()

    expect(app.snapshot.settings[key]).toBe(value)
    expect(emitted()).toStrictEqual([broadcast])
    expect(saves()).toHaveLength(before === value ? 0 : 1)
    if (before !== value) expect(saves()[0]!.settings[key]).toBe(value)

    act(app)
    await vi.advanceTimersByTimeAsync(2000)
    expect(emitted()).toHaveLength(2)
    expect(saves()).toHaveLength(before === value ? 0 : 1)
  })

  it('shows the theme in this window', async () => {
    const { app } = await readyFixture()
    expect(app.setTheme('matcha-calm')).toBe(true)
    expect(document.documentElement.getAttribute('data-theme')).toBe('matcha-calm')
  })

  it('takes another window’s theme without broadcasting or saving', async () => {
    const { app, saves, emitted } = await readyFixture()
    expect(app.applyExternalTheme('sea-salt-blue')).toBe(true)
    await vi.advanceTimersByTimeAsync(2000)
    expect(app.snapshot.settings.themeId).toBe('sea-salt-blue')
    expect(document.documentElement.getAttribute('data-theme')).toBe('sea-salt-blue')
    expect(emitted()).toStrictEqual([])
    expect(saves()).toHaveLength(0)
  })

  it('refreshing the theme re-applies and broadcasts the stored one, saving nothing', async () => {
    const { app, saves, emitted } = await readyFixture()
    app.snapshot.settings.themeId = 'ink-minimal'
    expect(app.refreshThemeAccess()).toBe('minimal-fresh')
    await vi.advanceTimersByTimeAsync(2000)
    expect(emitted()).toStrictEqual([[THEME_CHANGED_EVENT, { themeId: 'minimal-fresh' }]])
    expect(saves()).toHaveLength(0)
  })

  it('reading preferences are merged, normalised, broadcast and always saved', async () => {
    const { app, saves, emitted } = await readyFixture()
    app.setReadingPreferences({ uiContrast: 'enhanced', uiScalePercent: 150, uiChromeFontSize: 30, railTabSizePercent: 180 })
    await settle()
    const expected = { uiScalePercent: 100, uiChromeFontSize: 17, railTabSizePercent: 154, uiContrast: 'theme' }
    expect(app.snapshot.settings).toMatchObject({ ...expected, uiReadingVersion: 1 })
    expect(emitted()).toHaveLength(1)
    expect(emitted()[0]![0]).toBe(READING_CHANGED_EVENT)
    expect(emitted()[0]![1]).toMatchObject(expected)
    expect(saves()).toHaveLength(1)

    app.setReadingPreferences({}, 300)
    await vi.advanceTimersByTimeAsync(299)
    expect(saves()).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(saves()).toHaveLength(2)
  })

  it('a failed reading broadcast is shown as the last error', async () => {
    const { app, fake } = await readyFixture()
    fake.fail('plugin:event|emit', '广播失败')
    // A later successful write clears the last error, so the write waits here.
    app.setReadingPreferences({ uiChromeFontSize: 14 }, 1000)
    await settle()
    expect(app.lastError).toBe('广播失败')
  })

  it('a read-only store shows the change but writes nothing', async () => {
    const { app, saves } = await readyFixture()
    app.setMutationsAllowed(false)
    app.setTheme('rose-mist')
    app.setReadingPreferences({ uiChromeFontSize: 14 })
    await vi.advanceTimersByTimeAsync(2000)
    expect(document.documentElement.getAttribute('data-theme')).toBe('rose-mist')
    expect(saves()).toHaveLength(0)
  })
})
