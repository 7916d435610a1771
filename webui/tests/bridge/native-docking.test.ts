// The shell's native docking capability as the page reads it, and the dock wrappers that go with it.
import { afterEach, describe, expect, it } from 'vitest'
import * as bridge from '../../src/bridge'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

afterEach(() => removeFakeBridge())

describe('nativeDockingPresent', () => {
  it.each([
    ['outside the shell', undefined, false],
    ['a shell that does not announce it', {}, false],
    ['a shell that announces something else than true', { nativeDocking: 'yes' }, false],
    ['the desktop shell', { nativeDocking: true }, true],
  ])('is read from the bridge object: %s', (_case, extra, present) => {
    if (extra !== undefined) {
      installFakeBridge()
      // A shell of another version may announce anything: the page trusts only `true`.
      window.__velmora = Object.freeze({ ...window.__velmora!, ...extra }) as unknown as typeof window.__velmora
    }
    expect(bridge.nativeDockingPresent()).toBe(present)
  })
})

describe('ensureWidgetVisible', () => {
  it('names the window and answers nothing; outside the shell it calls nothing', async () => {
    await expect(bridge.ensureWidgetVisible('main')).resolves.toBeUndefined()
    const fake = installFakeBridge()
    fake.answer('ensure_widget_visible', null)
    await bridge.ensureWidgetVisible('calendar')
    expect(fake.calls).toStrictEqual([{ cmd: 'ensure_widget_visible', args: { label: 'calendar' } }])
  })
})
