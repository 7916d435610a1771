// Opening the settings window from the main window: one launch at a time. The store writes
// everything first; the panel is held open; the native side builds the window for a new attempt id;
// the launch is done when the window was already open or its page reports ready for that attempt.
// A launch that fails, times out (10 s) or loses its window releases the hold, cancels the attempt
// and says why.

import { cancelSettingsWindowOpen, errorText, listen, showSettingsWindow } from '../../bridge'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { senderOf } from '../host'
import type { SettingsWindowReady } from '../payloads'

export const SETTINGS_NOT_OPENED_TITLE = '设置尚未打开'
export const SETTINGS_WAIT_SAVE_MESSAGE = '请等待当前内容保存'
export const SETTINGS_OPEN_FAILED_TITLE = '设置打开失败'
export const SETTINGS_LAUNCH_TIMEOUT_MS = 10_000
export const SETTINGS_LAUNCH_TIMEOUT_MESSAGE = '设置窗口加载超时，已释放面板收起限制；请再次打开设置'
export const SETTINGS_CLOSED_EARLY_MESSAGE = '设置窗口在加载完成前已关闭'
export const MAIN_PAGE_CLOSED_MESSAGE = '主面板已关闭'

export interface SettingsLaunchNeeds {
  /** The store's final save; true when everything is written. */
  flushBeforeExit(): Promise<boolean>
  lastError(): string
  notice(title: string, message: string): void
  /** Holds the panel open (true) or lets it fold again (false). */
  holdPanel(held: boolean): void
}

export interface SettingsLauncher {
  /** Opens the settings window on `page`; a call while a launch runs joins it. */
  launch(page?: string): Promise<void>
  /** The settings window is gone: the hold ends and a launch still waiting fails. */
  windowClosed(): void
  /** The main page goes away: a launch still waiting fails. */
  dispose(): void
}

export function createSettingsLauncher(needs: SettingsLaunchNeeds): SettingsLauncher {
  let running: Promise<void> | null = null
  let abort: ((reason: string) => void) | null = null

  async function run(page?: string): Promise<void> {
    let flushed = false
    try {
      flushed = await needs.flushBeforeExit()
    } catch {
      flushed = false
    }
    if (!flushed) {
      needs.notice(SETTINGS_NOT_OPENED_TITLE, needs.lastError() || SETTINGS_WAIT_SAVE_MESSAGE)
      return
    }
    const attempt = globalThis.crypto.randomUUID()
    let stopListening = (): void => {}
    let timer: ReturnType<typeof setTimeout> | null = null
    const opened = new Promise<void>((resolve, reject) => {
      abort = reject
      stopListening = listen<SettingsWindowReady>(WINDOW_EVENTS.settingsWindowReady, (ready) => {
        if (senderOf(ready) !== WINDOW_LABELS.settings || ready?.attempt !== attempt) return
        if (typeof ready.error === 'string') reject(ready.error)
        else resolve()
      })
      timer = setTimeout(() => reject(SETTINGS_LAUNCH_TIMEOUT_MESSAGE), SETTINGS_LAUNCH_TIMEOUT_MS)
    })
    needs.holdPanel(true)
    try {
      const built = await Promise.race([showSettingsWindow(attempt, page), opened.then(() => false)])
      if (built) await opened
    } catch (failure) {
      needs.holdPanel(false)
      void cancelSettingsWindowOpen(attempt).catch(() => undefined)
      needs.notice(SETTINGS_OPEN_FAILED_TITLE, errorText(failure))
    } finally {
      opened.catch(() => undefined)
      stopListening()
      if (timer !== null) clearTimeout(timer)
      abort = null
    }
  }

  return {
    launch(page) {
      if (running) return running
      const current = run(page).finally(() => {
        if (running === current) running = null
      })
      running = current
      return current
    },
    windowClosed() {
      needs.holdPanel(false)
      abort?.(SETTINGS_CLOSED_EARLY_MESSAGE)
    },
    dispose() {
      abort?.(MAIN_PAGE_CLOSED_MESSAGE)
    },
  }
}
