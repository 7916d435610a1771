// The interactive region the page sends for its rail: when it is sent, cleared, retried, snapped
// and logged, and how the rail's bounds and shapes are measured.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { boundsOf, shapeOf } from '../../src/panel/region/rail-bounds'
import { createRegionTracker, type RegionHost, type RegionRequest, type RegionTracker } from '../../src/panel/region/tracker'

interface Script {
  mode: string
  collapsed: boolean
  modal: boolean
  clipped: boolean
  railLeft: number
  railWidth: number
  shapes: number[][]
  answer: boolean
}

let script: Script
let sent: RegionRequest[]
let cleared: number
let snaps: number
let logs: Array<[number, number]>
let tracker: RegionTracker

function host(): RegionHost {
  return {
    insideShell: () => true,
    loginRequired: () => false,
    storeReady: () => true,
    geometryChanging: () => false,
    dockMode: () => script.mode,
    collapsedSetting: () => script.collapsed,
    modalOverlayOpen: () => script.modal,
    viewport: () => ({ width: script.collapsed ? 62 : 480, height: 680, scale: 1 }),
    measure: () => ({
      box: { left: script.railLeft, width: script.railWidth },
      bounds: { left: script.railLeft, top: 53, width: script.railWidth, height: 230, clippedByViewport: script.clipped },
      shapes: () => script.shapes,
    }),
    nextRender: () => Promise.resolve(),
    requestFrame: (run) => void setTimeout(run, 0),
    setRegion: async (region) => {
      sent.push(region)
      return script.answer
    },
    clearRegion: async () => void (cleared += 1),
    snapCollapsed: async () => void (snaps += 1),
    recordLeftRail: async (left, width) => void logs.push([left, width]),
    now: () => Date.now(),
  }
}

/** Lets the frame, the update and any retries that are due run. */
const flush = async (ms = 0): Promise<void> => {
  await vi.advanceTimersByTimeAsync(ms)
}

beforeEach(() => {
  vi.useFakeTimers()
  script = { mode: 'rail', collapsed: false, modal: false, clipped: false, railLeft: 0, railWidth: 62, shapes: [[0, 53, 56, 40, 8, 8, 8, 8]], answer: true }
  sent = []
  cleared = 0
  snaps = 0
  logs = []
  tracker = createRegionTracker(host())
})

afterEach(() => {
  tracker.stop(false)
  vi.useRealTimers()
})

describe('sending the region', () => {
  it('sends a side rail once while nothing changes, and again after a forced update', async () => {
    tracker.schedule()
    await flush()
    tracker.schedule()
    await flush()
    expect(sent).toHaveLength(1)
    expect(sent[0]).toMatchObject({ railTop: 53, railHeight: 230, railWidth: 62, railLeft: 0, panelVisible: true, railOnRight: false, railHorizontal: false })
    tracker.schedule(true)
    await flush()
    expect(sent).toHaveLength(2)
  })

  it.each([
    ['rail', false, false],
    ['left-rail', false, true],
    ['top-rail', true, false],
  ])('in %s mode sends railHorizontal %s and railOnRight %s', async (mode, horizontal, onRight) => {
    script.mode = mode
    tracker.schedule()
    await flush()
    expect(sent[0]).toMatchObject({ railHorizontal: horizontal, railOnRight: onRight })
  })

  it('sends the top rail horizontally whatever the panel is collapsed or not', async () => {
    script.mode = 'top-rail'
    script.collapsed = true
    tracker.schedule()
    await flush()
    expect(sent[0]).toMatchObject({ railHorizontal: true, railOnRight: false, panelVisible: false })
  })

  it('clears the region once for a dialog over the expanded panel', async () => {
    script.modal = true
    tracker.schedule()
    await flush()
    tracker.schedule()
    await flush()
    expect(cleared).toBe(1)
    expect(sent).toEqual([])
  })

  it('keeps the folded rail clickable under a dialog', async () => {
    script.modal = true
    script.collapsed = true
    tracker.schedule()
    await flush()
    expect(cleared).toBe(0)
    expect(sent[0]).toMatchObject({ panelVisible: false })
  })

  it('retries a refused region 20 times at 50 ms, then gives up until the next change', async () => {
    script.answer = false
    tracker.schedule()
    await flush(5000)
    expect(sent).toHaveLength(21)
    script.answer = true
    tracker.schedule()
    await flush()
    expect(sent).toHaveLength(22)
    tracker.schedule()
    await flush()
    expect(sent).toHaveLength(22)
  })

  it('waits for the side rail to show tabs before sending', async () => {
    script.shapes = []
    tracker.schedule()
    await flush(100)
    expect(sent).toEqual([])
    script.shapes = [[0, 53, 56, 40, 8, 8, 8, 8]]
    await flush(100)
    expect(sent).toHaveLength(1)
  })
})

