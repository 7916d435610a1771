// The docking controller against a scripted native side: when the docked panel folds after the
// pointer left, the expand time-out, the stored sizes it repairs, and the mode and width changes.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  createDockingController,
  EXPAND_TIMEOUT_MESSAGE,
  RAIL_WIDTH_BUSY_MESSAGE,
  type DockingController,
  type DockingSettings,
} from '../../src/panel/docking'
import { dockedRight, fakePage, FakeDockingPort, metricsAt } from './fake-docking'

let port: FakeDockingPort
let settings: DockingSettings
let saves: number
let blocked: boolean
let controller: DockingController | null

/** Past the 400 ms in which the controller ignores the window events its own start-up caused. */
const settle = async (): Promise<void> => {
  await vi.advanceTimersByTimeAsync(500)
}

async function start(stored: DockingSettings = {}): Promise<DockingController> {
  settings = { dockMode: 'rail', isSideDocked: true, isSideDockExpanded: true, width: 480, height: 680, ...stored }
  const created = await createDockingController({
    settings,
    save: () => void (saves += 1),
    isBlocked: () => blocked,
    port,
    page: fakePage(),
  })
  controller = created
  if (!created) throw new Error('no controller')
  return created
}

beforeEach(() => {
  vi.useFakeTimers()
  port = new FakeDockingPort()
  port.metrics = { ...dockedRight(), cursorInside: true }
  saves = 0
  blocked = false
  controller = null
})

afterEach(() => {
  controller?.dispose()
  vi.useRealTimers()
})

describe('folding after the pointer left the docked panel', () => {
  it('folds to the rail once the pointer stayed outside for 120 ms', async () => {
    const handle = await start()
    await settle()
    port.metrics.cursorInside = false
    handle.pointerLeft()
    await vi.advanceTimersByTimeAsync(100)
    expect(port.collapses()).toEqual([])
    await vi.advanceTimersByTimeAsync(40)
    expect(port.collapses()).toEqual([expect.objectContaining({ label: 'main', expanded: false, width: 62 })])
    expect(handle.state()).toBe('docked-collapsed')
    expect(settings).toMatchObject({ isCollapsed: true, isSideDocked: true, isSideDockExpanded: false })
    expect(saves).toBeGreaterThan(0)
  })

  it.each([
    ['the pointer comes back within the grace', (h: DockingController) => {
      port.metrics.cursorInside = true
      h.pointerEntered()
    }],
    ['a mouse button is held', () => void (port.metrics.anyButtonDown = true)],
    ['a dialog keeps the panel open', () => void (blocked = true)],
    ['auto-collapse is switched off', (h: DockingController) => void h.setAutoCollapse(false)],
    ['the panel is held for an activation', (h: DockingController) => h.holdForActivation()],
    ['a resize edge is hovered', (h: DockingController) => h.setResizeEdgeHovered(true)],
  ])('stays expanded when %s', async (_case, interrupt) => {
    const handle = await start()
    await settle()
    port.metrics.cursorInside = false
    handle.pointerLeft()
    await vi.advanceTimersByTimeAsync(60)
    interrupt(handle)
    await vi.advanceTimersByTimeAsync(1000)
    expect(port.collapses()).toEqual([])
    expect(handle.state()).toBe('docked-expanded')
  })

  it('does not fold a free window that is not at the edge', async () => {
    port.metrics = metricsAt(300, 480)
    const handle = await start({ isSideDocked: false })
    expect(handle.state()).toBe('free')
    handle.pointerLeft()
    await vi.advanceTimersByTimeAsync(1000)
    expect(port.collapses()).toEqual([])
  })

  it('tells the engine whether it may collapse and whether the page holds the panel', async () => {
    const handle = await start()
    handle.setEditingBlocked(true)
    expect(port.policies.at(-1)).toMatchObject({ enabled: true, suspended: true, dockMode: 'rail', expandedWidth: 480, sideRailWidth: 0 })
    handle.setEditingBlocked(false)
    await handle.setAutoCollapse(false)
    expect(port.policies.at(-1)).toMatchObject({ enabled: false, suspended: false })
    expect(settings.isAutoSideCollapseEnabled).toBe(false)
  })
})

