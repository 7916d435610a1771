// Launching the settings window from the main window, against a fake bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SENDER_FIELD } from '../../src/window-requests'
import { createSettingsLauncher, type SettingsLauncher } from '../../src/window-requests/main/settings-launch'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge
let launcher: SettingsLauncher
let flushed: boolean
let lastError: string
const notices: string[] = []
const holds: boolean[] = []

beforeEach(() => {
  vi.useFakeTimers()
  fake = installFakeBridge()
  fake.answer('cancel_settings_window_open', null)
  flushed = true
  lastError = ''
  notices.length = 0
  holds.length = 0
  launcher = createSettingsLauncher({
    flushBeforeExit: async () => flushed,
    lastError: () => lastError,
    notice: (title, message) => void notices.push(`${title}：${message}`),
    holdPanel: (held) => void holds.push(held),
  })
})

afterEach(() => {
  launcher.dispose()
  removeFakeBridge()
  vi.useRealTimers()
})

function attemptOf(): string {
  return fake.calls.find((call) => call.cmd === 'show_settings_window')!.args.attempt as string
}

const cancels = () => fake.calls.filter((call) => call.cmd === 'cancel_settings_window_open').map((call) => call.args.attempt)

describe('settings launch', () => {
  it.each([
    ['the last error', '磁盘已满', '设置尚未打开：磁盘已满'],
    ['the waiting text without one', '', '设置尚未打开：请等待当前内容保存'],
  ])('does not open when the final save fails, naming %s', async (_case, error, notice) => {
    flushed = false
    lastError = error
    await launcher.launch('general')
    expect(notices).toStrictEqual([notice])
    expect(fake.calls.some((call) => call.cmd === 'show_settings_window')).toBe(false)
    expect(holds).toStrictEqual([])
  })

  it('is done at once when the window was already open, holding the panel', async () => {
    fake.answer('show_settings_window', false)
    await launcher.launch('data')
    expect(fake.calls.find((call) => call.cmd === 'show_settings_window')!.args).toMatchObject({ page: 'data' })
    expect(attemptOf()).toMatch(/^[0-9a-f-]{36}$/)
    expect(holds).toStrictEqual([true])
    expect(notices).toStrictEqual([])
  })

  it('waits for the ready report of its own attempt from the settings window, and one launch runs at a time', async () => {
    fake.answer('show_settings_window', true)
    let done = false
    const first = launcher.launch().then(() => (done = true))
    const second = launcher.launch()
    await vi.advanceTimersByTimeAsync(0)
    fake.emit('settings-window-ready', { attempt: 'someone-else', [SENDER_FIELD]: 'settings' })
    fake.emit('settings-window-ready', { attempt: attemptOf(), [SENDER_FIELD]: 'quick-add' })
    await vi.advanceTimersByTimeAsync(0)
    expect(done).toBe(false)
    fake.emit('settings-window-ready', { attempt: attemptOf(), [SENDER_FIELD]: 'settings' })
    await Promise.all([first, second])
    expect(fake.calls.filter((call) => call.cmd === 'show_settings_window')).toHaveLength(1)
    expect(notices).toStrictEqual([])
    expect(holds).toStrictEqual([true])
  })

  it.each([
    ['the page reports an error', () => fake.emit('settings-window-ready', { attempt: attemptOf(), error: '设置页面启动失败：x', [SENDER_FIELD]: 'settings' }), '设置页面启动失败：x'],
    ['10 s pass', () => vi.advanceTimersByTimeAsync(10_000), '设置窗口加载超时，已释放面板收起限制；请再次打开设置'],
    ['the window closes first', () => launcher.windowClosed(), '设置窗口在加载完成前已关闭'],
    ['the main page closes', () => launcher.dispose(), '主面板已关闭'],
  ])('fails when %s: hold released, attempt cancelled, notice shown', async (_case, fail, text) => {
    fake.answer('show_settings_window', true)
    const launch = launcher.launch('about')
    await vi.advanceTimersByTimeAsync(0)
    await fail()
    await launch
    expect(notices).toStrictEqual([`设置打开失败：${text}`])
    expect(holds.at(-1)).toBe(false)
    expect(cancels()).toStrictEqual([attemptOf()])
  })

  it('fails with the native refusal', async () => {
    fake.fail('show_settings_window', '设置分类无效')
    await launcher.launch('nope')
    expect(notices).toStrictEqual(['设置打开失败：设置分类无效'])
    expect(holds).toStrictEqual([true, false])
  })
})
