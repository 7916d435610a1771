// The page's half of the panel's docking: keeps the stored window settings in step with the native
// window, tells the native engine its policy whenever an input of it changes, collapses the docked
// panel once the pointer stayed away for the grace time, expands it on request, and resizes the
// window for dock-mode and rail-width changes.
//
// Everything runs on the page's single thread. Dock requests run one after another in a queue,
// rail-width changes in a chain of their own, reading-layout passes in a third; a generation counter
// (bumped by expand, collapse, dispose and time-outs) makes every stale asynchronous step stop.

import {
  clamp,
  clampRailWidth,
  collapsedLimit,
  collapsedWidth,
  configuredRailWidth,
  CONTENT_RAIL_WIDTH,
  DEFAULT_RAIL_TOP,
  defaultRailWidth,
  expandedFloor,
  expandedHeightOf,
  expandedSize,
  expandedWidthOf,
  FALLBACK_HEIGHT,
  FALLBACK_WIDTH,
  initialDockState,
  isDocked,
  isLeftMode,
  isRailMode,
  isSideMode,
  minExpandedWidth,
  MIN_HEIGHT,
  normalizeDockMode,
  normalizeRailOffset,
  placeTopRail,
  railMeasure,
  railWidth,
  scalePercent,
  writeDockState,
  type RailMeasure,
} from './rules'
import { documentPage } from './page'
import { nativeDockingPort } from './native-port'
import type {
  DockMode,
  DockState,
  DockingController,
  DockingOptions,
  DockingPage,
  DockingPort,
  SideRailWidthMode,
  WidgetMetrics,
  WindowPolicyRequest,
} from './types'

export const EXPAND_TIMEOUT_MESSAGE = '面板展开响应超时，请再次点击页签重试'
export const RAIL_WIDTH_BUSY_MESSAGE = '面板正在切换，请稍后调整页签宽度'
export const POLL_FAILURE_MESSAGE = '检查面板窗口状态失败'

export const EXIT_GRACE_MS = 120
export const POLL_MS = 120
export const BACKOFF_MS = 960
export const EVENT_HOLD_MS = 400
export const EXPAND_TIMEOUT_MS = 3000
export const POST_EXPAND_HOLD_MS = 300
const ACTIVATION_HOLD_MS = 5000
const INTERACTION_RELEASE_MS = 300
const MOVE_DEBOUNCE_MS = 260
const RESIZE_DEBOUNCE_MS = 80
const VIEWPORT_WATCH_MS = 1500
const TOP_RAIL_SETTLE_MS = 400

interface DockOptions {
  fromPointerExit?: boolean
  revealWindow?: boolean
  manual?: boolean
  policyReady?: Promise<unknown>
}

const delay = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms))
const now = (): number => Date.now()

/**
 * Creates the page's controller and restores the window's geometry; answers null outside the shell.
 * Rejects with the first failure of the start-up (after undoing what it set up).
 */
export async function createDockingController(options: DockingOptions): Promise<DockingController | null> {
  const port = options.port ?? nativeDockingPort()
  if (!port) return null
  const controller = new Controller(options, port, options.page ?? documentPage())
  await controller.start(options.restoreGeometry ?? true, options.startHidden ?? false)
  return controller.handle()
}

class Controller {
  private readonly s
  private state: DockState
  private generation = 0
  private disposed = false

  private transitioning = false
  private postExpandHoldUntil = 0
  private interactionBlocked = false
  private resizeEdgeHovered = false
  private editingBlocked = false
  private uiBlocked = false
  private activationHold = false
  private activationTimer: ReturnType<typeof setTimeout> | null = null
  private interactionRelease: ReturnType<typeof setTimeout> | null = null

  private exitTime: number | null = null
  private exitTimer: ReturnType<typeof setTimeout> | null = null
  private pollTimer: ReturnType<typeof setInterval> | null = null
  private polling = false
  private backoffUntil = 0
  private failureLogged = false
  private eventHoldUntil = 0
  private moveTimer: ReturnType<typeof setTimeout> | null = null
  private resizeTimer: ReturnType<typeof setTimeout> | null = null
  private dirty = false

  private dockQueue: Promise<unknown> = Promise.resolve()
  private queueGeneration = 0
  private expandRun: Promise<boolean> | null = null
  private cancelExpand: (() => void) | null = null
  private railChain: Promise<unknown> = Promise.resolve()
  private railChangeRunning: Promise<unknown> | null = null
  private readingChain: Promise<unknown> = Promise.resolve()
  private readingGeneration = 0
  private lastSettledRailWidth: number
  private stopWatcher: (() => void) | null = null
  private pendingTopRailOffset: number | null = null
  private pendingTopRailContentWidth: number | null = null
  private readonly unlisten: Array<() => void> = []

  constructor(
    private readonly options: DockingOptions,
    private readonly port: DockingPort,
    private readonly page: DockingPage,
  ) {
    this.s = options.settings
    this.s.dockMode = normalizeDockMode(this.s.dockMode)
    this.s.railOffset = normalizeRailOffset(this.s.railOffset)
    this.state = initialDockState(this.s)
    this.lastSettledRailWidth = railWidth(this.s)
  }

  // ---- derived values -------------------------------------------------------------------------

  private get mode(): DockMode {
    return normalizeDockMode(this.s.dockMode)
  }

  private held(): boolean {
    return (
      this.transitioning ||
      this.interactionBlocked ||
      this.resizeEdgeHovered ||
      this.editingBlocked ||
      this.uiBlocked ||
      this.activationHold ||
      now() < this.postExpandHoldUntil
    )
  }

  private blocked(): boolean {
    try {
      return this.options.isBlocked()
    } catch {
      return false
    }
  }

  private autoCollapseOn(): boolean {
    return this.s.isAutoSideCollapseEnabled !== false
  }

  private graceOver(): boolean {
    return this.exitTime !== null && now() - this.exitTime >= EXIT_GRACE_MS
  }

  private measureRail(): RailMeasure {
    return railMeasure(this.page.railTabRects(), this.page.viewportHeight())
  }

  // ---- policy, position, size -----------------------------------------------------------------

