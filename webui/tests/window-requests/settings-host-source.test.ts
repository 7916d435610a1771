// The main window's answers to the settings window, on the real store.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMainSettingsHost, type PanelSettingActions } from '../../src/window-requests/main/settings-host-source'
import type { SettingsHost } from '../../src/window-requests'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, type StoreFixture } from '../stores/app-store-fixture'

let fixture: StoreFixture
let host: SettingsHost
const panelCalls: unknown[] = []

beforeEach(async () => {
  fixture = createFixture()
  await fixture.app.initialize()
  panelCalls.length = 0
  const panel: PanelSettingActions = {
    dock: (mode) => void panelCalls.push(['dock', mode]),
    railWidthMode: (mode) => void panelCalls.push(['rail-width-mode', mode]),
    autoCollapse: (on) => void panelCalls.push(['auto-collapse', on]),
    toggleAlwaysTop: () => void panelCalls.push(['always-top']),
    resetLayout: () => void panelCalls.push(['reset-layout']),
  }
  host = createMainSettingsHost({
    app: fixture.app,
    scope: () => 'user-1',
    accountIdentifier: () => '138****0000',
    updates: () => null,
    panel,
    setAccountPhone: (phone) => void panelCalls.push(['phone', phone]),
  })
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

describe('the main settings host', () => {
  it('saves a patch and writes it, leaving the scale at 100', async () => {
    await host.save({ autoStart: true, uiScalePercent: 140, reminderSoundId: 'bell' })
    const written = fixture.saves().at(-1)!
    expect(written.settings).toMatchObject({ autoStart: true, uiScalePercent: 100, reminderSoundId: 'bell' })
  })

  it('refuses a patch with a forbidden key without changing or writing anything', async () => {
    const before = fixture.saves().length
    await expect(Promise.resolve().then(() => host.save({ autoStart: true, dockMode: 'float' }))).rejects.toThrow('设置更新包含不允许的字段')
    expect(fixture.app.snapshot.settings.autoStart).toBe(false)
    expect(fixture.saves()).toHaveLength(before)
  })

  it('fails a save that could not be written, with the last error', async () => {
    fixture.fake.fail('save_snapshot', '磁盘已满')
    await expect(Promise.resolve().then(() => host.save({ autoStart: true }))).rejects.toBe('磁盘已满')
  })

  it('fails a save while the store is read-only instead of reporting an unwritten change as saved', async () => {
    fixture.app.setMutationsAllowed(false)
    await expect(Promise.resolve().then(() => host.save({ autoStart: true }))).rejects.toBe('主面板尚未保存')
  })

  it.each([
    ['dock', 'left-rail', ['dock', 'left-rail']],
    ['auto-collapse', true, ['auto-collapse', true]],
    ['always-top', null, ['always-top']],
    ['account-phone', '13800000000', ['phone', '13800000000']],
  ])('runs the panel action %s', async (name, value, call) => {
    await host.action(name, value)
    expect(panelCalls).toStrictEqual([call])
  })

  it('refuses an unknown panel action', async () => {
    await expect(Promise.resolve().then(() => host.action('explode', true))).rejects.toBe('不支持的面板设置')
  })

  it('hands out a detached copy of the data', async () => {
    const state = await host.state()
    state.snapshot.todos[0]!.title = '改了'
    expect(fixture.app.snapshot.todos[0]!.title).toBe('买牛奶')
    expect(state).toMatchObject({ scope: 'user-1', accountIdentifier: '138****0000', updates: null, recordingActive: false })
  })
})
