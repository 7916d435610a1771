// The main window's shell around the panel: which surface the window shows for the account's state,
// revealing the panel (first reveal, activations, after a sign-in), folding or hiding it, the
// requests the native side sends, the keys, the notices and the save status. One instance lives
// for the life of the main window's page.

import { computed, onBeforeUnmount, ref, toRaw, watch, type Ref } from 'vue'
import {
  centerWindow,
  configureAccountSurface,
  consumeStartupForceReveal,
  errorText,
  focusMain,
  getStartupHealth,
  hideMain,
  hideWindow,
  isInsideShell,
  nativeDockingPresent,
  onFocusDraft,
  onQuickAddOpenFailed,
  onRequestPanelCollapse,
  onSettingsPanelHold,
  onSettingsWindowClosed,
  onTrayOpenSettings,
  prepareMainAfterLogin,
  setDesktopLayer,
  setTrayAttention,
  setWindowFocus,
  setWindowSize,
  settingsPanelHold,
  showLoginWindow,
  showMainAfterLogin,
  showWindow,
  clearWindowInteractiveRegion,
  recordRailGeometry,
  setWindowInteractiveRegion,
  snapCollapsedWindow,
} from '../bridge'
import type { MainWindowPhase } from '../account/main-window-flow'
import { useAccountSessionStore } from '../account/session-store'
import { todayKey } from '../model/days'
import { appPrompt, confirmAction } from '../shell/prompt'
import { hasCollapseBlockingOverlay, hasRegionClearingOverlay } from '../shell/overlays'
import { DISMISS_POPUPS_EVENT } from '../shell/popups'
import { setMainSurfaceHandler } from '../shell/main-lifecycle'
import { onSettingsPageRequested } from '../shell/settings-page-request'
import { useAppStore } from '../stores/app'
import type { PanelSettingActions } from '../window-requests/main/settings-host-source'
import { createSettingsLauncher } from '../window-requests/main/settings-launch'
import { CELEBRATION_MS, celebrationStyle, completesTheDay, todayCounts } from './celebration'
import { toggleAlwaysOnTop } from './always-on-top'
import { createPanelCollapser } from './collapse-or-hide'
import { startDayKeeper, suppressPageContextMenu } from './day-keeper'
import { requestUsageGuideFind } from './guide/find-request'
import { boardSelection, createKeyHandler, type TodoCommand } from './keyboard'
import { createPanelDocking } from './panel-docking'
import { createRegionTracker, measureDocumentRail } from './region/tracker'
import { startupHealthNotice } from './startup-health'
import { overdueReviewShown } from './reminders/center-state'
import { useReminders } from './reminders/use-reminders'
import { createToasts } from './toasts'

export const QUICK_ADD_FAILED_TITLE = '无法打开快速添加'
export const SAVE_SLOW_TEXT = '内容仍在保存，请稍候'
export const SAVE_DONE_TEXT = '内容已保存'
export const LOADING_TEXT = '正在打开Pemblor…'
/** Performance marks: the account's data is in the store; the panel's first frame after it. */
export const DATA_READY_MARK = 'velmora-data-ready'
export const PANEL_PAINTED_MARK = 'velmora-panel-painted'
const SAVE_SLOW_MS = 1200
const LOGIN_SIZE = { width: 460, height: 680 }
const DATA_PENDING_SIZE = { width: 460, height: 600 }
const RAIL_MODES = new Set(['rail', 'left-rail', 'top-rail'])

interface Flow {
  phase: Ref<MainWindowPhase>
}

/** Shows a window that the native side could not show itself: sized, centred, shown and focused. */
async function showSized(size: { width: number; height: number }): Promise<void> {
  await setWindowSize(size.width, size.height).catch(() => undefined)
  await centerWindow().catch(() => undefined)
  await showWindow().catch(() => undefined)
  await setWindowFocus().catch(() => undefined)
}

