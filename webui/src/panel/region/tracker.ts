// Keeps the native window's interactive region in step with the side rail: while the panel is
// folded to its rail (or docked as a top rail) only the tabs take the mouse. Measures the rail,
// sends the region when it changed, clears it while a dialog covers the panel, nudges a clipped
// folded rail back onto the screen, and logs where a folded left rail sits.
//
// Runs on the page's thread; updates are coalesced into one animation frame and one run at a time.
// Every native failure is swallowed: the region is best-effort and the last one stays in place.

import { OncePerKey } from './once-per-key'
import { measureRailBounds, measureRailShapes, type RailBounds } from './rail-bounds'
import { sideRail } from './rail-dom'

export const RETRY_LIMIT = 20
export const RETRY_MS = 50
export const SNAP_RETRY_MS = 80
export const SNAP_LIMIT = 3
export const LEFT_RAIL_LOG_MS = 30_000

export interface RegionRequest {
  railTop: number
  railHeight: number
  railWidth: number
  railLeft: number
  panelVisible: boolean
  railOnRight: boolean
  railHorizontal: boolean
  railShapes: number[][]
  retainSideRailViewport?: boolean
}

/** What the tracker reads of the page and asks of the native side; tests give a fake one. */
export interface RegionHost {
  insideShell(): boolean
  loginRequired(): boolean
  storeReady(): boolean
  geometryChanging(): boolean
  dockMode(): unknown
  collapsedSetting(): boolean
  modalOverlayOpen(): boolean
  viewport(): { width: number; height: number; scale: number }
  /** The rail element's box, its bounds and shapes; null when there is no rail. */
  measure(): { box: { left: number; width: number }; bounds: RailBounds | null; shapes: () => number[][] } | null
  nextRender(): Promise<void>
  requestFrame(run: () => void): void
  setRegion(region: RegionRequest): Promise<boolean>
  clearRegion(): Promise<void>
  snapCollapsed(): Promise<void>
  recordLeftRail(left: number, width: number): Promise<void>
  now(): number
}

export interface RegionTracker {
  start(): void
  stop(clear: boolean): void
  schedule(force?: boolean): void
}

const DOCK_MODES = new Set(['rail', 'left-rail', 'top-rail', 'top-hidden', 'right-hidden', 'left-hidden'])

