// What the main window answers the settings window with: its data (without note texts for the
// bootstrap), saving a settings patch, the final flush, the panel's own settings, and the few native
// commands the settings pages may have run for them. Every answer is a success only when the store
// has really written what it holds.

import { BACKUP_RESTORE_COMMAND, invokeForSettingsWindow, PRIVACY_ACTION_COMMAND, type SettingsContext } from '../../bridge'
import { jsonCopy } from '../../model/actions/undo'
import type { AppSnapshot } from '../../model/records'
import { applySettingsPatch } from '../../model/settings-patch'
import type { AppStore } from '../../stores/app'
import type { SettingsHost } from '../settings-host'

export const MAIN_NOT_SAVED_MESSAGE = '主面板尚未保存'
export const PANEL_SETTING_REFUSED_MESSAGE = '不支持的面板设置'
export const RECORDING_NOT_SAVED_MESSAGE = '当前录音未能保存'

/** The panel settings the settings pages change through the main window. */
export interface PanelSettingActions {
  dock(mode: unknown): Promise<void> | void
  railWidthMode(mode: unknown): Promise<void> | void
  autoCollapse(on: boolean): Promise<void> | void
  toggleAlwaysTop(): Promise<void> | void
  resetLayout(): Promise<void> | void
}

export type SettingsHostStore = Pick<
  AppStore,
  | 'snapshot'
  | 'ready'
  | 'mutationsAllowed'
  | 'lastError'
  | 'dataTransferBusy'
  | 'saveNow'
  | 'hasUnsavedChanges'
  | 'flushBeforeExit'
  | 'setUiFont'
  | 'setUiFontSize'
  | 'setReadingPreferences'
  | 'replaceSnapshot'
  | 'applyPrivacySnapshot'
  | 'scheduleSave'
>

export interface MainSettingsHostNeeds {
  app: SettingsHostStore
  scope(): string
  /** The account's phone number as shown (an 11-digit number masked in its middle). */
  accountIdentifier(): string
  updates(): unknown
  panel: PanelSettingActions
  setAccountPhone(phone: string): void
  recording?: { active(): boolean; finish(): Promise<boolean> }
  /** Writes every open note window's pending edits. */
  flushNoteWindows?(): Promise<void>
}

export function createMainSettingsHost(needs: MainSettingsHostNeeds): SettingsHost {
  const { app } = needs

  /** Saves now; fails with the last error, or when anything stays unwritten. */
  async function saveAll(): Promise<void> {
    await app.saveNow()
    if (app.lastError) throw app.lastError
    if (app.hasUnsavedChanges()) throw MAIN_NOT_SAVED_MESSAGE
  }

  async function flush(): Promise<boolean> {
    await needs.flushNoteWindows?.()
    if (!(await app.flushBeforeExit())) throw app.lastError || MAIN_NOT_SAVED_MESSAGE
    return true
  }

  async function save(patch: unknown): Promise<void> {
    if (!app.ready || !app.mutationsAllowed || app.dataTransferBusy) throw app.lastError || MAIN_NOT_SAVED_MESSAGE
    const settings = app.snapshot.settings
    applySettingsPatch(settings, patch)
    app.setUiFont(settings.uiFontFamily ?? '')
    app.setUiFontSize(settings.uiFontSize ?? 13)
    app.setReadingPreferences({ uiChromeFontSize: settings.uiChromeFontSize, uiContrast: settings.uiContrast, uiTextColors: settings.uiTextColors })
    await saveAll()
  }

  async function recordingEnabled(on: boolean): Promise<void> {
    if (!on && needs.recording?.active() && !(await needs.recording.finish())) throw RECORDING_NOT_SAVED_MESSAGE
    app.snapshot.settings.quickRecordingEnabled = on
    app.scheduleSave(0)
  }

  async function action(name: unknown, value: unknown): Promise<void> {
    switch (name) {
      case 'dock':
        await needs.panel.dock(value)
        break
      case 'rail-width-mode':
        await needs.panel.railWidthMode(value)
        break
      case 'auto-collapse':
        await needs.panel.autoCollapse(value === true)
        break
      case 'always-top':
        await needs.panel.toggleAlwaysTop()
        break
      case 'reset-layout':
        await needs.panel.resetLayout()
        break
      case 'recording-enabled':
        await recordingEnabled(value === true)
        break
      case 'account-phone':
        needs.setAccountPhone(String(value ?? ''))
        break
      default:
        throw PANEL_SETTING_REFUSED_MESSAGE
    }
    await saveAll()
  }

  async function native(command: string, args: unknown): Promise<unknown> {
    if (command === BACKUP_RESTORE_COMMAND) {
      app.dataTransferBusy = true
      try {
        const result = (await invokeForSettingsWindow(command, args)) as { snapshot?: unknown } | null
        app.dataTransferBusy = false
        app.replaceSnapshot(result?.snapshot)
        return result
      } finally {
        app.dataTransferBusy = false
      }
    }
    if (command === PRIVACY_ACTION_COMMAND) {
      await flush()
      const result = await invokeForSettingsWindow(command, args)
      app.applyPrivacySnapshot(result)
      return result
    }
    return invokeForSettingsWindow(command, args)
  }

  return {
    scope: needs.scope,
    state: (): SettingsContext => ({
      snapshot: jsonCopy(app.snapshot) as AppSnapshot,
      scope: needs.scope(),
      accountIdentifier: needs.accountIdentifier(),
      updates: needs.updates(),
      recordingActive: needs.recording?.active() === true,
    }),
    save,
    flush,
    action,
    native,
  }
}
