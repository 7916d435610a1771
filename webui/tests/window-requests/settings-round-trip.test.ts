// The settings window's store talking to the main window's settings host on the real store: the
// bootstrap without note texts, then a save that reaches the main window's written settings.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { loadSettingsSnapshot, resetSettingsChannel, saveSettingsSnapshot } from '../../src/bridge'
import { installSettingsHost } from '../../src/window-requests'
import { createMainSettingsHost } from '../../src/window-requests/main/settings-host-source'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, type StoreFixture } from '../stores/app-store-fixture'

let fixture: StoreFixture
let stop: () => void

beforeEach(async () => {
  fixture = createFixture()
  await fixture.app.initialize()
  vi.useRealTimers()
  // Both ends live in this page; the shell stamps each targeted emit with the settings window's label.
  fixture.fake.answer('plugin:event|emit_to', (args: Record<string, unknown>) => {
    queueMicrotask(() => fixture.fake.emit(args.event as string, { ...(args.payload as object), senderLabel: 'settings' }))
    return null
  })
  const nothing = async () => undefined
  stop = installSettingsHost(
    createMainSettingsHost({
      app: fixture.app,
      scope: () => 'user-1',
      accountIdentifier: () => '138****0000',
      updates: () => null,
      panel: { dock: nothing, railWidthMode: nothing, autoCollapse: nothing, toggleAlwaysTop: nothing, resetLayout: nothing },
      setAccountPhone: () => undefined,
    }),
  )
})

afterEach(() => {
  stop()
  resetSettingsChannel()
  removeFakeBridge()
})

describe('the settings channel end to end', () => {
  it('bootstraps without note text and saves only the changed setting into the main window', async () => {
    const snapshot = await loadSettingsSnapshot(true)
    expect(snapshot.categories.find((category) => category.id === 'n1')?.content).toBe('')
    expect(fixture.app.snapshot.categories.find((category) => category.id === 'n1')?.content).not.toBe('')

    snapshot.settings.autoStart = true
    snapshot.settings.customKey = 'changed in the settings window'
    await saveSettingsSnapshot(snapshot)
    expect(fixture.app.snapshot.settings.autoStart).toBe(true)
    expect(fixture.app.snapshot.settings.customKey).toBe('kept')
    expect(fixture.saves().at(-1)!.settings).toMatchObject({ autoStart: true, uiScalePercent: 100 })
  })
})