export function createRegionTracker(host: RegionHost): RegionTracker {
  const cache = new OncePerKey()
  let framePending = false
  let running: Promise<void> | null = null
  let rerun = false
  let retryTimer: ReturnType<typeof setTimeout> | null = null
  let retries = 0
  let snaps = 0
  let leftLogKey: string | null = null
  let leftLogAt = 0
  let stopObservers: (() => void) | null = null

  function cancelRetry(): void {
    if (retryTimer !== null) clearTimeout(retryTimer)
    retryTimer = null
  }

  function retry(ms = RETRY_MS): void {
    if (retries >= RETRY_LIMIT) return
    retries += 1
    cancelRetry()
    retryTimer = setTimeout(() => {
      retryTimer = null
      schedule(true)
    }, ms)
  }

  function schedule(force = false): void {
    if (!host.insideShell()) return
    if (force) cache.invalidate()
    else {
      retries = 0
      cancelRetry()
    }
    if (framePending) return
    framePending = true
    host.requestFrame(() => {
      framePending = false
      void coalesced()
    })
  }

  async function coalesced(): Promise<void> {
    if (running) {
      rerun = true
      return running
    }
    running = (async () => {
      do {
        rerun = false
        await update().catch(() => undefined)
      } while (rerun)
    })().finally(() => {
      running = null
    })
    return running
  }

  function idle(): boolean {
    return !host.insideShell() || host.loginRequired() || !host.storeReady() || host.geometryChanging()
  }

  async function update(): Promise<void> {
    if (idle()) return
    await host.nextRender()
    if (idle()) return
    const raw = host.dockMode()
    const mode = typeof raw === 'string' && DOCK_MODES.has(raw) ? raw : 'rail'
    const side = mode === 'rail' || mode === 'left-rail'
    const view = host.viewport()
    const collapsedRail = side && (host.collapsedSetting() || view.width <= 200)
    if (!collapsedRail && host.modalOverlayOpen()) {
      await cache.run('clear', async () => {
        await host.clearRegion().catch(() => undefined)
        return true
      })
      return
    }
    const rail = host.measure()
    if (!rail || !rail.bounds) return
    const bounds = rail.bounds
    const shapes = host.collapsedSetting() || side ? rail.shapes() : []
    if (side && shapes.length === 0) {
      retry()
      return
    }
    const common = [view.width, view.height, view.scale, JSON.stringify(shapes)]
    if (mode === 'top-rail') {
      const key = ['top', rail.box.left, rail.box.width, bounds.top, bounds.height, host.collapsedSetting(), ...common].join(':')
      const applied = await cache.run(key, () =>
        host
          .setRegion({
            railTop: bounds.top,
            railHeight: bounds.height,
            railWidth: rail.box.width,
            railLeft: rail.box.left,
            panelVisible: !host.collapsedSetting(),
            railOnRight: false,
            railHorizontal: true,
            railShapes: shapes,
          })
          .catch(() => false),
      )
      if (!applied) retry()
      return
    }
    if (bounds.clippedByViewport && shapes.length === 0) {
      retry()
      return
    }
    const panelVisible = !collapsedRail
    const key = [bounds.left, bounds.top, bounds.width, bounds.height, panelVisible, mode, ...common, 'false'].join(':')
    const applied = await cache.run(key, () =>
      host
        .setRegion({
          railTop: bounds.top,
          railHeight: bounds.height,
          railWidth: bounds.width,
          railLeft: bounds.left,
          panelVisible,
          railOnRight: mode === 'left-rail' || mode === 'left-hidden',
          railHorizontal: false,
          railShapes: shapes,
          retainSideRailViewport: false,
        })
        .catch(() => false),
    )
    if (!applied) retry()
    if (bounds.clippedByViewport && collapsedRail) {
      if (snaps < SNAP_LIMIT) {
        snaps += 1
        await host.snapCollapsed().catch(() => console.warn('Unable to snap collapsed rail'))
        retry(SNAP_RETRY_MS)
      }
    } else if (!bounds.clippedByViewport) snaps = 0
    if (collapsedRail && mode === 'left-rail') {
      const logKey = [bounds.left, bounds.width, view.width, view.scale, bounds.clippedByViewport ? 1 : 0].join(':')
      const now = host.now()
      if (logKey !== leftLogKey || now - leftLogAt >= LEFT_RAIL_LOG_MS) {
        leftLogKey = logKey
        leftLogAt = now
        await host.recordLeftRail(bounds.left, bounds.width).catch(() => undefined)
      }
    }
  }

  function observe(): void {
    stopObservers?.()
    stopObservers = null
    const rail = sideRail()
    if (!rail) return
    const sizes = new ResizeObserver(() => schedule())
    const watchSizes = (): void => {
      sizes.disconnect()
      sizes.observe(rail)
      for (const element of rail.querySelectorAll('.category-tab, .rail-action, .todo-tab-wrap')) sizes.observe(element)
    }
    const mutations = new MutationObserver(() => {
      watchSizes()
      schedule()
    })
    mutations.observe(rail, { childList: true, subtree: true, attributes: true, attributeFilter: ['class', 'style'] })
    watchSizes()
    const onChange = (): void => schedule()
    window.addEventListener('resize', onChange)
    window.addEventListener('velmora-rail-region-change', onChange)
    stopObservers = () => {
      mutations.disconnect()
      sizes.disconnect()
      window.removeEventListener('resize', onChange)
      window.removeEventListener('velmora-rail-region-change', onChange)
    }
  }

  return {
    start() {
      if (!host.insideShell() || host.loginRequired() || !host.storeReady()) return
      cache.invalidate()
      if (!sideRail()) {
        schedule()
        return
      }
      observe()
      schedule()
    },
    stop(clear) {
      cache.invalidate()
      cancelRetry()
      framePending = false
      stopObservers?.()
      stopObservers = null
      if (clear) void host.clearRegion().catch(() => undefined)
    },
    schedule,
  }
}

/** The host of the running page: the document, its rail and the shell's commands. */
export function measureDocumentRail(): ReturnType<RegionHost['measure']> {
  const rail = sideRail()
  if (!rail) return null
  const box = rail.getBoundingClientRect()
  return { box: { left: box.left, width: box.width }, bounds: measureRailBounds(rail), shapes: () => measureRailShapes(rail) }
}
