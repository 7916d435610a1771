// The settings channel: how the detached settings window reaches the main window's data. The main
// window holds the live store; the settings window asks it with `settings-request` events and hears
// `settings-reply` events, matched by id. One reply listener serves every request of the page; it is
// installed on first use and again when installing it failed. Only `bootstrap` has a time-out: the
// window has nothing to show without it, while a save may legitimately wait for a slow disk.

import { settingsDiff, type SettingsPatch } from '../model/settings-patch'
import type { AppSettings, AppSnapshot } from '../model/records'
import { routeWindow } from '../model/window-route'
import { errorText, invoke, isInsideShell, listen } from './native'
import { emitEventTo } from './shell-operations'
import type { SnapshotChannel } from './snapshot'

export const SETTINGS_REQUEST_EVENT = 'settings-request'
export const SETTINGS_REPLY_EVENT = 'settings-reply'
export const SETTINGS_BOOTSTRAP_TIMEOUT_MS = 5000

/** The commands a settings window may have the main window run for it. */
export const SETTINGS_INVOKE_COMMANDS: readonly string[] = [
  'privacy_action',
  'migration_backup_info',
  'export_migration_backup',
  'prepare_migration_backup',
  'cancel_migration_backup',
  'restore_migration_backup',
  'open_migration_backup_directory',
  'data_directory',
  'plan_data_home_directory',
  'migrate_data_directory',
  'open_data_directory',
  'export_readable_data',
  'open_export_directory',
  'open_export_result',
  'load_snapshot',
  'show_calendar_window',
]

/**
 * Commands of the list that the main window still refuses to run for the settings window: the
 * whole snapshot, protected notes included, would leave the main window through the reply.
 */
export const SETTINGS_INVOKE_WITHHELD: readonly string[] = ['load_snapshot']

/** Replaces the data wholesale: the main window runs it as a data transfer. */
export const BACKUP_RESTORE_COMMAND = 'restore_migration_backup'
/** Changes protected notes: the main window writes everything first and takes the new privacy state after. */
export const PRIVACY_ACTION_COMMAND = 'privacy_action'

export const SETTINGS_INVOKE_REFUSED_MESSAGE = '不支持的设置操作'

export function settingsInvokeAllowed(command: unknown): command is string {
  return typeof command === 'string' && SETTINGS_INVOKE_COMMANDS.includes(command) && !SETTINGS_INVOKE_WITHHELD.includes(command)
}

/** What `load` and `bootstrap` answer. */
export interface SettingsContext {
  snapshot: AppSnapshot
  scope: string
  accountIdentifier: string
  updates: unknown
  recordingActive: boolean
}

export function settingsTimeoutMessage(kind: string): string {
  return `设置请求超时（${kind}），主面板未返回结果`
}

export function isSettingsWindow(search: string = typeof window === 'undefined' ? '' : window.location.search): boolean {
  return routeWindow(search).view === 'settings'
}

interface Waiting {
  resolve: (value: unknown) => void
  reject: (error: Error) => void
}

const waiting = new Map<string, Waiting>()
let replyListener: (() => void) | null = null
let context: SettingsContext | null = null
let saveBase: AppSettings | null = null
let scope = ''

function ensureReplyListener(): void {
  if (replyListener) return
  replyListener = listen<unknown>(SETTINGS_REPLY_EVENT, (reply) => {
    if (typeof reply !== 'object' || reply === null) return
    const { id, value, error } = reply as Record<string, unknown>
    const entry = typeof id === 'string' ? waiting.get(id) : undefined
    if (!entry) return
    waiting.delete(id as string)
    if (error !== undefined) entry.reject(new Error(errorText(error)))
    else entry.resolve(value ?? null)
  })
}

/** Sends one request to the main window; resolves with the reply's value, rejects with its error. */
export function settingsRequest<T = unknown>(kind: string, value: unknown = null): Promise<T> {
  try {
    ensureReplyListener()
  } catch (failure) {
    replyListener = null
    return Promise.reject(new Error(errorText(failure)))
  }
  const id = globalThis.crypto.randomUUID()
  return new Promise<T>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | null = null
    const settle = (): void => {
      waiting.delete(id)
      if (timer !== null) clearTimeout(timer)
    }
    waiting.set(id, {
      resolve: (reply) => {
        settle()
        resolve(reply as T)
      },
      reject: (error) => {
        settle()
        reject(error)
      },
    })
    if (kind === 'bootstrap') {
      timer = setTimeout(() => waiting.get(id)?.reject(new Error(settingsTimeoutMessage(kind))), SETTINGS_BOOTSTRAP_TIMEOUT_MS)
    }
    emitEventTo('main', SETTINGS_REQUEST_EVENT, { id, kind, value, scope }).catch((failure: unknown) => {
      waiting.get(id)?.reject(new Error(errorText(failure)))
    })
  })
}

/** Loads through the main window and keeps the result: the context, the save base and the scope of later requests. */
export async function loadSettingsSnapshot(bootstrap = false): Promise<AppSnapshot> {
  const loaded = await settingsRequest<SettingsContext>(bootstrap ? 'bootstrap' : 'load')
  context = loaded
  saveBase = JSON.parse(JSON.stringify(loaded.snapshot.settings)) as AppSettings
  scope = loaded.scope
  return loaded.snapshot
}

/** The last loaded result, or null before the first load. */
export function settingsContext(): SettingsContext | null {
  return context
}

/** Sends the settings that changed since the last load or save; they become the new base once saved. */
export async function saveSettingsSnapshot(snapshot: AppSnapshot): Promise<void> {
  const patch: SettingsPatch = settingsDiff(saveBase ?? {}, snapshot.settings)
  await settingsRequest('save', patch)
  saveBase = JSON.parse(JSON.stringify(snapshot.settings)) as AppSettings
}

/** The settings window's store reaches its data through the main window. */
export const settingsSnapshotChannel: SnapshotChannel = {
  load: () => loadSettingsSnapshot(true),
  save: saveSettingsSnapshot,
}

/**
 * Runs one command of the settings pages: in the settings window the main window runs it (and
 * decides what is allowed); in any other window it is invoked directly. Note windows have no
 * request channel of their own for it yet and invoke directly too.
 */
export function settingsInvoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  if (isSettingsWindow()) return settingsRequest<T>('invoke', { command, args })
  return invoke<T>(command, args)
}

/** The main window runs a command for the settings window; anything off the list is refused. */
export function invokeForSettingsWindow(command: unknown, args: unknown): Promise<unknown> {
  if (!settingsInvokeAllowed(command)) return Promise.reject(new Error(SETTINGS_INVOKE_REFUSED_MESSAGE))
  if (!isInsideShell()) return Promise.resolve(null)
  const plainArgs = typeof args === 'object' && args !== null && !Array.isArray(args) ? (args as Record<string, unknown>) : {}
  return invoke(command, plainArgs)
}

/** Forgets the loaded context, the reply listener and the requests still waiting (between tests). */
export function resetSettingsChannel(): void {
  replyListener?.()
  replyListener = null
  waiting.clear()
  context = null
  saveBase = null
  scope = ''
}