  private policy(width?: number, expandedWidth?: number): WindowPolicyRequest {
    const s = this.s
    return {
      enabled: this.autoCollapseOn() && s.isPinnedExpanded !== true,
      uiScalePercent: scalePercent(s),
      sideRailWidth: width ?? configuredRailWidth(s) ?? 0,
      expandedWidth: expandedWidth ?? expandedWidthOf(s, s.expandedWidth ?? s.width),
      suspended: this.interactionBlocked || this.resizeEdgeHovered || this.editingBlocked || this.uiBlocked || this.activationHold,
      transitioning: this.transitioning,
      dockMode: this.mode,
      pauseEdgeFullscreen: s.pauseEdgeFullscreen === true,
    }
  }

  private sendPolicy(width?: number, expandedWidth?: number): Promise<void> {
    return this.port.configureWindowPolicy(this.policy(width, expandedWidth))
  }

  private firePolicy(): void {
    void this.sendPolicy().catch(() => undefined)
  }

  private storePosition(m: WidgetMetrics): void {
    this.options.onTopEdge?.(Math.abs(m.top - m.workTop) * m.scaleFactor <= 1)
    this.s.left = m.left
    this.s.top = m.top
    this.s.physicalLeft = m.physicalLeft
    this.s.physicalTop = m.physicalTop
  }

  private rememberSize(width: number, height: number): void {
    if (width < expandedFloor(this.s) - 0.5) return
    const s = this.s
    if (s.width !== width || s.expandedWidth !== width || s.height !== height || s.expandedHeight !== height) this.dirty = true
    s.width = width
    s.expandedWidth = width
    s.height = height
    s.expandedHeight = height
  }

  private save(): void {
    this.dirty = false
    this.options.save()
  }

  private afterGeometry(): void {
    this.options.afterGeometry?.()
  }

  private setState(next: DockState): boolean {
    this.state = next
    return writeDockState(this.s, next)
  }

  private holdEvents(): void {
    this.eventHoldUntil = now() + EVENT_HOLD_MS
  }

  private async minimumExpanded(): Promise<void> {
    await this.port.setMinSize({ width: minExpandedWidth(this.s), height: MIN_HEIGHT })
  }

  private forgetExit(): void {
    this.exitTime = null
    if (this.exitTimer !== null) clearTimeout(this.exitTimer)
    this.exitTimer = null
  }

  // ---- the exit check -------------------------------------------------------------------------

  private armExit(): void {
    if (this.exitTime === null) this.exitTime = now()
    if (this.exitTimer !== null) clearTimeout(this.exitTimer)
    const rest = Math.max(0, EXIT_GRACE_MS - (now() - this.exitTime))
    this.exitTimer = setTimeout(() => {
      this.exitTimer = null
      void this.exitCheck().catch(() => this.pollFailed())
    }, rest)
  }

  private pollFailed(): void {
    if (!this.failureLogged) console.warn(POLL_FAILURE_MESSAGE)
    this.failureLogged = true
    this.backoffUntil = now() + BACKOFF_MS
  }

  private async exitCheck(): Promise<void> {
    if (!this.autoCollapseOn() || this.state !== 'docked-expanded' || this.s.isPinnedExpanded === true) return
    if (this.held() || this.blocked()) return
    const started = this.generation
    const m = await this.port.widgetMetrics()
    if (started !== this.generation) return
    if (m.anyButtonDown || m.cursorInside || !isDocked(this.mode, m) || this.held() || this.blocked()) {
      this.forgetExit()
      return
    }
    if (this.exitTime === null) this.exitTime = now()
    if (this.graceOver()) await this.dock(false, true, { fromPointerExit: true })
    else this.armExit()
  }

  // ---- the dock queue -------------------------------------------------------------------------

  /** Queues a collapse or expansion; stale requests are dropped when their turn comes. */
  private dock(expand: boolean, resize = true, options: DockOptions = {}): Promise<void> {
    const generation = this.generation
    const queued = this.queueGeneration
    const run = this.dockQueue.then(async () => {
      if (generation !== this.generation || queued !== this.queueGeneration) return
      if (!expand && !options.manual && this.held()) return
      await this.dockRun(expand, resize, options, generation)
    })
    this.dockQueue = run.catch(() => undefined)
    return run
  }

