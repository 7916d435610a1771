// What the account menu's host runs: the usage report as the main window wires it, and signing out.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, ref } from 'vue'
import { useAccountSessionStore } from '../../src/account'
import { signOutOfAccount } from '../../src/account/session-exit'
import { useUsageReport } from '../../src/account/use-usage-report'
import { useAppStore } from '../../src/stores/app'
import { removeFakeBridge } from '../fake-bridge'
import { installFakeAccountService, type FakeAccountService } from './fake-account-service'

let service: FakeAccountService

beforeEach(async () => {
  localStorage.clear()
  service = installFakeAccountService()
  await service.signIn('u1')
})

afterEach(() => {
  vi.useRealTimers()
  removeFakeBridge()
})

describe('usage report in the main window', () => {
  it.each([
    ['macos', [{ version: '1.0.33', platform: 'macos', arch: 'x86_64', themeId: 'warm-order' }]],
    ['linux', []],
  ])('platform %s sends %j once the window allows it', async (platform, bodies) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    service.fake.answer('client_runtime_info', { version: '1.0.33', platform, arch: 'x86_64' })
    service.on('POST /v1/client/usage', { data: { accepted: true } })
    const allowed = ref(false)
    const host = mount(defineComponent({ setup: () => useUsageReport(() => allowed.value), render: () => null }), {
      global: { plugins: [service.pinia] },
    })
    await vi.advanceTimersByTimeAsync(5000)
    expect(service.requests).toEqual([])
    allowed.value = true
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.bodies('POST /v1/client/usage')).toEqual(bodies)
    if (bodies.length) expect(service.requests.at(-1)!.authorization).toBe('Bearer access-1')
    host.unmount()
  })
})

describe('signing out from the account menu', () => {
  it('unmounts the data space, unloads the profile and signs out', async () => {
    service.fake.answer('deactivate_account_data', null)
    service.on('POST /v1/auth/logout', { data: {} })
    const unload = vi.spyOn(useAppStore(), 'unloadProfile')
    await expect(signOutOfAccount()).resolves.toBe(true)
    expect(unload).toHaveBeenCalled()
    expect(useAccountSessionStore().authenticated).toBe(false)
    expect(service.bodies('POST /v1/auth/logout')).toEqual([{ refreshToken: 'refresh-1' }])
  })

  it('stays signed in with the data as it was when the space cannot be unmounted', async () => {
    service.fake.fail('deactivate_account_data', '正在保存录音，请稍后再试')
    const app = useAppStore()
    await expect(signOutOfAccount()).rejects.toBe('正在保存录音，请稍后再试')
    expect(useAccountSessionStore().authenticated).toBe(true)
    expect(app.mutationsAllowed).toBe(true)
    await flushPromises()
  })
})
