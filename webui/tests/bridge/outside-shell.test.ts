// In a plain browser every wrapper answers its neutral value without reaching for a native side.
import { partialSnapshot } from '../partial-snapshot'
import { describe, expect, it } from 'vitest'
import * as bridge from '../../src/bridge'

const ready = { status: 'ready', todoCount: 0, noteCount: 0, attachmentCount: 0 }

const neutralAnswers: [string, () => Promise<unknown>, unknown][] = [
  ['get_startup_health', () => bridge.getStartupHealth(), {
    previousExitUnclean: false, databaseStatus: 'healthy', recoveredBackup: null, quarantinedDatabase: null,
  }],
  ['activate_account_data', () => bridge.activateAccountData('qa'), ready],
  ['claim_legacy_account_data', () => bridge.claimLegacyAccountData(), ready],
  ['claim_qa_account_data', () => bridge.claimQaAccountData(), ready],
  ['claim_account_recovery_data', () => bridge.claimAccountRecoveryData(), ready],
  ['dismiss_account_recovery_data', () => bridge.dismissAccountRecoveryData(), ready],
  ['deactivate_account_data', () => bridge.deactivateAccountData(), undefined],
  ['account_data_scope', () => bridge.accountDataScope(), 'browser-preview'],
  ['set_autostart', () => bridge.setAutostart(true), undefined],
  ['autostart_enabled', () => bridge.autostartEnabled(), false],
  ['show_quick_add', () => bridge.showQuickAdd(), undefined],
  ['show_calendar_window', () => bridge.showCalendarWindow(), undefined],
  ['show_todo_editor', () => bridge.showTodoEditor({ todoId: 'a' }), undefined],
  ['get_todo_editor_payload', () => bridge.getTodoEditorPayload(), null],
  ['hide_todo_editor', () => bridge.hideTodoEditor(), undefined],
  ['reminder_desktop_ready', () => bridge.reminderDesktopReady(), true],
  ['show_os_notification', () => bridge.showOsNotification('标题', '内容'), false],
  ['set_tray_attention', () => bridge.setTrayAttention(true), undefined],
  ['set_desktop_layer', () => bridge.setDesktopLayer(true), false],
  ['set_window_interactive_region', () => bridge.setWindowInteractiveRegion({
    label: 'main', railTop: 0, railHeight: 100, railWidth: 40, panelVisible: true, railOnRight: false,
  }), true],
  ['consume_startup_force_reveal', () => bridge.consumeStartupForceReveal(), false],
  ['prepare_main_for_startup', () => bridge.prepareMainForStartup(true), true],
  ['show_main_after_startup', () => bridge.showMainAfterStartup(), true],
  ['resize_note_window', () => bridge.resizeNoteWindow('east'), false],
  ['prepare_main_window_resize', () => bridge.prepareMainWindowResize('main', 'west'), false],
  ['cancel_main_window_resize', () => bridge.cancelMainWindowResize('main'), false],
  ['list_system_fonts', () => bridge.listSystemFonts(), []],
  ['client_runtime_info', () => bridge.clientRuntimeInfo(), null],
  ['get_shortcut_settings', () => bridge.getShortcutSettings(), null],
  ['note_window_ready', () => bridge.noteWindowReady(), undefined],
  ['plugin:window|set_size', () => bridge.setWindowSize(300, 200), undefined],
  ['plugin:event|emit_to', () => bridge.emitEventTo('main', 'x', {}), undefined],
]

describe('outside the window shell', () => {
  it('is recognised by the missing bridge object', () => {
    expect(bridge.isInsideShell()).toBe(false)
  })

  it.each(neutralAnswers)('%s answers its neutral value', async (_cmd, call, expected) => {
    await expect(call()).resolves.toStrictEqual(expected)
  })

  it('hands out a fresh neutral record each time', async () => {
    const first = await bridge.getStartupHealth()
    first.previousExitUnclean = true
    expect((await bridge.getStartupHealth()).previousExitUnclean).toBe(false)
  })

  it('keeps secrets in page memory only', async () => {
    await bridge.secureStoreLoginPassword('13800000000', 'secret-1')
    await bridge.secureStoreRefreshToken('token')
    await bridge.secureStoreAccountSession('{"user":1}')
    expect(await bridge.secureLoadLoginPassword('13800000000')).toBe('secret-1')
    expect(await bridge.secureLoadLoginPassword('13900000000')).toBeNull()
    expect(await bridge.secureLoadRefreshToken()).toBe('token')
    expect(await bridge.secureLoadAccountSession()).toBe('{"user":1}')

    await bridge.secureDeleteLoginPassword('13800000000')
    await bridge.secureDeleteRefreshToken()
    await bridge.secureDeleteAccountSession()
    expect(await bridge.secureLoadLoginPassword('13800000000')).toBeNull()
    expect(await bridge.secureLoadRefreshToken()).toBeNull()
    expect(await bridge.secureLoadAccountSession()).toBeNull()
    expect(localStorage.length).toBe(0)
  })

  it('keeps a preview copy of the snapshot that later edits do not reach', async () => {
    expect(await bridge.loadSnapshot()).toBeNull()
    const snapshot = { todos: [{ id: 'a', title: '买菜' }] }
    await bridge.saveSnapshot(partialSnapshot(snapshot))
    snapshot.todos[0]!.title = '改过'
    const loaded = await bridge.loadSnapshot()
    expect(loaded).toStrictEqual({ todos: [{ id: 'a', title: '买菜' }] })
    ;(loaded!.todos as { title: string }[])[0]!.title = '又改'
    expect(await bridge.loadSnapshot()).toStrictEqual({ todos: [{ id: 'a', title: '买菜' }] })
  })

  it('gives a listener that never fires and stops quietly', () => {
    const stop = bridge.listen('tick', () => {
      throw new Error('no event outside the shell')
    })
    expect(stop).not.toThrow()
  })

  it('rejects a raw invoke, and the calendar preference, which is not guarded', async () => {
    await expect(bridge.invoke('load_snapshot')).rejects.toBeTypeOf('string')
    await expect(bridge.calendarFixedPreference()).rejects.toBeTypeOf('string')
  })
})
