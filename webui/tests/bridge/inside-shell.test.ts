// Inside the shell the wrappers call the native side with the documented command and argument keys.
import { partialSnapshot } from '../partial-snapshot'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as bridge from '../../src/bridge'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
  localStorage.clear()
})

describe('invoke', () => {
  it('passes the command and its argument object and resolves with the answer', async () => {
    fake.answer('echo', (args: Record<string, unknown>) => ({ got: args }))
    expect(bridge.isInsideShell()).toBe(true)
    await expect(bridge.invoke('echo', { a: 1, b: [2] })).resolves.toStrictEqual({ got: { a: 1, b: [2] } })
    await bridge.invoke('echo')
    expect(fake.calls).toStrictEqual([
      { cmd: 'echo', args: { a: 1, b: [2] } },
      { cmd: 'echo', args: {} },
    ])
  })

  it.each([
    ['a native text', 'Command nope not found', 'Command nope not found'],
    ['a text wrapped in an Error by the runtime', new Error('账号数据已锁定'), '账号数据已锁定'],
  ])('rejects with exactly the failure text for %s', async (_kind, thrown, text) => {
    fake.answer('nope', () => Promise.reject(thrown))
    await expect(bridge.invoke('nope')).rejects.toBe(text)
  })
})

describe('listen', () => {
  it('delivers payloads with the event name until stopped', () => {
    const seen: unknown[] = []
    const stop = bridge.listen<{ themeId: string }>('velmora-theme-changed', (payload, event) => seen.push([event, payload.themeId]))
    fake.emit('velmora-theme-changed', { themeId: 'warm-order' })
    fake.emit('other-event', {})
    stop()
    fake.emit('velmora-theme-changed', { themeId: 'late' })
    expect(seen).toStrictEqual([['velmora-theme-changed', 'warm-order']])
  })
})

describe('withTimeout', () => {
  it('settles with the promise when it is in time, and clears its timer', async () => {
    vi.useFakeTimers()
    await expect(bridge.withTimeout(Promise.resolve(7), 100, 'late')).resolves.toBe(7)
    await expect(bridge.withTimeout(Promise.reject('native'), 100, 'late')).rejects.toBe('native')
    expect(vi.getTimerCount()).toBe(0)
  })

  it('fails with the message, or the default text, when time runs out first', async () => {
    vi.useFakeTimers()
    const never = new Promise<never>(() => {})
    const named = bridge.withTimeout(never, 100, '读取数据超时，请重新打开应用')
    const unnamed = bridge.withTimeout(never, 100)
    vi.advanceTimersByTime(100)
    await expect(named).rejects.toBe('读取数据超时，请重新打开应用')
    await expect(unnamed).rejects.toBe('应用操作超时')
  })
})