export function useMainPanel(flow: Flow) {
  const store = useAppStore()
  const session = useAccountSessionStore()
  const settings = computed(() => store.snapshot.settings)
  const dockMode = computed(() => String(settings.value.dockMode ?? 'rail'))
  const collapsed = computed(() => settings.value.isCollapsed === true && RAIL_MODES.has(dockMode.value))
  const editorOpen = ref(false)
  const settingsOpening = ref(false)
  // Set by the native side when the settings window closed itself over the panel; cleared once the
  // main window loses the focus.
  const settingsPanelHeld = ref(false)
  const celebrating = ref<'cat' | 'check' | null>(null)
  const saveLiveText = ref('')
  const cleanups: Array<() => void> = []
  let loginCompleted = false
  let healthShown = false

  const toasts = createToasts(() => !collapsed.value)

  function notice(title: string, message: string): void {
    toasts.show({ title, message })
  }

  const isBlocked = (): boolean => editorOpen.value || settingsOpening.value || settingsPanelHeld.value || hasCollapseBlockingOverlay()

  const region = createRegionTracker({
    insideShell: isInsideShell,
    loginRequired: () => session.requiresLogin,
    storeReady: () => store.ready,
    geometryChanging: () => docking.controller()?.geometryChanging() ?? false,
    dockMode: () => settings.value.dockMode,
    collapsedSetting: () => settings.value.isCollapsed === true,
    modalOverlayOpen: () => hasRegionClearingOverlay(),
    viewport: () => ({ width: window.innerWidth, height: window.innerHeight, scale: window.devicePixelRatio || 1 }),
    measure: measureDocumentRail,
    nextRender: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
    requestFrame: (run) => void requestAnimationFrame(run),
    setRegion: (request) => setWindowInteractiveRegion({ label: 'main', ...request }),
    clearRegion: () => clearWindowInteractiveRegion('main'),
    snapCollapsed: () => snapCollapsedWindow('main'),
    recordLeftRail: (left, width) => recordRailGeometry({ label: 'main', railLeft: left, railWidth: width }),
    now: () => Date.now(),
  })

  // A dialog over the panel takes the whole window's clicks: the region follows when one opens or closes.
  let coveredBefore = false
  const overlayWatch = new MutationObserver(() => {
    const covered = hasRegionClearingOverlay()
    if (covered === coveredBefore) return
    coveredBefore = covered
    region.schedule()
  })
  overlayWatch.observe(document.body, { childList: true, subtree: true })
  cleanups.push(() => overlayWatch.disconnect())

  const docking = createPanelDocking({
    settings: () => settings.value,
    save: () => store.scheduleWindowSave(),
    isBlocked,
    afterGeometry: () => region.schedule(true),
  })

  async function flushEdits(): Promise<boolean> {
    try {
      return await store.flushBeforeExit()
    } catch {
      return false
    }
  }

  const collapseOrHide = createPanelCollapser({
    signedIn: () => !session.requiresLogin,
    dockMode: () => settings.value.dockMode,
    nativeDocking: nativeDockingPresent,
    flush: flushEdits,
    closeGlobalOverlays: () => store.closeGlobalOverlays(),
    controller: async () => {
      const controller = await docking.ensure()
      if (!controller) throw '主面板尚未就绪'
      return controller
    },
    suspendSearch: () => store.suspendSearchSession(),
    closeMenus: () => store.closeTransientOverlays(),
    hideWindow: (animate) => hideMain(animate).catch(() => hideWindow()),
    toast: notice,
    errorText,
  })

  // ---- surfaces for the account's state -------------------------------------------------------

  // `bringForward`: an activation asked for the window, which the page then sizes, centres and shows
  // itself when the native side cannot. Otherwise the window stays as the native side placed it
  // (shown at start, or hidden by the user meanwhile).
  async function showLoginSurface(bringForward = false): Promise<void> {
    await configureAccountSurface(true).catch(() => undefined)
    await showLoginWindow().catch(() => (bringForward ? showSized(LOGIN_SIZE) : undefined))
  }

  async function showDataPendingSurface(bringForward = false): Promise<void> {
    await configureAccountSurface(true).catch(() => undefined)
    if (bringForward) await showSized(DATA_PENDING_SIZE)
  }

  /** The panel after a sign-in: an expanded, undocked panel of the remembered size. */
  async function openPanelAfterLogin(): Promise<void> {
    const s = settings.value
    const width = Math.max(Number(s.expandedWidth ?? s.width ?? 480) || 480, 420)
    const height = Math.max(Number(s.expandedHeight ?? s.height ?? 680) || 680, 560)
    await prepareMainAfterLogin(width, height).catch(() => hideWindow().catch(() => undefined))
    Object.assign(s, { width, height, expandedWidth: width, expandedHeight: height, isCollapsed: false, isSideDocked: false, isSideDockExpanded: false })
    void store.saveNow().catch(() => undefined)
    await configureAccountSurface(false).catch(() => undefined)
    await showMainAfterLogin().catch(() => showSized({ width, height }))
    await docking.ensure()
    ;(document.activeElement as HTMLElement | null)?.closest?.('.side-rail')?.dispatchEvent(new Event('blur'))
  }

  async function openPanel(force: boolean): Promise<void> {
    await configureAccountSurface(false).catch(() => undefined)
    if (loginCompleted) {
      loginCompleted = false
      await openPanelAfterLogin()
    } else {
      await docking.reveal(force)
    }
    region.start()
    if (!healthShown) {
      healthShown = true
      const health = startupHealthNotice(await getStartupHealth().catch(() => ({ databaseStatus: 'healthy' }) as never))
      if (health) notice(health.title, health.message)
    }
  }

  let pendingActivation = false

  watch(
    flow.phase,
    (phase, previous) => {
      if (phase === 'ready') {
        performance.mark(DATA_READY_MARK)
        const force = pendingActivation
        pendingActivation = false
        void (async () => openPanel(force || (await consumeStartupForceReveal().catch(() => false))))()
        return
      }
      if (previous === 'ready') {
        region.stop(true)
        docking.dispose()
      }
      if (phase === 'signed-out') void showLoginSurface()
      if (phase === 'ownership') void showDataPendingSurface()
    },
  )

  /** Waits until the window's state settles out of starting or opening. */
  function settled(): Promise<MainWindowPhase> {
    return new Promise((resolve) => {
      if (flow.phase.value !== 'starting' && flow.phase.value !== 'opening') return resolve(flow.phase.value)
      const stop = watch(flow.phase, (phase) => {
        if (phase === 'starting' || phase === 'opening') return
        stop()
        resolve(phase)
      })
    })
  }

  async function showSurfaceFor(_id: number, trayAttention: boolean): Promise<void> {
    if (flow.phase.value === 'starting' || flow.phase.value === 'opening') pendingActivation = true
    const phase = await settled()
    if (phase === 'signed-out') return showLoginSurface(true)
    if (phase === 'ownership') return showDataPendingSurface(true)
    await docking.reveal(true)
    if (trayAttention && store.pendingReminderCount > 0) await reminders.openReminderCenter()
    else toasts.showHeld()
  }
  setMainSurfaceHandler(showSurfaceFor)
  cleanups.push(() => setMainSurfaceHandler(null))

  // ---- native requests ------------------------------------------------------------------------

  const settingsLauncher = createSettingsLauncher({
    flushBeforeExit: flushEdits,
    lastError: () => store.lastError,
    notice,
    holdPanel: (held) => (settingsOpening.value = held),
  })
  cleanups.push(() => settingsLauncher.dispose())

  async function openSettings(page?: string): Promise<void> {
    if (flow.phase.value !== 'ready') {
      await focusMain().catch(() => undefined)
      return
    }
    await settingsLauncher.launch(page)
  }

  cleanups.push(
    onTrayOpenSettings(() => void openSettings()),
    onQuickAddOpenFailed((reason) => {
      if (!session.requiresLogin) notice(QUICK_ADD_FAILED_TITLE, reason)
    }),
    onRequestPanelCollapse(() => void collapseOrHide()),
    onFocusDraft(() => {
      void docking
        .controller()
        ?.expand()
        .catch(() => false)
        .then(() => document.querySelector<HTMLElement>('[data-composer-input]')?.focus())
    }),
    onSettingsWindowClosed(() => settingsLauncher.windowClosed()),
    onSettingsPanelHold((held) => (settingsPanelHeld.value = held)),
    onSettingsPageRequested((page) => void openSettings(page)),
  )
  void settingsPanelHold().then(
    (held) => (settingsPanelHeld.value = held),
    () => undefined,
  )

  const dayKeeper = startDayKeeper({
    ready: () => store.ready,
    profile: () => session.accountDataScope,
    today: todayKey,
    ensureOccurrences: () => void store.ensureCalendarRepeatOccurrences(),
  })
  cleanups.push(dayKeeper.stop)
  watch(
    () => store.ready,
    () => dayKeeper.check(),
  )

  const reminders = useReminders({
    // The panel phase means the session is signed in with its data loaded and nothing pending.
    active: () => flow.phase.value === 'ready' && session.ready && !session.requiresLogin && store.ready && !store.dataTransferBusy,
    collapsed,
    toasts,
    overdueReviewOpen: overdueReviewShown,
    runDayKeeper: () => dayKeeper.check(),
    expandPanel: async () => {
      if (collapsed.value) await docking.controller()?.expand().catch(() => false)
    },
    confirmSaved,
  })
  cleanups.push(reminders.dispose)

  document.addEventListener('contextmenu', suppressPageContextMenu, true)
  cleanups.push(() => document.removeEventListener('contextmenu', suppressPageContextMenu, true))

  const onNotice = (event: Event): void => {
    const detail = (event as CustomEvent<{ title?: unknown; message?: unknown }>).detail ?? {}
    notice(String(detail.title ?? ''), String(detail.message ?? ''))
  }
  window.addEventListener('velmora-notice', onNotice)
  cleanups.push(() => window.removeEventListener('velmora-notice', onNotice))

  // ---- keys -----------------------------------------------------------------------------------

  function visibleTodoIds(): string[] {
    const open = store.openTodos.map((todo) => todo.id)
    return settings.value.completedSectionExpanded === true ? [...open, ...store.completedTodos.map((todo) => todo.id)] : open
  }

  const onKey = createKeyHandler({
    confirmationOpen: () => appPrompt.value?.kind === 'confirm',
    foldsOnCommandKeys: () => nativeDockingPresent() && !session.requiresLogin && RAIL_MODES.has(dockMode.value),
    collapse: () => void collapseOrHide(),
    saveNow: () => {
      store.markActiveNoteSavePending()
      void store.flushPendingNoteUploads().finally(() => store.saveNow())
    },
    undoShown: () => store.undoNotice !== null,
    undo: () => store.undoLastAction(),
    openSearch: () => void store.beginSearchSession(),
    find: () => (store.usageGuideOpen ? requestUsageGuideFind() : void store.beginSearchSession()),
    escape: () => {
      if (store.appMenuOpen || store.addMenuOpen || store.openTodoMenuId !== null) {
        store.closeTransientOverlays()
        return true
      }
      if (store.searchOpen) {
        store.endSearchSession()
        return true
      }
      if (store.trashOpen || store.archiveOpen || store.reminderCenterOpen || store.tagManagerOpen || store.templateManagerOpen || store.usageGuideOpen) {
        store.closePanelPage()
        return true
      }
      return false
    },
    boardActive: () =>
      flow.phase.value === 'ready' &&
      !store.appMenuOpen &&
      !store.addMenuOpen &&
      store.openTodoMenuId === null &&
      !store.searchOpen &&
      !store.trashOpen &&
      !store.archiveOpen &&
      !store.reminderCenterOpen &&
      !store.tagManagerOpen &&
      !store.templateManagerOpen &&
      !store.usageGuideOpen &&
      !store.settingsOpen,
    visibleTodoIds,
    todoTitle: (id) => store.snapshot.todos.find((todo) => todo.id === id)?.title ?? '',
    toggleTodo: (id) => void store.toggleTodo(id),
    deleteTodo: (id) => store.deleteTodo(id),
    confirm: (message, accept, title) => confirmAction(message, accept, title),
    // The rows also read the older names of the two keys.
    todoCommand: (id: string, action: TodoCommand) =>
      window.dispatchEvent(new CustomEvent('velmora-todo-command', { detail: { id, action, todoId: id, command: action } })),
  })
  window.addEventListener('keydown', onKey)
  cleanups.push(() => window.removeEventListener('keydown', onKey))

  // The keyboard selection is marked on its row and kept in view.
  watch(boardSelection, (id, before) => {
    if (before) document.querySelector(`.todo-item[data-todo-id="${CSS.escape(before)}"]`)?.removeAttribute('data-keyboard-selected')
    const row = id ? document.querySelector<HTMLElement>(`.todo-item[data-todo-id="${CSS.escape(id)}"]`) : null
    row?.setAttribute('data-keyboard-selected', '')
    row?.scrollIntoView?.({ block: 'nearest' })
  })

  // ---- collapse, saving, celebration, restored settings ---------------------------------------

  watch(collapsed, (now) => {
    if (now) {
      window.dispatchEvent(new Event(DISMISS_POPUPS_EVENT))
      void store.flushPendingNoteUploads().catch(() => undefined)
      store.suspendSearchSession()
      store.weekReportOpen = false
    } else {
      void setTrayAttention(false)
      toasts.showHeld()
    }
  })

  watch(
    () => store.pendingReminderCount,
    (pending) => toasts.pendingChanged(pending),
  )

  let slowTimer: ReturnType<typeof setTimeout> | null = null
  watch(
    () => store.saving,
    (saving) => {
      if (slowTimer !== null) clearTimeout(slowTimer)
      slowTimer = null
      if (saving) {
        slowTimer = setTimeout(() => {
          if (store.saving && !store.lastError) saveLiveText.value = SAVE_SLOW_TEXT
        }, SAVE_SLOW_MS)
      } else if (saveLiveText.value === SAVE_SLOW_TEXT) saveLiveText.value = store.lastError ? '' : SAVE_DONE_TEXT
    },
  )

  let celebrationTimer: ReturnType<typeof setTimeout> | null = null
  watch(
    () => {
      if (!store.ready) return null
      const todoCategory = store.todoCategory as { id?: string } | null
      // Read unobserved, like the board's lists: a walk observing every field of thousands of
      // to-dos costs more than the walk. Every change of a record moves the revision.
      void store.todosRevision
      return todayCounts(toRaw(store.snapshot).todos, todoCategory?.id ?? null, settings.value, todayKey())
    },
    (after, before) => {
      if (!after || !before) return
      if (after.open > 0 && celebrating.value) {
        celebrating.value = null
        return
      }
      const todayScope = String(store.boardScope ?? 'today') === 'today'
      if (!completesTheDay(before, after, todayScope, settings.value.todayCompletionAnimation)) return
      const style = celebrationStyle(settings.value.todayCompletionAnimation)
      celebrating.value = style === 'off' ? null : style
      if (celebrationTimer !== null) clearTimeout(celebrationTimer)
      celebrationTimer = setTimeout(() => (celebrating.value = null), CELEBRATION_MS)
    },
  )

  watch(
    () => settings.value.migrationGeneration,
    (now, before) => {
      if (before === undefined || now === before || flow.phase.value !== 'ready') return
      void docking.recreate().then(
        (done) => {
          if (!done && isInsideShell()) notice('设置已恢复', '面板位置暂未应用，请重新打开Pemblor；数据已完整保留。')
        },
        () => notice('设置已恢复', '面板位置暂未应用，请重新打开Pemblor；数据已完整保留。'),
      )
    },
  )

  onBeforeUnmount(() => {
    for (const stop of cleanups.splice(0)) stop()
    if (slowTimer !== null) clearTimeout(slowTimer)
    if (celebrationTimer !== null) clearTimeout(celebrationTimer)
    toasts.dispose()
    region.stop(false)
    docking.dispose()
    void setTrayAttention(false)
  })

  async function expandPanel(): Promise<void> {
    await docking.controller()?.expand().catch(() => false)
  }

  /** The panel's settings as the settings window changes them through the main window. */
  const settingsActions: PanelSettingActions = {
    dock: async (mode) => void (await docking.controller()?.setDockMode(String(mode))),
    railWidthMode: async (mode) => void (await docking.controller()?.setSideRailWidthMode(mode === 'content' ? 'content' : 'fixed')),
    autoCollapse: async (on) => void (await docking.controller()?.setAutoCollapse(on)),
    toggleAlwaysTop: () => toggleAlwaysOnTop(store, setDesktopLayer),
    resetLayout: async () => void (await docking.controller()?.resetLayout()),
  }

  /** The save confirmation without asking: false (with a notice saying why) when edits are not written. */
  async function confirmSaved(): Promise<boolean> {
    if (await flushEdits()) return true
    notice('内容尚未保存', `${store.lastError || '保存仍在进行，暂时无法确认内容已写入本机'}。请稍后重试。`)
    return false
  }

  return {
    confirmSaved,
    settings,
    dockMode,
    collapsed,
    toasts,
    reminders,
    celebrating,
    saveLiveText,
    editorOpen,
    docking,
    region,
    collapseOrHide,
    openSettings,
    expandPanel,
    settingsActions,
    /** The sign-in screen hands over a login: the panel opens sized as after a sign-in. */
    loginCompleting: () => {
      loginCompleted = true
    },
  }
}

export type MainPanel = ReturnType<typeof useMainPanel>