  private async dockRun(expand: boolean, resize: boolean, options: DockOptions, generation: number): Promise<void> {
    const s = this.s
    const mode = this.mode
    await options.policyReady
    const m = await this.port.widgetMetrics()
    if (generation !== this.generation) return
    if (!expand && m.anyButtonDown) return
    if (options.fromPointerExit && (m.cursorInside || !this.graceOver() || this.held() || this.blocked())) return
    const docked = isDocked(mode, m)
    if (!expand && resize && this.state !== 'docked-collapsed' && !docked) {
      this.setState('free')
      this.storePosition(m)
      this.save()
      return
    }
    const rail = this.measureRail()
    if (isRailMode(mode) && mode !== 'top-rail' && !expand && this.state !== 'docked-collapsed' && rail.measured) {
      s.railPhysicalTop = m.physicalTop + rail.top * m.scaleFactor
      s.railOffset = rail.top
    }
    if (isRailMode(mode) && s.railPhysicalTop === undefined) s.railPhysicalTop = m.physicalTop + rail.top * m.scaleFactor

    const floor = expandedFloor(s)
    const base = s.expandedWidth ?? s.width ?? (m.width >= floor - 0.5 ? m.width : FALLBACK_WIDTH)
    const targetWidth = expand || !isSideMode(mode) ? expandedWidthOf(s, base) : collapsedWidth(s)
    const targetHeight = Math.min(expandedHeightOf(s.expandedHeight ?? s.height ?? m.height), m.workHeight)
    const ratio = (m.width * m.scaleFactor) / Math.max(1, this.page.viewportWidth())

    let topRail: { panelLeft: number; offset: number; stripLeft: number } | null = null
    if (mode === 'top-rail') {
      const strip = this.page.railBox()
      const stripLeft = this.pendingTopRailOffset ?? strip?.left ?? s.topRailOffset ?? 0
      this.pendingTopRailOffset = null
      const content = this.pendingTopRailContentWidth
      const stripWidth = Math.min(
        content !== null ? content - 2 : strip?.width ?? this.page.viewportWidth(),
        Math.max(1, (targetWidth * m.scaleFactor) / ratio - 2),
      )
      const areaLeft = m.workLeft * m.scaleFactor
      const areaRight = (m.workLeft + m.workWidth) * m.scaleFactor
      const placement = placeTopRail(m.physicalLeft + stripLeft * ratio, stripWidth * ratio, targetWidth * m.scaleFactor, areaLeft, areaRight)
      topRail = { ...placement, stripLeft: m.physicalLeft + stripLeft * ratio }
    }

    const changed =
      Math.abs(m.width - targetWidth) > 0.75 ||
      Math.abs(m.height - targetHeight) > 0.75 ||
      (topRail !== null && Math.abs(m.physicalLeft - topRail.panelLeft) > 0.75) ||
      !docked
    if (resize) this.rememberSize(m.width, m.height)
    if (!expand && !options.manual && (this.held() || this.blocked() || (options.fromPointerExit && this.exitTime === null))) return

    const target: DockState = expand ? 'docked-expanded' : 'docked-collapsed'
    const stateChange = target !== this.state
    if (stateChange || changed || !isRailMode(mode)) {
      this.holdEvents()
      const scale = m.scaleFactor
      if (expand && isSideMode(mode) && s.railPhysicalTop !== undefined) {
        const top = clamp(s.railPhysicalTop / scale - DEFAULT_RAIL_TOP, m.workTop, m.workTop + m.workHeight - targetHeight)
        if (Math.abs(top - m.top) > 0.01) await this.port.setPhysicalPosition(m.physicalLeft, Math.round(top * scale))
      }
      if (!expand && isSideMode(mode)) await this.port.setMinSize({ width: 48, height: 200 })
      if (!expand && !options.manual && (this.held() || this.blocked())) {
        if (isRailMode(mode)) await this.minimumExpanded()
        return
      }
      const previous = this.state
      if (expand) {
        this.setState(target)
        await this.page.nextRender()
      }
      let answer: WidgetMetrics
      try {
        answer = await this.port.dockWindow({
          label: 'main',
          expanded: expand,
          width: targetWidth,
          height: targetHeight,
          revealWindow: options.revealWindow !== false,
          ...(topRail ? { topRailLeft: Math.round(topRail.panelLeft) } : {}),
        })
      } catch (failure) {
        if (expand) this.setState(previous)
        throw failure
      }
      if (topRail) s.topRailOffset = (topRail.stripLeft - answer.physicalLeft) / ratio
      if (!expand && answer.anyButtonDown) {
        if (isRailMode(mode)) await this.minimumExpanded()
        return
      }
      this.setState(target)
      this.storePosition(answer)
      if (isSideMode(mode) && s.railPhysicalTop !== undefined) this.placeRail(expand, answer, targetHeight, rail)
      this.afterGeometry()
      if (expand) await this.minimumExpanded()
    } else {
      if (topRail) s.topRailOffset = topRail.offset / ratio
      this.setState(target)
      this.storePosition(m)
    }
    if (stateChange || changed) this.save()
  }

  /** Keeps the rail's tabs where the user left them on screen while the window changes size. */
  private placeRail(expand: boolean, m: WidgetMetrics, height: number, rail: RailMeasure): void {
    const s = this.s
    const scale = m.scaleFactor
    const railTop = s.railPhysicalTop as number
    if (expand) {
      s.railOffset = clamp((railTop - m.physicalTop) / scale, 0, Math.max(0, height - rail.height))
      return
    }
    const offset = s.railOffset ?? rail.top
    const top = clamp(
      railTop - offset * scale,
      m.workTop * scale - offset * scale,
      (m.workTop + m.workHeight) * scale - offset * scale - rail.height * scale,
    )
    void this.port.setPhysicalPosition(m.physicalLeft, Math.round(top)).catch(() => undefined)
    s.top = top / scale
    s.physicalTop = Math.round(top)
    s.railPhysicalTop = top + offset * scale
  }

  private markCollapsed(m: WidgetMetrics): void {
    const s = this.s
    if (isSideMode(this.mode)) {
      const rail = this.measureRail()
      const offset = rail.measured ? rail.top : s.railOffset ?? DEFAULT_RAIL_TOP
      s.railOffset = offset
      s.railPhysicalTop = m.physicalTop + offset * m.scaleFactor
    }
    this.setState('docked-collapsed')
    this.storePosition(m)
    this.afterGeometry()
    this.save()
  }

  // ---- the poll -------------------------------------------------------------------------------

  private async poll(): Promise<void> {
    if (this.polling || this.transitioning || now() < this.backoffUntil) return
    this.polling = true
    try {
      await this.pollOnce()
      this.failureLogged = false
    } catch {
      this.pollFailed()
    } finally {
      this.polling = false
    }
  }

  private async pollOnce(): Promise<void> {
    const s = this.s
    if (!(await this.port.isVisible())) {
      this.backoffUntil = now() + BACKOFF_MS
      return
    }
    const blocked = this.blocked()
    if (this.uiBlocked !== blocked) {
      this.uiBlocked = blocked
      this.firePolicy()
    }
    if ((this.state === 'docked-expanded' && !this.autoCollapseOn()) || blocked) {
      this.forgetExit()
      return
    }
    const generation = this.generation
    const m = await this.port.widgetMetrics()
    if (generation !== this.generation || this.transitioning) return
    if (this.activationHold && m.cursorInside) {
      this.endActivationHold()
      this.forgetExit()
      this.firePolicy()
    }
    if (m.anyButtonDown || now() < this.eventHoldUntil) {
      this.forgetExit()
      return
    }
    if (this.editingBlocked && !m.cursorInside && !this.blocked()) {
      this.editingBlocked = false
      this.firePolicy()
    }
    if (this.held() || this.blocked()) {
      this.forgetExit()
      return
    }
    const mode = this.mode
    const docked = isDocked(mode, m)
    if (isRailMode(mode) && mode !== 'top-rail' && docked) {
      if (m.width <= collapsedLimit(s)) {
        if (this.state !== 'docked-collapsed') this.markCollapsed(m)
        return
      }
      if (this.state === 'docked-collapsed' && m.width >= expandedFloor(s) - 0.5) {
        this.setState('docked-expanded')
        this.storePosition(m)
        this.rememberSize(m.width, m.height)
        this.save()
        this.afterGeometry()
      }
    }
    if (this.state !== 'docked-collapsed') {
      if (this.setState(docked ? 'docked-expanded' : 'free')) {
        this.storePosition(m)
        this.save()
      }
    }
    if (this.state !== 'docked-expanded' || !this.autoCollapseOn() || s.isPinnedExpanded === true || m.cursorInside) {
      this.forgetExit()
      return
    }
    if (this.exitTime === null) this.exitTime = now()
    if (!this.graceOver()) return
    if (!isRailMode(mode)) {
      await this.dock(false, true, { fromPointerExit: true })
      return
    }
    const collapsed = await this.port.autoCollapseWindow(true)
    if (generation !== this.generation || this.transitioning) return
    if (collapsed) {
      this.markCollapsed(await this.port.widgetMetrics())
      return
    }
    await this.exitCheck()
  }