describe('a folded rail off the screen and the left rail log', () => {
  it('snaps a clipped folded rail at most three times in a row, and counts again once it is visible', async () => {
    script.collapsed = true
    script.clipped = true
    tracker.schedule()
    await flush(2000)
    expect(snaps).toBe(3)
    script.clipped = false
    tracker.schedule(true)
    await flush()
    script.clipped = true
    tracker.schedule()
    await flush(2000)
    expect(snaps).toBe(6)
  })

  it('logs an unchanged folded left rail at most every 30 s, and a changed width at once', async () => {
    script.mode = 'left-rail'
    script.collapsed = true
    tracker.schedule(true)
    await flush()
    tracker.schedule(true)
    await flush(10_000)
    expect(logs).toEqual([[0, 62]])
    await flush(20_000)
    tracker.schedule(true)
    await flush()
    expect(logs).toHaveLength(2)
    script.railWidth = 80
    tracker.schedule(true)
    await flush()
    expect(logs.at(-1)).toEqual([0, 80])
  })
})

describe('measuring the rail', () => {
  const rail = { left: 0, top: 0, right: 62, bottom: 680 }

  it.each([
    ['tabs inside the viewport', [{ left: 3, top: 53.4, right: 59, bottom: 93.2 }], { left: 0, top: 53, width: 62, height: 43, clippedByViewport: false }],
    ['a tab reaching past the right edge', [{ left: 3, top: 53, right: 480.8, bottom: 93 }], { left: 0, top: 53, width: 481, height: 42, clippedByViewport: true }],
    ['a tab starting left of the page', [{ left: -2, top: 53, right: 50, bottom: 93 }], { left: -2, top: 53, width: 64, height: 42, clippedByViewport: true }],
    ['tabs below the viewport', [{ left: 3, top: 700, right: 59, bottom: 740 }], null],
    ['no tabs', [], null],
  ])('%s', (_case, tabs, expected) => {
    expect(boundsOf(rail, tabs, 480, 680)).toEqual(expected)
  })

  const round = { topLeft: 8, topRight: 8, bottomRight: 30, bottomLeft: 8 }
  it.each([
    ['an uncut tab keeps its radii, each at most half its size', { left: 0, top: 0, right: 40, bottom: 20 }, [0, 0, 40, 20, 8, 8, 10, 8]],
    ['a top cut squares both top corners; the radii follow the uncut box', { left: 0, top: -10, right: 40, bottom: 20 }, [0, 0, 40, 20, 0, 0, 15, 8]],
    ['a right cut squares both right corners', { left: 460, top: 0, right: 500, bottom: 20 }, [460, 0, 20, 20, 8, 0, 0, 8]],
    ['a box outside the clip has no shape', { left: 500, top: 0, right: 540, bottom: 20 }, null],
  ])('%s', (_case, box, expected) => {
    expect(shapeOf(box, round, { left: 0, top: 0, right: 480, bottom: 680 })).toEqual(expected)
  })
})