describe('wrappers', () => {
  const viewport = { viewportWidth: window.innerWidth, viewportHeight: window.innerHeight, viewportScale: window.devicePixelRatio || 1 }
  const sent: [string, () => Promise<unknown>, Record<string, unknown>][] = [
    ['activate_account_data', () => bridge.activateAccountData('qa-1'), { qaSubject: 'qa-1' }],
    ['activate_account_data', () => bridge.activateAccountData(), {}],
    ['claim_legacy_account_data', () => bridge.claimLegacyAccountData('qa-1'), { qaSubject: 'qa-1' }],
    ['secure_store_login_password', () => bridge.secureStoreLoginPassword('13800000000', 'pw123456'), { phone: '13800000000', password: 'pw123456' }],
    ['secure_store_refresh_token', () => bridge.secureStoreRefreshToken('t'), { token: 't' }],
    ['secure_store_account_session', () => bridge.secureStoreAccountSession('s'), { session: 's' }],
    ['set_autostart', () => bridge.setAutostart(false), { enabled: false }],
    ['show_todo_editor', () => bridge.showTodoEditor({ todoId: 'a', compact: true }), { payloadJson: '{"todoId":"a","compact":true}' }],
    ['update_todo_editor', () => bridge.updateTodoEditor(null), { payloadJson: 'null' }],
    ['record_todo_editor_stage', () => bridge.recordTodoEditorStage('opened'), { stage: 'opened' }],
    ['hide_todo_editor', () => bridge.hideTodoEditor(), { keepMainOpen: false }],
    ['show_os_notification', () => bridge.showOsNotification('t', 'b'), { title: 't', body: 'b', silent: false }],
    ['show_os_notification', () => bridge.showOsNotification('t', 'b', true), { title: 't', body: 'b', silent: true }],
    ['set_window_interactive_region', () => bridge.setWindowInteractiveRegion({
      label: 'main', railTop: 1, railHeight: 2, railWidth: 3, panelVisible: false, railOnRight: true, railShapes: [[0, 0, 1, 1]],
    }), { label: 'main', railTop: 1, railHeight: 2, railWidth: 3, panelVisible: false, railOnRight: true, railShapes: [[0, 0, 1, 1]], ...viewport }],
    ['record_rail_geometry', () => bridge.recordRailGeometry({ label: 'main', railLeft: 5, railWidth: 60 }), { label: 'main', railLeft: 5, railWidth: 60, ...viewport }],
    ['update_rail_width_preview', () => bridge.updateRailWidthPreview(null), { preview: null }],
    ['show_app_tooltip', () => bridge.showAppTooltip({ text: '保存', x: 1.5, y: 2, bg: 0xffffffff, fg: 255 }), {
      text: '保存', x: 1.5, y: 2, bg: 0xffffffff, fg: 255,
    }],
    ['hide_app_tooltip', () => bridge.hideAppTooltip(), {}],
    ['prepare_main_for_startup', () => bridge.prepareMainForStartup(), { forceReveal: false }],
    ['prepare_main_after_login', () => bridge.prepareMainAfterLogin(400, 600), { width: 400, height: 600 }],
    ['hide_main', () => bridge.hideMain(), { animate: false }],
    ['prepare_main_window_resize', () => bridge.prepareMainWindowResize('main', 'west'), { label: 'main', direction: 'west' }],
    ['save_snapshot', () => bridge.saveSnapshot(partialSnapshot({ todos: [] })), { snapshot: { todos: [] } }],
    ['plugin:window|set_size', () => bridge.setWindowSize(320, 240), { size: { width: 320, height: 240 } }],
    ['plugin:window|set_size', () => bridge.setWindowSize(320, 240, 'quick-add'), { label: 'quick-add', size: { width: 320, height: 240 } }],
    ['plugin:window|show', () => bridge.showWindow(), {}],
    ['plugin:window|set_focus', () => bridge.setWindowFocus('main'), { label: 'main' }],
    ['plugin:event|emit', () => bridge.emitEvent('velmora-saved', { at: 1 }), { event: 'velmora-saved', payload: { at: 1 } }],
    ['plugin:event|emit_to', () => bridge.emitEventTo('main', 'settings-window-ready', { attempt: 'a' }), {
      target: 'main', event: 'settings-window-ready', payload: { attempt: 'a' },
    }],
  ]

  it.each(sent)('%s is sent with its argument keys', async (cmd, call, args) => {
    fake.answer(cmd, null)
    await call()
    expect(fake.calls).toStrictEqual([{ cmd, args }])
  })

  it('shows the calendar after asking for the pinned preference, with sane stored bounds only', async () => {
    fake.answer('calendar_fixed_preference', true)
    fake.answer('show_calendar_window', null)
    localStorage.setItem('velmora-calendar-fixed', 'true')
    localStorage.setItem('velmora-calendar-bounds', '{"x":-40,"y":20,"width":300,"height":400,"extra":1}')
    await bridge.showCalendarWindow(false)
    localStorage.setItem('velmora-calendar-bounds', '{"x":0,"y":0,"width":300.5,"height":400}')
    await bridge.showCalendarWindow()
    expect(fake.calls).toStrictEqual([
      { cmd: 'calendar_fixed_preference', args: { legacyEnabled: true } },
      { cmd: 'show_calendar_window', args: { bounds: { x: -40, y: 20, width: 300, height: 400 }, activate: false } },
      { cmd: 'calendar_fixed_preference', args: { legacyEnabled: true } },
      { cmd: 'show_calendar_window', args: { bounds: null, activate: true } },
    ])
  })

  it('passes native failures on as their text', async () => {
    fake.fail('activate_account_data', '账号数据已锁定')
    fake.fail('save_snapshot', '备份已恢复，请重新加载当前内容后再编辑')
    await expect(bridge.activateAccountData()).rejects.toBe('账号数据已锁定')
    await expect(bridge.saveSnapshot(partialSnapshot({}))).rejects.toBe('备份已恢复，请重新加载当前内容后再编辑')
  })

  it('turns failures into the documented quiet answers', async () => {
    fake.answer('show_os_notification', null)
    await expect(bridge.showOsNotification('t', 'b')).resolves.toBe(true)
    fake.fail('show_os_notification', '通知内容为空')
    fake.fail('set_tray_attention', 'no tray')
    fake.fail('consume_startup_force_reveal', 'gone')
    await expect(bridge.showOsNotification(' ', '')).resolves.toBe(false)
    await expect(bridge.setTrayAttention(true)).resolves.toBeUndefined()
    await expect(bridge.consumeStartupForceReveal()).resolves.toBe(false)
  })

  it.each([
    ['load_snapshot', () => bridge.loadSnapshot(), 5000, '读取数据超时，请重新打开应用'],
    ['show_quick_add', () => bridge.showQuickAdd(), 3000, '快速添加窗口响应超时，请重试'],
    ['reminder_desktop_ready', () => bridge.reminderDesktopReady(), 2000, '读取 Windows 桌面状态超时'],
  ])('%s gives up after %i ms with its text', async (cmd, call, ms, text) => {
    vi.useFakeTimers()
    fake.hang(cmd)
    let outcome: unknown = 'pending'
    call().catch((reason: unknown) => (outcome = reason))
    await vi.advanceTimersByTimeAsync(ms - 1)
    expect(outcome).toBe('pending')
    await vi.advanceTimersByTimeAsync(1)
    expect(outcome).toBe(text)
  })

  it('waits longer for the quick-add window on macOS', () => {
    expect(bridge.quickAddTimeoutMs(true)).toBe(10_000)
    expect(bridge.quickAddTimeoutMs(false)).toBe(3000)
    expect(bridge.isMacPlatform({ platform: 'MacIntel' })).toBe(true)
    expect(bridge.isMacPlatform({ platform: 'Linux x86_64' })).toBe(false)
  })
})