  // ---- expand and collapse --------------------------------------------------------------------

  expand(revealWindow: boolean): Promise<boolean> {
    this.backoffUntil = 0
    if (this.railChangeRunning) {
      const running = this.railChangeRunning
      return running.catch(() => undefined).then(() => this.expand(revealWindow))
    }
    if (this.expandRun) return this.expandRun
    const generation = ++this.generation
    this.transitioning = true
    this.forgetExit()
    const run = new Promise<boolean>((resolve, reject) => {
      const timer = setTimeout(() => {
        if (generation !== this.generation) return
        this.generation += 1
        this.transitioning = false
        this.expandRun = null
        this.cancelExpand = null
        this.queueGeneration += 1
        this.dockQueue = Promise.resolve()
        this.firePolicy()
        reject(EXPAND_TIMEOUT_MESSAGE)
      }, EXPAND_TIMEOUT_MS)
      this.cancelExpand = () => {
        clearTimeout(timer)
        resolve(false)
      }
      this.expandWork(generation, revealWindow).then(
        (expanded) => {
          clearTimeout(timer)
          resolve(expanded)
        },
        (failure: unknown) => {
          clearTimeout(timer)
          reject(failure)
        },
      )
    })
    this.expandRun = run
    return run
  }

  private async expandWork(generation: number, revealWindow: boolean): Promise<boolean> {
    const current = (): boolean => generation === this.generation
    try {
      const policy = this.sendPolicy()
      let expanded = false
      if (this.s.isCollapsed === true || this.state === 'docked-collapsed') {
        await this.dock(true, true, { revealWindow, policyReady: policy })
        expanded = current()
      } else {
        await policy
        const m = await this.port.widgetMetrics()
        if (!current()) return false
        if (m.width < expandedFloor(this.s) - 0.5) {
          await this.dock(true, true, { revealWindow })
          expanded = current()
        }
      }
      if (!current()) return false
      await this.page.nextRender()
      if (expanded) {
        this.postExpandHoldUntil = now() + POST_EXPAND_HOLD_MS
        setTimeout(() => this.firePolicy(), POST_EXPAND_HOLD_MS)
      }
      return expanded
    } finally {
      if (current()) {
        this.transitioning = false
        this.expandRun = null
        this.cancelExpand = null
        this.firePolicy()
        this.afterGeometry()
      }
    }
  }

  async collapse(): Promise<void> {
    if (this.expandRun) await this.expandRun.catch(() => undefined)
    this.forgetExit()
    this.endActivationHold()
    for (let attempt = 0; attempt < 50; attempt += 1) {
      const m = await this.port.widgetMetrics()
      if (!m.anyButtonDown) {
        this.generation += 1
        await this.dock(false, false, { manual: true })
        this.firePolicy()
        this.afterGeometry()
        return
      }
      await delay(20)
    }
  }

  // ---- holds and blocks -----------------------------------------------------------------------

  holdForActivation(timed: boolean): void {
    this.activationHold = true
    if (this.activationTimer !== null) clearTimeout(this.activationTimer)
    this.activationTimer = null
    if (timed) {
      this.activationTimer = setTimeout(() => {
        this.activationTimer = null
        this.activationHold = false
        this.firePolicy()
        void this.exitCheck().catch(() => this.pollFailed())
      }, ACTIVATION_HOLD_MS)
    }
    this.forgetExit()
    this.firePolicy()
  }

  private endActivationHold(): boolean {
    if (this.activationTimer !== null) clearTimeout(this.activationTimer)
    this.activationTimer = null
    const was = this.activationHold
    this.activationHold = false
    return was
  }

  releaseActivationHold(): void {
    if (this.endActivationHold()) this.firePolicy()
  }

  pointerEntered(): void {
    this.backoffUntil = 0
    this.forgetExit()
  }

  pointerLeft(): void {
    if (this.exitTimer !== null) clearTimeout(this.exitTimer)
    this.exitTimer = null
    if (!this.autoCollapseOn() || this.held()) return
    this.armExit()
  }

  setInteractionBlocked(blocked: boolean): void {
    if (this.interactionRelease !== null) clearTimeout(this.interactionRelease)
    this.interactionRelease = null
    if (!blocked && this.interactionBlocked) {
      this.afterGeometry()
      this.interactionRelease = setTimeout(() => {
        this.interactionRelease = null
        this.interactionBlocked = false
        this.firePolicy()
        void this.exitCheck().catch(() => this.pollFailed())
      }, INTERACTION_RELEASE_MS)
      return
    }
    this.interactionBlocked = blocked
    if (blocked) this.forgetExit()
    this.firePolicy()
    if (!blocked) void this.exitCheck().catch(() => this.pollFailed())
  }

  setResizeEdgeHovered(hovered: boolean): void {
    if (this.resizeEdgeHovered === hovered) return
    this.resizeEdgeHovered = hovered
    if (hovered) this.forgetExit()
    this.firePolicy()
    if (!hovered) void this.exitCheck().catch(() => this.pollFailed())
  }

  setFlag(flag: 'editingBlocked' | 'uiBlocked', value: boolean): void {
    if (this[flag] === value) return
    this[flag] = value
    if (value) this.forgetExit()
    this.firePolicy()
  }

  async setAutoCollapse(on: boolean): Promise<void> {
    this.s.isAutoSideCollapseEnabled = on
    if (!on) this.forgetExit()
    this.firePolicy()
    this.save()
    if (on) return
    let narrow = false
    if (this.state !== 'docked-collapsed') {
      const m = await this.port.widgetMetrics()
      narrow = m.width < expandedFloor(this.s) - 0.5
    }
    if (this.state === 'docked-collapsed' || narrow) await this.expand(true)
  }

  async setPauseFullscreen(on: boolean): Promise<void> {
    this.s.pauseEdgeFullscreen = on
    await this.sendPolicy()
    this.save()
  }

  // ---- dock mode ------------------------------------------------------------------------------

