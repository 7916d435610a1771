// What the main window's shell does with the requests the native side sends it: the tray's
// settings item, a quick-add window that could not open, and collapse requests.

import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { defineComponent, ref } from 'vue'
import type { MainWindowPhase } from '../../src/account/main-window-flow'
import { useAccountSessionStore } from '../../src/account'
import { useAppStore } from '../../src/stores/app'
import { QUICK_ADD_FAILED_TITLE, useMainPanel, type MainPanel } from '../../src/panel/use-main-panel'
import { requestSettingsPage } from '../../src/shell/settings-page-request'
import { removeFakeBridge } from '../fake-bridge'
import { installFakeAccountService, type FakeAccountService } from '../account/fake-account-service'

let service: FakeAccountService
let panel: MainPanel
let unmount: () => void
const phase = ref<MainWindowPhase>('starting')

function commands(): string[] {
  return service.fake.calls.map((call) => call.cmd)
}

beforeEach(async () => {
  localStorage.clear()
  service = installFakeAccountService()
  await service.signIn('u1')
  phase.value = 'starting'
  const host = mount(
    defineComponent({
      setup() {
        panel = useMainPanel({ phase })
        return () => null
      },
    }),
    { global: { plugins: [service.pinia] } },
  )
  unmount = () => host.unmount()
})

afterEach(() => {
  unmount()
  removeFakeBridge()
})

describe('the native side asks the panel', () => {
  it('shows "无法打开快速添加" with the reason while signed in, nothing while signed out', async () => {
    service.fake.emit('quick-add-open-failed', '该窗口暂不可用')
    expect(panel.toasts.toast.value).toMatchObject({ title: QUICK_ADD_FAILED_TITLE, message: '该窗口暂不可用' })

    panel.toasts.dismiss()
    await useAccountSessionStore().logout(false).catch(() => undefined)
    await flushPromises()
    service.fake.emit('quick-add-open-failed', '该窗口暂不可用')
    expect(panel.toasts.toast.value).toBeNull()
  })

  it.each([
    ['signed-out', 'focus_main'],
    ['ownership', 'focus_main'],
    ['ready', 'show_settings_window'],
  ] as const)('the tray\'s settings in the %s state calls %s', async (state, command) => {
    phase.value = state
    await flushPromises()
    service.fake.calls.length = 0
    service.fake.answer('focus_main', null)
    service.fake.answer('show_settings_window', true)
    service.fake.emit('tray-open-settings', null)
    await flushPromises()
    expect(commands()).toContain(command)
    expect(commands()).not.toContain(command === 'focus_main' ? 'show_settings_window' : 'focus_main')
  })

  it('opens the settings window on a given page', async () => {
    phase.value = 'ready'
    await flushPromises()
    service.fake.answer('show_settings_window', true)
    const opening = panel.openSettings('layout')
    await flushPromises()
    const args = service.fake.calls.find((call) => call.cmd === 'show_settings_window')?.args
    expect(args).toMatchObject({ page: 'layout' })
    // The launch is complete once the settings page reports ready for its attempt.
    service.fake.emit('settings-window-ready', { attempt: args?.attempt, senderLabel: 'settings' })
    await opening
    expect(panel.toasts.toast.value).toBeNull()
  })

  it('opens the page another part of the main window asks for, through the same launch', async () => {
    phase.value = 'ready'
    await flushPromises()
    service.fake.answer('show_settings_window', false)
    requestSettingsPage('account')
    await flushPromises()
    expect(service.fake.calls.find((call) => call.cmd === 'show_settings_window')?.args).toMatchObject({ page: 'account' })
  })

  it('shows "设置打开失败" when the settings window cannot open', async () => {
    phase.value = 'ready'
    await flushPromises()
    service.fake.fail('show_settings_window', '窗口创建失败')
    service.fake.emit('tray-open-settings', null)
    await flushPromises()
    expect(panel.toasts.toast.value).toMatchObject({ title: '设置打开失败', message: '窗口创建失败' })
  })

  it('hides once for two quick collapse requests in a hidden dock mode', async () => {
    useAppStore().snapshot.settings.dockMode = 'right-hidden'
    service.fake.answer('hide_main', null)
    service.fake.emit('request-panel-collapse', null)
    service.fake.emit('request-panel-collapse', null)
    await flushPromises()
    expect(service.fake.calls.filter((call) => call.cmd === 'hide_main')).toEqual([{ cmd: 'hide_main', args: { animate: false } }])
  })
})