describe('snapshot', () => {
  it.each([
    ['a JSON object', { todos: [] }],
    ['its JSON text', '{"todos":[]}'],
  ])('loads the main window snapshot sent as %s', async (_form, reply) => {
    fake.answer('load_snapshot', reply)
    await expect(bridge.loadSnapshot()).resolves.toStrictEqual({ todos: [] })
  })

  it('loads and saves over the document road, never through the message channel', async () => {
    const documents: unknown[] = []
    window.__velmora = Object.freeze({
      ...window.__velmora!,
      invoke: async (cmd: string) => Promise.reject(`the message channel carried ${cmd}`),
      invokeDocument: async (cmd: string, args: Record<string, unknown> = {}) => {
        documents.push([cmd, args])
        return cmd === 'load_snapshot' ? { todos: [] } : null
      },
    })
    await expect(bridge.loadSnapshot()).resolves.toStrictEqual({ todos: [] })
    await bridge.saveSnapshot(partialSnapshot({ todos: [] }))
    expect(documents).toStrictEqual([['load_snapshot', {}], ['save_snapshot', { snapshot: { todos: [] } }]])
  })

  it('goes through the channel a window installs instead of the storage commands', async () => {
    const saved: unknown[] = []
    bridge.useSnapshotChannel({ load: async () => partialSnapshot({ from: 'main window' }), save: async (s) => void saved.push(s) })
    try {
      await expect(bridge.loadSnapshot()).resolves.toStrictEqual({ from: 'main window' })
      await bridge.saveSnapshot(partialSnapshot({ a: 1 }))
      expect(saved).toStrictEqual([{ a: 1 }])
      expect(fake.calls).toStrictEqual([])
    } finally {
      bridge.useSnapshotChannel(bridge.storageCommandChannel)
    }
  })
})

describe('calendar bounds', () => {
  const storageWith = (text: string | null) => ({ getItem: () => text }) as unknown as Storage
  it.each([
    ['missing', null, null],
    ['not JSON', '{x', null],
    ['not an object', '5', null],
    ['a fraction', '{"x":0,"y":0,"width":10.5,"height":10}', null],
    ['a text number', '{"x":"0","y":0,"width":10,"height":10}', null],
    ['zero width', '{"x":0,"y":0,"width":0,"height":10}', null],
    ['width 20000', '{"x":0,"y":0,"width":20000,"height":10}', null],
    ['x of -100000', '{"x":-100000,"y":0,"width":10,"height":10}', null],
    ['the largest sane rectangle', '{"x":-99999,"y":99999,"width":19999,"height":19999}', { x: -99999, y: 99999, width: 19999, height: 19999 }],
  ])('%s', (_case, text, expected) => {
    expect(bridge.readCalendarBounds(storageWith(text))).toStrictEqual(expected)
  })

  it('treats unreadable storage as no bounds', () => {
    const broken = { getItem: () => { throw new Error('denied') } } as unknown as Storage
    expect(bridge.readCalendarBounds(broken)).toBeNull()
  })
})