  async setDockMode(value: string): Promise<void> {
    if (this.railChangeRunning) await this.railChangeRunning.catch(() => undefined)
    const mode = normalizeDockMode(value)
    const old = this.mode
    if (mode === old) return
    const s = this.s
    const sideChanged = isLeftMode(mode) !== isLeftMode(old)
    this.forgetExit()
    const wasBlocked = this.uiBlocked
    this.uiBlocked = true
    try {
      await this.sendPolicy()
      if (this.state === 'docked-collapsed' || s.isCollapsed === true) await this.expand(true)
      const t = await this.port.widgetMetrics()
      const oldRail = railWidth(s)
      const oldExpanded = expandedWidthOf(s, s.expandedWidth ?? s.width)
      const wasSide = isSideMode(old)
      s.dockMode = mode
      if (isSideMode(mode) && !wasSide && s.sideRailWidthMode === 'content') {
        s.sideRailContentWidth = clampRailWidth(Math.min(CONTENT_RAIL_WIDTH, Math.floor(oldRail + Math.max(0, t.workWidth - oldExpanded))))
        this.page.setRailWidthStyle(railWidth(s))
      }
      const shift = railWidth(s) - oldRail
      if (shift !== 0) {
        s.width = oldExpanded + shift
        s.expandedWidth = oldExpanded + shift
        if (shift < 0) await this.minimumExpanded()
      }
      if (mode === 'top-rail') {
        delete s.topRailOffset
        delete s.topRailAnchor
        this.page.dispatch('velmora-top-rail-measure')
      }
      if (isRailMode(mode)) s.railPhysicalTop = t.physicalTop + DEFAULT_RAIL_TOP * t.scaleFactor
      else delete s.railPhysicalTop
      s.railOffset = DEFAULT_RAIL_TOP
      await this.sendPolicy()
      if (sideChanged || mode === 'top-rail' || (shift !== 0 && this.state === 'docked-expanded')) {
        await this.dock(true, false, { revealWindow: true })
      } else if (shift !== 0) {
        await this.port.setSize(expandedSize(s))
        await this.minimumExpanded()
      }
      const fresh = await this.port.widgetMetrics()
      this.setState(isDocked(mode, fresh) ? 'docked-expanded' : 'free')
      this.storePosition(fresh)
      this.save()
    } finally {
      this.uiBlocked = wasBlocked || this.blocked()
      this.firePolicy()
    }
  }

  // ---- rail width -----------------------------------------------------------------------------

  railWidthChange(width: number | null | undefined, mode: SideRailWidthMode | undefined): Promise<void> {
    const run = this.railChain.then(() => this.railWidthRun(width, mode))
    this.railChain = run.catch(() => undefined)
    return run
  }

  private async railWidthRun(width: number | null | undefined, modeRequest: SideRailWidthMode | undefined): Promise<void> {
    // A change asked for while an expand runs is refused at once rather than after it.
    if (this.transitioning && isSideMode(this.mode)) throw RAIL_WIDTH_BUSY_MESSAGE
    await this.dockQueue
    const s = this.s
    const storedMode: SideRailWidthMode = s.sideRailWidthMode === 'content' ? 'content' : 'fixed'
    const mode: SideRailWidthMode = modeRequest ?? 'fixed'
    const modeChanged = mode !== storedMode
    if (typeof width === 'number' && modeChanged) return
    if (modeRequest !== undefined && !modeChanged) return
    if (!isSideMode(this.mode)) {
      if (modeChanged) {
        s.sideRailWidthMode = mode
        this.page.setRailWidthStyle(configuredRailWidth(s))
        this.save()
      }
      return
    }
    if (this.transitioning) throw RAIL_WIDTH_BUSY_MESSAGE
    const a = railWidth(s)
    const storedWidth = typeof s.sideRailWidth === 'number' && Number.isFinite(s.sideRailWidth) ? clampRailWidth(s.sideRailWidth) : null
    const isDefault = mode === 'fixed' && (width === null || (width === undefined && storedWidth === null))
    const c = typeof width === 'number' ? width : mode === 'content' ? CONTENT_RAIL_WIDTH : storedWidth ?? defaultRailWidth(s)

    this.transitioning = true
    const running = this.railWidthApply(a, c, isDefault, mode, modeChanged, width === null)
    this.railChangeRunning = running
    try {
      await running
    } finally {
      this.railChangeRunning = null
    }
  }

  private async railWidthApply(
    a: number,
    c: number,
    isDefault: boolean,
    mode: SideRailWidthMode,
    modeChanged: boolean,
    widthWasNull: boolean,
  ): Promise<void> {
    const s = this.s
    try {
      const collapsed = this.state === 'docked-collapsed'
      if (!collapsed) await this.sendPolicy()
      const info = await this.port.widgetMetrics()
      if (!collapsed && info.width < 180) this.setState('docked-collapsed')
      const d = this.state === 'docked-collapsed' ? expandedSize(s) : await this.port.outerSize()
      const max = Math.floor(a + Math.max(0, info.workWidth - d.width))
      const p = Math.min(c, max)
      const stored = isDefault && p === c ? null : p
      const apply = (): void => {
        s.sideRailWidthMode = mode
        if (mode === 'content') s.sideRailContentWidth = p
        else if (stored === null) delete s.sideRailWidth
        else s.sideRailWidth = stored
        this.page.setRailWidthStyle(stored === null && mode === 'fixed' ? null : p)
        this.save()
      }
      if (Math.abs(p - a) < 0.01) {
        if (modeChanged || widthWasNull) apply()
        return
      }
      const newWidth = d.width + p - a
      const pct = scalePercent(s)
      if (this.state === 'docked-collapsed') {
        await this.sendPolicy(stored ?? 0, newWidth)
        await this.port.setMinSize({ width: Math.min(p + (6 * pct) / 100, collapsedWidth(s)), height: 200 })
        const answer = await this.port.dockWindow({
          label: 'main',
          expanded: false,
          width: p + (6 * pct) / 100,
          height: d.height,
          revealWindow: false,
          resizeSideRail: true,
        })
        this.storePosition(answer)
        s.width = newWidth
        s.expandedWidth = newWidth
        apply()
        return
      }
      const watcher = this.watchViewport()
      this.page.setLayoutPending(this.page.viewportWidth())
      this.holdEvents()
      const narrowing = p < a
      try {
        await this.sendPolicy(stored ?? 0, newWidth)
        if (narrowing) await this.port.setMinSize({ width: 360 + p - 56, height: MIN_HEIGHT })
        const answer = await this.port.dockWindow({
          label: 'main',
          expanded: true,
          width: newWidth,
          height: d.height,
          revealWindow: false,
          resizeSideRail: true,
        })
        await watcher.done.catch((failure: unknown) => console.warn('side rail viewport', failure))
        s.width = newWidth
        s.expandedWidth = newWidth
        this.storePosition(answer)
        apply()
        if (!narrowing) await this.port.setMinSize({ width: 360 + p - 56, height: MIN_HEIGHT }).catch((f: unknown) => console.warn('side rail minimum', f))
      } catch (failure) {
        await this.sendPolicy().catch(() => undefined)
        await this.port
          .dockWindow({ label: 'main', expanded: true, width: d.width, height: d.height, revealWindow: false, resizeSideRail: true })
          .catch(() => undefined)
        await this.minimumExpanded().catch((f: unknown) => console.warn('side rail rollback', f))
        throw failure
      } finally {
        watcher.cancel()
      }
    } finally {
      this.page.setLayoutPending(null)
      this.transitioning = false
      await this.sendPolicy().catch((f: unknown) => console.warn('side rail policy', f))
      await this.page.nextRender()
      this.afterGeometry()
    }
  }

