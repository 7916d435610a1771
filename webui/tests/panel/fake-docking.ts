// A scriptable native side for the docking controller: a window on one 1440 × 900 work area whose
// metrics the test sets, dock commands that move it, and the events the engine sends.

import type { DockWindowRequest, DockingEvent, DockingPage, DockingPort, Size, WidgetMetrics, WindowPolicyRequest } from '../../src/panel/docking'

export const WORK = { workLeft: 0, workTop: 25, workWidth: 1440, workHeight: 875 }

export function metricsAt(left: number, width: number, height = 680, extra: Partial<WidgetMetrics> = {}): WidgetMetrics {
  return {
    left,
    top: 100,
    physicalLeft: left,
    physicalTop: 100,
    clientLeftGap: 0,
    clientRightGap: 0,
    width,
    height,
    ...WORK,
    scaleFactor: 1,
    cursorInside: false,
    leftButtonDown: false,
    anyButtonDown: false,
    nearRightEdge: Math.abs(left + width - WORK.workWidth) <= 4,
    nearLeftEdge: Math.abs(left) <= 4,
    ...extra,
  }
}

/** Docked at the right edge, expanded to 480 × 680. */
export const dockedRight = (width = 480): WidgetMetrics => metricsAt(WORK.workWidth - width, width)

export class FakeDockingPort implements DockingPort {
  metrics: WidgetMetrics = dockedRight()
  policies: WindowPolicyRequest[] = []
  docks: DockWindowRequest[] = []
  sizes: Size[] = []
  minSizes: Size[] = []
  /** Set to leave `dock_window` unanswered. */
  hangDock = false
  autoCollapses = false
  private readonly handlers = new Map<DockingEvent, Set<() => void>>()

  async configureWindowPolicy(policy: WindowPolicyRequest): Promise<void> {
    this.policies.push(policy)
  }
  async widgetMetrics(): Promise<WidgetMetrics> {
    return { ...this.metrics }
  }
  dockWindow(request: DockWindowRequest): Promise<WidgetMetrics> {
    this.docks.push(request)
    if (this.hangDock) return new Promise(() => {})
    this.metrics = metricsAt(WORK.workWidth - request.width, request.width, request.height, {
      cursorInside: this.metrics.cursorInside,
    })
    return this.widgetMetrics()
  }
  async autoCollapseWindow(): Promise<boolean> {
    return this.autoCollapses
  }
  async scaleFactor(): Promise<number> {
    return this.metrics.scaleFactor
  }
  async outerSize(): Promise<Size> {
    return { width: this.metrics.width, height: this.metrics.height }
  }
  async innerSize(): Promise<Size> {
    return this.outerSize()
  }
  async setSize(size: Size): Promise<void> {
    this.sizes.push(size)
    this.metrics = { ...this.metrics, ...size }
  }
  async setMinSize(size: Size): Promise<void> {
    this.minSizes.push(size)
  }
  async setPosition(left: number, top: number): Promise<void> {
    this.metrics = { ...this.metrics, left, top }
  }
  async setPhysicalPosition(left: number, top: number): Promise<void> {
    this.metrics = { ...this.metrics, left, top, physicalLeft: left, physicalTop: top }
  }
  async isVisible(): Promise<boolean> {
    return true
  }
  onEvent(event: DockingEvent, handler: () => void): () => void {
    const set = this.handlers.get(event) ?? new Set()
    set.add(handler)
    this.handlers.set(event, set)
    return () => void set.delete(handler)
  }
  emit(event: DockingEvent): void {
    this.handlers.get(event)?.forEach((handler) => handler())
  }
  listenerCount(): number {
    return [...this.handlers.values()].reduce((sum, set) => sum + set.size, 0)
  }
  collapses(): DockWindowRequest[] {
    return this.docks.filter((request) => !request.expanded)
  }
}

/** A page 480 × 680 without a rail, whose renders come at once. */
export function fakePage(viewportWidth = 480): DockingPage & { events: string[] } {
  const events: string[] = []
  return {
    events,
    viewportWidth: () => viewportWidth,
    viewportHeight: () => 680,
    devicePixelRatio: () => 1,
    railTabRects: () => [],
    railBox: () => null,
    nextRender: () => Promise.resolve(),
    setRailWidthStyle: () => undefined,
    setLayoutPending: () => undefined,
    dispatch: (event) => void events.push(event),
    listen: () => () => undefined,
  }
}
