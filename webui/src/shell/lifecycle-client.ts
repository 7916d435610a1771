// The main window's side of the application's lifecycle: the heartbeat the native hang watchdog
// reads, reports of uncaught errors, acknowledgement of activations, and the quit sequence the
// native side asks for ("request-app-quit"), and the tray icon's clicks (the attention goes off, a
// click on pending messages is remembered for the next activation). The quit sequence: finish a recording with the user's consent, save
// (10 s), confirm unsaved changes (in the window when it can be shown within 3 s, else natively),
// `exit_app` (8 s), `recover_application` "quit" on any failure, and always `cancel_native_quit`.
// One quit sequence runs at a time; a second request joins the running one.
// Single script thread; everything here settles through promises and timers.

import {
  acknowledgeMainActivation,
  cancelNativeQuit,
  confirmUnsavedExit,
  DEFAULT_TIMEOUT_MESSAGE,
  exitApp,
  mainLifecycleHeartbeat,
  mainLifecycleProblem,
  onRequestAppQuit,
  onSurfaceActivation,
  onTrayIconClicked,
  recoverApplication,
  setTrayAttention,
  withTimeout,
} from '../bridge'

export const HEARTBEAT_INTERVAL_MS = 5000
export const QUIT_SAVE_TIMEOUT_MS = 10000
export const REVEAL_TIMEOUT_MS = 3000
export const EXIT_TIMEOUT_MS = 8000

export const QUIT_ACTION = '退出应用'
export const RECORDING_QUESTION = '当前正在录音或保存。需要先保存录音，再继续此操作。'
export const RECORDING_ACCEPT = '保存并继续'
export const RECORDING_TITLE = '正在录音'
export const SAVE_STILL_RUNNING = '保存仍在进行，暂时无法确认内容已写入本机'
export const MAIN_NOT_SHOWN = '主窗口未显示'
export const UNSAVED_TITLE = '内容尚未保存'

/** What the lifecycle client needs of the window it runs in. */
export interface LifecycleHost {
  /** The `app` store is ready (its snapshot loaded). */
  storeReady(): boolean
  hasUnsavedChanges(): boolean
  /** Writes everything pending; true only when all of it is written. */
  flushBeforeExit(): Promise<boolean>
  lastError(): string
  /** An in-window confirmation dialog is open. */
  confirmationOpen(): boolean
  /** Shows the in-window confirmation; true when accepted. */
  confirm(message: string, accept: string, title: string): Promise<boolean>
  /** Brings the panel (or the sign-in view) forward; rejects when the window cannot be shown. */
  revealMain(): Promise<void>
  /**
   * Shows the right surface for an activation; rejects when it cannot. `trayAttention`: the tray
   * icon was clicked while it showed pending messages since the last activation.
   */
  showSurface(id: number, trayAttention: boolean): Promise<void>
  /** The voice recording, once it exists. */
  recording?: { active(): boolean; finish(): Promise<boolean> }
}

/** The in-page question when the last edit could not be confirmed as written. */
export function unsavedQuestion(reason: string, action = QUIT_ACTION): string {
  return `内容尚未保存：${reason}。仍然可以${action}，但最后一次修改可能丢失。`
}

/** Starts the client; the returned function stops every listener and timer. */
export function startLifecycleClient(host: LifecycleHost): () => void {
  let beatRunning = false
  let quitRun: Promise<void> | null = null
  let trayClickedWithAttention = false

  function heartbeat(): void {
    if (beatRunning) return
    beatRunning = true
    const dirty = host.storeReady() && host.hasUnsavedChanges()
    mainLifecycleHeartbeat(dirty, host.confirmationOpen())
      .catch(() => undefined)
      .finally(() => {
        beatRunning = false
      })
  }

  /** True when it is fine to go on quitting: everything saved, or the user accepts the loss. */
  async function confirmSaved(): Promise<boolean> {
    if (!host.storeReady()) return true
    let reason: string
    try {
      if (await withTimeout(host.flushBeforeExit(), QUIT_SAVE_TIMEOUT_MS)) return true
      reason = host.lastError() || SAVE_STILL_RUNNING
    } catch (error) {
      // A save that is still running after 10 s has no error of its own to show.
      reason = host.lastError() || SAVE_STILL_RUNNING
      if (typeof error === 'string' && error !== '' && error !== DEFAULT_TIMEOUT_MESSAGE) reason = error
    }
    try {
      await withTimeout(host.revealMain(), REVEAL_TIMEOUT_MS)
    } catch {
      return confirmUnsavedExit()
    }
    return host.confirm(unsavedQuestion(reason), `仍要${QUIT_ACTION}`, UNSAVED_TITLE)
  }

  async function quitSequence(): Promise<void> {
    try {
      const recording = host.recording
      if (recording?.active()) {
        await host.revealMain().catch(() => undefined)
        if (!(await host.confirm(RECORDING_QUESTION, RECORDING_ACCEPT, RECORDING_TITLE))) return
        if (!(await recording.finish())) return
      }
      if (!(await confirmSaved())) return
      await withTimeout(exitApp(), EXIT_TIMEOUT_MS)
    } catch {
      await recoverApplication('quit').catch(() => undefined)
    } finally {
      await cancelNativeQuit().catch(() => undefined)
    }
  }

  function requestQuit(): Promise<void> {
    if (!quitRun) {
      quitRun = quitSequence().finally(() => {
        quitRun = null
      })
    }
    return quitRun
  }

  async function activate(id: number): Promise<void> {
    const trayAttention = trayClickedWithAttention
    trayClickedWithAttention = false
    try {
      await host.showSurface(id, trayAttention)
    } catch {
      await mainLifecycleProblem('startup').catch(() => undefined)
      await recoverApplication('activation').catch(() => undefined)
      return
    }
    if (id > 0) await acknowledgeMainActivation(id).catch(() => mainLifecycleProblem('error').catch(() => undefined))
  }

  const onError = (): void => void mainLifecycleProblem('error').catch(() => undefined)
  const onRejection = (): void => void mainLifecycleProblem('promise').catch(() => undefined)
  window.addEventListener('error', onError)
  window.addEventListener('unhandledrejection', onRejection)
  const stopQuit = onRequestAppQuit(() => void requestQuit())
  const stopActivation = onSurfaceActivation((id) => void activate(id))
  const stopTrayClicks = onTrayIconClicked((withAttention) => {
    if (withAttention) trayClickedWithAttention = true
    void setTrayAttention(false)
  })
  heartbeat()
  const timer = setInterval(heartbeat, HEARTBEAT_INTERVAL_MS)

  return () => {
    clearInterval(timer)
    stopQuit()
    stopActivation()
    stopTrayClicks()
    window.removeEventListener('error', onError)
    window.removeEventListener('unhandledrejection', onRejection)
  }
}