  /** Settles once the page's viewport matches the window's inner width (logical points). */
  private watchViewport(): { done: Promise<boolean>; cancel: () => void } {
    this.stopWatcher?.()
    let settle: (value: boolean) => void = () => undefined
    let fail: (reason: unknown) => void = () => undefined
    const done = new Promise<boolean>((resolve, reject) => {
      settle = resolve
      fail = reject
    })
    let innerWidth: number | null = null
    void this.port.innerSize().then(
      (size) => {
        innerWidth = size.width
        check()
      },
      () => undefined,
    )
    const check = (): void => {
      if (innerWidth !== null && Math.abs(this.page.viewportWidth() - innerWidth) <= 1) finish(() => settle(true))
    }
    const stopResize = this.page.listen('resize', check)
    const timer = setTimeout(() => {
      finish(() => fail(`页签尺寸同步超时：窗口客户区 ${innerWidth ?? 0}px，WebView 视口 ${this.page.viewportWidth()}px`))
    }, VIEWPORT_WATCH_MS)
    let finished = false
    const finish = (outcome: () => void): void => {
      if (finished) return
      finished = true
      clearTimeout(timer)
      stopResize()
      if (this.stopWatcher === cancel) this.stopWatcher = null
      outcome()
    }
    const cancel = (): void => finish(() => settle(false))
    this.stopWatcher = cancel
    return { done, cancel }
  }

  // ---- reading layout, reset ------------------------------------------------------------------

  readingLayout(detail: { railTabSizePercent?: unknown; deferRailLayout?: () => () => void }): void {
    const s = this.s
    const oldRail = railWidth(s)
    const oldPct = scalePercent(s)
    if (detail.railTabSizePercent !== undefined) s.railTabSizePercent = detail.railTabSizePercent
    const passOwed = scalePercent(s) !== oldPct
    const generation = ++this.readingGeneration
    this.stopWatcher?.()
    const mode = this.mode
    let release: (() => void) | null = null
    if (passOwed && mode !== 'top-rail') {
      release = detail.deferRailLayout?.() ?? null
      if (isRailMode(mode) && this.state !== 'docked-collapsed') this.page.setLayoutPending(this.page.viewportWidth())
    }
    const newRail = railWidth(s)
    if (newRail !== oldRail && mode !== 'top-rail') {
      const width = Math.max(304, (s.expandedWidth ?? s.width ?? FALLBACK_WIDTH) - oldRail) + newRail
      s.width = width
      s.expandedWidth = width
    }
    const run = this.readingChain.then(async () => {
      if (generation !== this.readingGeneration) return
      try {
        await this.sendPolicy()
        if (this.state === 'docked-collapsed') {
          if (!isSideMode(mode)) await this.dock(false, false, { manual: true })
        } else if (passOwed) {
          if (this.state === 'docked-expanded') {
            if (newRail < this.lastSettledRailWidth) await this.minimumExpanded()
            await this.dock(true, false, { revealWindow: false })
          } else {
            if (mode !== 'top-rail') await this.port.setSize(expandedSize(s))
            await this.minimumExpanded()
          }
          const size = await this.port.outerSize()
          this.rememberSize(size.width, size.height)
          this.save()
        }
        this.lastSettledRailWidth = newRail
      } catch (failure) {
        console.warn('rail size geometry', failure)
      } finally {
        this.page.setLayoutPending(null)
        release?.()
        this.afterGeometry()
      }
    })
    this.readingChain = run
  }

  async resetLayout(): Promise<void> {
    await this.railChain
    const s = this.s
    s.railTabSizePercent = 100
    delete s.sideRailWidth
    s.sideRailWidthMode = 'fixed'
    delete s.sideRailContentWidth
    s.sideRailTabWidths = {}
    s.topRailUserSized = false
    delete s.railPhysicalTop
    s.railOffset = DEFAULT_RAIL_TOP
    s.width = FALLBACK_WIDTH
    s.height = FALLBACK_HEIGHT
    s.expandedWidth = FALLBACK_WIDTH
    s.expandedHeight = FALLBACK_HEIGHT
    await this.sendPolicy()
    await this.minimumExpanded()
    await this.dock(true, false, { revealWindow: true })
    this.page.setRailWidthStyle(null)
    this.afterGeometry()
    this.save()
  }

  // ---- start-up and listeners -----------------------------------------------------------------

  async start(restoreGeometry: boolean, startHidden: boolean): Promise<void> {
    try {
      await this.startUp(restoreGeometry, startHidden)
    } catch (failure) {
      this.teardown()
      await this.port
        .configureWindowPolicy({
          enabled: this.autoCollapseOn() && this.s.isPinnedExpanded !== true,
          expandedWidth: expandedWidthOf(this.s, this.s.expandedWidth ?? this.s.width),
          suspended: this.blocked(),
          transitioning: false,
          dockMode: this.mode,
          pauseEdgeFullscreen: this.s.pauseEdgeFullscreen === true,
        })
        .catch(() => undefined)
      throw failure
    }
  }

