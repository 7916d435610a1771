// Wrappers of the commands that reach the desktop itself: launch at login, fonts, notifications,
// the tray, the shortcut settings, quitting and the program's own build facts.

import { inShellOr, invoke, listen } from './native'
import { withTimeout } from './timeout'

export const DESKTOP_READY_TIMEOUT_MS = 2000
export const DESKTOP_READY_TIMEOUT_MESSAGE = '读取 Windows 桌面状态超时'

export interface ClientRuntimeInfo {
  version: string
  platform: string
  arch: string
}

/** Bindings are shortcut id -> key combination text; errors are shortcut id -> the reason it failed. */
export interface ShortcutSettings {
  bindings: Record<string, string>
  errors: Record<string, string>
}

export async function setAutostart(enabled: boolean): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('set_autostart', { enabled }))
}

export function autostartEnabled(): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('autostart_enabled'))
}

export function listSystemFonts(): Promise<string[]> {
  return inShellOr((): string[] => [], () => invoke<string[]>('list_system_fonts'))
}

/** Whether the desktop can show a reminder now; a time-out rejects and the caller treats it as "not ready". */
export function reminderDesktopReady(): Promise<boolean> {
  return inShellOr(
    () => true,
    () => withTimeout(invoke<boolean>('reminder_desktop_ready'), DESKTOP_READY_TIMEOUT_MS, DESKTOP_READY_TIMEOUT_MESSAGE),
  )
}

/** True when the notification was shown; any failure counts as not shown. */
export function showOsNotification(title: string, body: string, silent = false): Promise<boolean> {
  return inShellOr(
    () => false,
    () =>
      invoke<null>('show_os_notification', { title, body, silent: silent === true }).then(
        () => true,
        () => false,
      ),
  )
}

/** A locked protected note has `count` due reminders the native side cannot show. */
export function onPrivacyNoteReminder(handler: (categoryId: string, count: number) => void): () => void {
  return listen<unknown>('privacy-note-reminder', (payload) => {
    const { categoryId, count } = (payload ?? {}) as { categoryId?: unknown; count?: unknown }
    const number = typeof count === 'number' && Number.isFinite(count) ? Math.max(1, Math.trunc(count)) : 1
    handler(typeof categoryId === 'string' ? categoryId : '', number)
  })
}

/** The tray's attention mark is decoration: a failure to set it is ignored. */
export async function setTrayAttention(active: boolean): Promise<void> {
  await inShellOr(
    () => null,
    () => invoke<null>('set_tray_attention', { active }).catch(() => null),
  )
}

/** Whether this start must show the panel even when it was hidden to the Dock; failures give false. */
export function consumeStartupForceReveal(): Promise<boolean> {
  return inShellOr(
    () => false,
    () => invoke<boolean>('consume_startup_force_reveal').catch(() => false),
  )
}

export async function exitApp(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('exit_app'))
}

export function clientRuntimeInfo(): Promise<ClientRuntimeInfo | null> {
  return inShellOr(() => null, () => invoke<ClientRuntimeInfo>('client_runtime_info'))
}

/** Null outside the shell: there the shortcut table keeps its bindings in local storage itself. */
export function getShortcutSettings(): Promise<ShortcutSettings | null> {
  return inShellOr(() => null, () => invoke<ShortcutSettings>('get_shortcut_settings'))
}

/** Null outside the shell, as for `getShortcutSettings`. */
export function setShortcutSettings(bindings: Record<string, string>): Promise<ShortcutSettings | null> {
  return inShellOr(() => null, () => invoke<ShortcutSettings>('set_shortcut_settings', { bindings }))
}

export async function setShortcutRecording(active: boolean): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('set_shortcut_recording', { active }))
}