describe('expanding', () => {
  it('unfolds the collapsed rail to the stored expanded size', async () => {
    port.metrics = metricsAt(1440 - 62, 62)
    const handle = await start({ isCollapsed: true, isSideDocked: true, isSideDockExpanded: false, expandedWidth: 520, expandedHeight: 700 })
    port.docks = []
    await expect(handle.expand()).resolves.toBe(true)
    expect(port.docks).toEqual([expect.objectContaining({ expanded: true, width: 520, height: 700, revealWindow: true })])
    expect(handle.state()).toBe('docked-expanded')
    expect(handle.geometryChanging()).toBe(false)
  })

  it('fails after 3 s without an answer and stays usable for the next request', async () => {
    port.metrics = metricsAt(1440 - 62, 62)
    const handle = await start({ isCollapsed: true, isSideDocked: true, isSideDockExpanded: false })
    port.hangDock = true
    const first = handle.expand()
    const outcome = expect(first).rejects.toBe(EXPAND_TIMEOUT_MESSAGE)
    await vi.advanceTimersByTimeAsync(2990)
    expect(handle.geometryChanging()).toBe(true)
    await vi.advanceTimersByTimeAsync(20)
    await outcome
    expect(handle.geometryChanging()).toBe(false)

    port.hangDock = false
    await expect(handle.expand()).resolves.toBe(true)
    expect(handle.state()).toBe('docked-expanded')
  })

  it('joins a running expand instead of starting another', async () => {
    port.metrics = metricsAt(1440 - 62, 62)
    const handle = await start({ isCollapsed: true, isSideDocked: true, isSideDockExpanded: false })
    port.docks = []
    const [a, b] = [handle.expand(), handle.expand()]
    expect(a).toBe(b)
    await a
    expect(port.docks.filter((request) => request.expanded)).toHaveLength(1)
  })

  it('refuses a rail width change while an expand runs', async () => {
    port.metrics = metricsAt(1440 - 62, 62)
    const handle = await start({ isCollapsed: true, isSideDocked: true, isSideDockExpanded: false })
    port.hangDock = true
    const expanding = handle.expand().catch(() => undefined)
    await expect(handle.setSideRailWidth(100)).rejects.toBe(RAIL_WIDTH_BUSY_MESSAGE)
    await vi.advanceTimersByTimeAsync(3100)
    await expanding
  })
})

describe('stored settings', () => {
  it.each([
    ['a width below the floor', { width: 200, expandedWidth: 200 }, 480, 680],
    ['a height below 300', { height: 250, expandedHeight: 250 }, 480, 680],
    ['values that are not numbers', { width: Number.NaN, height: Number.POSITIVE_INFINITY }, 480, 680],
    ['a sound size', { width: 520, height: 720, expandedWidth: 520, expandedHeight: 720 }, 520, 720],
    ['a width between the floor and the minimum', { width: 359.6, expandedWidth: 359.6 }, 360, 680],
  ])('repairs %s', async (_case, stored, width, height) => {
    await start(stored)
    expect(settings).toMatchObject({ width, height, expandedWidth: width, expandedHeight: height })
    expect(port.sizes[0]).toEqual({ width, height })
  })

  it.each([
    [52, 53],
    [61, 53],
    [undefined, 53],
    [80, 80],
  ])('reads a rail offset of %s as %s', async (stored, expected) => {
    await start({ railOffset: stored })
    expect(settings.railOffset).toBe(expected)
  })

  it('reads a dock mode it does not know as rail', async () => {
    await start({ dockMode: 'bottom' })
    expect(settings.dockMode).toBe('rail')
  })
})

describe('dock mode and rail width', () => {
  it('re-docks expanded at the other edge when switching from rail to left-rail', async () => {
    const handle = await start()
    port.docks = []
    await handle.setDockMode('left-rail')
    expect(settings.dockMode).toBe('left-rail')
    expect(port.docks).toEqual([expect.objectContaining({ expanded: true })])
    expect(settings.railOffset).toBe(53)
    expect(port.policies.at(-1)).toMatchObject({ dockMode: 'left-rail' })
  })

  it('widens the window by what the rail grows and stores the fixed width', async () => {
    const handle = await start()
    port.docks = []
    await handle.setSideRailWidth(100)
    expect(port.docks).toEqual([expect.objectContaining({ expanded: true, width: 480 + 44, resizeSideRail: true })])
    expect(settings).toMatchObject({ sideRailWidth: 100, sideRailWidthMode: 'fixed', width: 524, expandedWidth: 524 })
    expect(handle.geometryChanging()).toBe(false)
  })

  it('ignores a width that is not a number and clamps one out of range', async () => {
    const handle = await start()
    await handle.setSideRailWidth(Number.NaN)
    expect(settings.sideRailWidth).toBeUndefined()
    await handle.setSideRailWidth(500)
    expect(settings.sideRailWidth).toBe(144)
  })

  it('back to the defaults on a layout reset', async () => {
    const handle = await start({ sideRailWidth: 120, railOffset: 90, width: 700, expandedWidth: 700 })
    await handle.resetLayout()
    expect(settings).toMatchObject({ width: 480, height: 680, expandedWidth: 480, expandedHeight: 680, railOffset: 53, sideRailWidthMode: 'fixed' })
    expect(settings.sideRailWidth).toBeUndefined()
  })
})

describe('native events and disposal', () => {
  it('marks the panel collapsed when the engine folded it', async () => {
    const handle = await start()
    port.metrics = metricsAt(1440 - 62, 62)
    port.emit('native-window-collapsed')
    await vi.advanceTimersByTimeAsync(0)
    expect(handle.state()).toBe('docked-collapsed')
  })

  it('stops listening and polling once disposed', async () => {
    const handle = await start()
    expect(port.listenerCount()).toBeGreaterThan(0)
    handle.dispose()
    expect(port.listenerCount()).toBe(0)
    const policies = port.policies.length
    port.metrics.cursorInside = false
    await vi.advanceTimersByTimeAsync(2000)
    expect(port.policies.length).toBe(policies)
    expect(port.collapses()).toEqual([])
  })
})