  private async startUp(restoreGeometry: boolean, startHidden: boolean): Promise<void> {
    const s = this.s
    const mode = this.mode
    const size = expandedSize(s)
    const collapsed = s.isCollapsed === true || this.state === 'docked-collapsed'
    s.expandedWidth = size.width
    s.expandedHeight = size.height
    if (collapsed) {
      s.width = size.width
      s.height = size.height
    } else {
      s.width = expandedWidthOf(s, s.width ?? size.width)
      s.height = expandedHeightOf(s.height ?? size.height)
    }
    const startPolicy = (): Promise<void> =>
      this.port.configureWindowPolicy({ ...this.policy(), transitioning: true, suspended: this.blocked() })
    await startPolicy()
    const collapsedSide = collapsed && isSideMode(mode)
    if (restoreGeometry && collapsedSide) {
      await this.port.setMinSize({ width: 48, height: 200 })
      await this.port.setSize({ width: 48, height: size.height })
    } else if (restoreGeometry) {
      this.holdEvents()
      const restored = { width: Math.max(expandedWidthOf(s, s.width), size.width), height: Math.max(expandedHeightOf(s.height), size.height) }
      s.width = s.expandedWidth = restored.width
      s.height = s.expandedHeight = restored.height
      await this.port.setSize(restored)
      await this.restorePosition()
    }
    await startPolicy()
    if (mode === 'top-rail') await this.settleTopRail(size.width, size.height)
    if (collapsed && restoreGeometry) {
      this.holdEvents()
      await this.restorePosition()
      if (mode === 'top-hidden' || mode === 'right-hidden' || mode === 'left-hidden') await this.placeHidden()
      await this.dock(false, false, { revealWindow: !startHidden, manual: true }).catch(() => undefined)
    } else if (!collapsed) {
      let docked = false
      try {
        docked = isDocked(mode, await this.port.widgetMetrics())
      } catch {
        docked = false
      }
      this.setState(docked ? 'docked-expanded' : 'free')
      await this.minimumExpanded()
      const current = await this.port.outerSize()
      if (current.width < minExpandedWidth(s) - 0.5) {
        const grown = { width: size.width, height: Math.max(current.height, size.height) }
        s.width = s.expandedWidth = grown.width
        s.height = s.expandedHeight = grown.height
        await this.port.setSize(grown)
        await this.minimumExpanded()
        this.afterGeometry()
        this.save()
      }
    }
    this.listen()
    this.pollTimer = setInterval(() => void this.poll(), POLL_MS)
    this.page.dispatch('velmora-top-rail-measure')
    this.uiBlocked = this.blocked()
    await this.sendPolicy()
  }

  private async restorePosition(): Promise<void> {
    const s = this.s
    try {
      if (typeof s.physicalLeft === 'number' && typeof s.physicalTop === 'number') await this.port.setPhysicalPosition(s.physicalLeft, s.physicalTop)
      else if (typeof s.left === 'number' && typeof s.top === 'number') await this.port.setPosition(s.left, s.top)
    } catch {
      // The window stays where the native side put it.
    }
  }

  private async placeHidden(): Promise<void> {
    const s = this.s
    const mode = this.mode
    const m = await this.port.widgetMetrics()
    const width = Math.min(s.expandedWidth ?? FALLBACK_WIDTH, m.workWidth)
    const height = Math.min(s.expandedHeight ?? FALLBACK_HEIGHT, m.workHeight)
    const x =
      mode === 'top-hidden' ? clamp(s.left ?? m.left, m.workLeft, m.workLeft + m.workWidth - width) : isLeftMode(mode) ? m.workLeft : m.workLeft + m.workWidth - width
    const y = mode === 'top-hidden' ? m.workTop : clamp(s.top ?? m.top, m.workTop, m.workTop + m.workHeight - height)
    await this.port.setSize({ width, height })
    await this.port.setPhysicalPosition(Math.round(x * m.scaleFactor), Math.round(y * m.scaleFactor))
  }

  private async settleTopRail(expandedWidth: number, expandedHeight: number): Promise<void> {
    this.holdEvents()
    const m = await this.port.widgetMetrics()
    const width = Math.min(expandedWidth, m.workWidth)
    const height = Math.min(expandedHeight, m.workHeight)
    await this.port.setMinSize({ width: Math.min(360, width), height: Math.min(300, height) })
    await this.port.setSize({ width, height })
    const x = clamp(this.s.left ?? m.left, m.workLeft, m.workLeft + m.workWidth - width)
    await this.port.setPhysicalPosition(Math.round(x * m.scaleFactor), Math.round(m.workTop * m.scaleFactor))
    const deadline = now() + TOP_RAIL_SETTLE_MS
    while (now() < deadline && Math.abs(this.page.viewportWidth() * this.page.devicePixelRatio() - width * m.scaleFactor) > 2) await delay(16)
    this.storePosition(await this.port.widgetMetrics())
  }

  private railTopPhysical(m: WidgetMetrics): number {
    return m.physicalTop + this.measureRail().top * m.scaleFactor
  }

  private listen(): void {
    const on = (event: Parameters<DockingPort['onEvent']>[0], handler: () => Promise<void> | void): void => {
      this.unlisten.push(this.port.onEvent(event, () => void Promise.resolve(handler()).catch(() => undefined)))
    }
    on('main-window-move-finished', async () => {
      const m = await this.port.widgetMetrics()
      this.storeTopEdge(m)
      const mode = this.mode
      const limit = isSideMode(mode) ? collapsedLimit(this.s) : railWidth(this.s) + 8
      if (m.width <= limit || m.anyButtonDown) return
      this.endActivationHold()
      this.firePolicy()
      if (mode === 'top-hidden') return
      this.setState(isDocked(mode, m) ? 'docked-expanded' : 'free')
      this.storePosition(m)
      this.s.railPhysicalTop = this.railTopPhysical(m)
      this.save()
      if (this.state === 'docked-expanded' && this.autoCollapseOn() && this.s.isPinnedExpanded !== true && !this.held() && !this.blocked()) {
        await this.dock(false, true, {})
      }
    })
    on('main-window-resize-finished', async () => {
      if (!this.interactionBlocked) return
      const m = await this.port.widgetMetrics()
      this.storeTopEdge(m)
      if (m.anyButtonDown) return
      this.page.dispatch('velmora-window-operation', { active: false })
      if (this.mode === 'top-rail') this.s.topRailUserSized = true
      this.rememberSize(m.width, m.height)
      this.save()
      if (m.width < minExpandedWidth(this.s) - 0.5) {
        await this.port.setSize({ width: minExpandedWidth(this.s), height: m.height })
      }
      this.firePolicy()
      this.interactionBlocked = false
      this.afterGeometry()
    })
    on('native-window-collapsed', async () => {
      const generation = this.generation
      const m = await this.port.widgetMetrics()
      if (generation !== this.generation || this.transitioning) return
      if (isSideMode(this.mode) && m.width > collapsedLimit(this.s)) return
      this.markCollapsed(m)
    })
    on('native-window-expanded', async () => {
      if (!isRailMode(this.mode)) {
        this.setState('docked-expanded')
        this.save()
        this.afterGeometry()
        return
      }
      const generation = this.generation
      const m = await this.port.widgetMetrics()
      if (generation !== this.generation || this.transitioning || m.width < 360) return
      this.setState(isDocked(this.mode, m) ? 'docked-expanded' : 'free')
      this.storePosition(m)
      this.rememberSize(m.width, m.height)
      this.save()
      this.afterGeometry()
    })
    on('window-moved', () => {
      if (now() < this.eventHoldUntil || this.interactionBlocked) return
      if (this.moveTimer !== null) clearTimeout(this.moveTimer)
      this.moveTimer = setTimeout(() => {
        this.moveTimer = null
        void this.windowMoved().catch(() => undefined)
      }, MOVE_DEBOUNCE_MS)
    })
    on('window-resized', async () => {
      if (now() < this.eventHoldUntil || this.state === 'docked-collapsed') return
      const size = await this.port.outerSize()
      this.rememberSize(size.width, size.height)
      if (this.resizeTimer !== null) clearTimeout(this.resizeTimer)
      this.resizeTimer = setTimeout(() => {
        this.resizeTimer = null
        void this.port.outerSize().then((latest) => {
          this.rememberSize(latest.width, latest.height)
          this.save()
          this.firePolicy()
          this.afterGeometry()
        }, () => undefined)
      }, RESIZE_DEBOUNCE_MS)
    })
    this.unlisten.push(
      this.page.listen('velmora-top-rail-fit', (detail) => this.topRailFit(detail)),
      this.page.listen('velmora-reading-layout', (detail) =>
        this.readingLayout((detail ?? {}) as { railTabSizePercent?: unknown; deferRailLayout?: () => () => void }),
      ),
    )
  }

  private storeTopEdge(m: WidgetMetrics): void {
    this.options.onTopEdge?.(Math.abs(m.top - m.workTop) * m.scaleFactor <= 1)
  }

  private async windowMoved(): Promise<void> {
    if (this.interactionBlocked) return
    const m = await this.port.widgetMetrics()
    const mode = this.mode
    const docked = isDocked(mode, m)
    if (!isRailMode(mode)) this.setState(docked ? 'docked-expanded' : 'free')
    else if (this.state === 'docked-collapsed') this.s.railPhysicalTop = this.railTopPhysical(m)
    else if (this.state === 'docked-expanded' && !docked) {
      this.setState('free')
      this.rememberSize(m.width, m.height)
    } else if (this.state === 'free' && docked) {
      this.setState('docked-expanded')
      this.s.railPhysicalTop = this.railTopPhysical(m)
    } else this.s.railPhysicalTop = this.railTopPhysical(m)
    this.storePosition(m)
    this.save()
    this.afterGeometry()
  }

  private topRailFit(detail: unknown): void {
    if (this.mode !== 'top-rail' || typeof detail !== 'object' || detail === null) return
    const fit = detail as { width?: unknown; contentWidth?: unknown; stripOffset?: unknown; preservePanelWidth?: unknown }
    if (typeof fit.width !== 'number' || !Number.isFinite(fit.width)) return
    if (typeof fit.contentWidth === 'number' && fit.contentWidth > 0) this.pendingTopRailContentWidth = fit.contentWidth
    if (typeof fit.stripOffset === 'number' && Number.isFinite(fit.stripOffset)) this.pendingTopRailOffset = fit.stripOffset
    if (this.s.topRailUserSized !== true && fit.preservePanelWidth !== true) {
      const width = clamp(Math.ceil(fit.width), 480, 640)
      this.s.expandedWidth = width
      this.s.width = width
    }
    void this.dock(this.state !== 'docked-collapsed', false, { manual: true }).catch(() => undefined)
  }

  // ---- dispose --------------------------------------------------------------------------------

  private teardown(): void {
    this.generation += 1
    this.queueGeneration += 1
    this.transitioning = false
    this.cancelExpand?.()
    this.cancelExpand = null
    this.expandRun = null
    this.forgetExit()
    for (const timer of [this.activationTimer, this.interactionRelease, this.moveTimer, this.resizeTimer]) {
      if (timer !== null) clearTimeout(timer)
    }
    this.activationTimer = this.interactionRelease = this.moveTimer = this.resizeTimer = null
    if (this.pollTimer !== null) clearInterval(this.pollTimer)
    this.pollTimer = null
    this.stopWatcher?.()
    for (const stop of this.unlisten.splice(0)) stop()
  }

  handle(): DockingController {
    return {
      state: () => this.state,
      geometryChanging: () => this.transitioning,
      dispose: () => {
        if (this.disposed) return
        this.disposed = true
        this.teardown()
      },
      pointerEntered: () => this.pointerEntered(),
      pointerLeft: () => this.pointerLeft(),
      setInteractionBlocked: (b) => this.setInteractionBlocked(b),
      setResizeEdgeHovered: (b) => this.setResizeEdgeHovered(b),
      setEditingBlocked: (b) => this.setFlag('editingBlocked', b),
      setUiBlocked: (b) => this.setFlag('uiBlocked', b),
      setAutoCollapse: (on) => this.setAutoCollapse(on),
      setDockMode: (mode) => this.setDockMode(mode),
      setSideRailWidth: async (width) => {
        if (width !== null && (typeof width !== 'number' || !Number.isFinite(width))) return
        await this.railWidthChange(width === null ? null : clampRailWidth(width), undefined)
      },
      setSideRailWidthMode: (mode) => this.railWidthChange(undefined, mode),
      setPauseFullscreen: (on) => this.setPauseFullscreen(on),
      collapse: () => this.collapse(),
      expand: (options) => this.expand(options?.revealWindow !== false),
      holdForActivation: (timed) => this.holdForActivation(timed === true),
      releaseActivationHold: () => this.releaseActivationHold(),
      resetLayout: () => this.resetLayout(),
    }
  }
}
