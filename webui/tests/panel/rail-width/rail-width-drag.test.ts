// The tab-width drag against a fake bridge: when a press becomes a resize, how previews are sent
// (one at a time, the latest width, none after a failure), what is applied on release, and when
// the overlay is closed.
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../fake-bridge'
import { RailWidthDrag, type RailWidthSettings } from '../../../src/panel/rail-width/rail-width-drag'

const COMMAND = 'update_rail_width_preview'

function box(left: number, top: number, width: number, height: number): DOMRect {
  return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON() {} } as DOMRect
}

/** A rail of two tabs 60 wide at the right edge of a 480 wide page. */
function buildRail(): { rail: HTMLElement; tabs: HTMLElement[] } {
  const rail = document.createElement('nav')
  const tabs = ['todo', 'note:n1'].map((key, i) => {
    const element = document.createElement('div')
    element.setAttribute('data-rail-width-key', key)
    const button = document.createElement('button')
    button.innerHTML = `<span>${key === 'todo' ? '待办' : '便签'}</span>`
    button.getBoundingClientRect = () => box(420, 40 + i * 30, 60, 24)
    element.append(button)
    rail.append(element)
    return element
  })
  document.body.append(rail)
  return { rail, tabs }
}

function pointer(type: string, screenX: number, screenY = 300, init: PointerEventInit = {}): PointerEvent {
  return new PointerEvent(type, { pointerId: 7, button: 0, screenX, screenY, ...init })
}

async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve()
}

describe('the tab-width drag', () => {
  let bridge: FakeBridge
  let frames: (() => void)[]
  let settings: RailWidthSettings
  let resize: Mock<(width: number) => Promise<void>>
  let save: Mock<() => void>
  let settleRegion: Mock<() => void>
  let warn: Mock<(text: string, reason: unknown) => void>
  let rail: HTMLElement
  let tabs: HTMLElement[]

  function makeDrag(): RailWidthDrag {
    return new RailWidthDrag({
      settings,
      rail: () => rail,
      resize,
      saveWindowSettings: save,
      settleRegion,
      warn,
      nextRender: () => Promise.resolve(),
      requestFrame: (callback) => void frames.push(callback),
      screenAvailableWidth: () => 1920,
      panelWidth: () => 480,
    })
  }

  async function nextFrame(): Promise<void> {
    const due = frames.splice(0)
    for (const callback of due) callback()
    await settle()
  }

  const previews = () => bridge.calls.filter((call) => call.cmd === COMMAND).map((call) => call.args.preview)
  const widths = () => previews().map((p) => (p === null ? null : (p as { width: number }).width))

  beforeEach(() => {
    bridge = installFakeBridge()
    bridge.answer(COMMAND, null)
    frames = []
    settings = { dockMode: 'rail', sideRailWidthMode: 'fixed', sideRailWidth: 60 }
    resize = vi.fn((_width: number) => Promise.resolve())
    save = vi.fn()
    settleRegion = vi.fn()
    warn = vi.fn()
    ;({ rail, tabs } = buildRail())
  })

  afterEach(() => {
    removeFakeBridge()
    document.body.innerHTML = ''
  })

  it('becomes a resize only after 5 px of mostly horizontal movement', async () => {
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 497, 301))
    await nextFrame()
    expect(previews()).toEqual([])

    drag.pointerMove(pointer('pointermove', 480, 302)) // docked right: moving left widens
    await nextFrame()
    expect(widths()).toEqual([80])
    const sent = previews()[0] as { growsRight: boolean; rows: Record<string, unknown>[] }
    expect(sent.growsRight).toBe(false)
    expect(sent.rows.map((row) => [row.label, row.anchor])).toEqual([['待办', 480], ['便签', 480]])
    expect(sent.rows[0]).not.toHaveProperty('key')
    expect(sent.rows[0]).not.toHaveProperty('css')
  })

  it('a vertical movement ends the press without effect', async () => {
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500, 300), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 498, 320))
    drag.pointerMove(pointer('pointermove', 400, 320)) // the session is over: ignored
    await drag.pointerUp(pointer('pointerup', 400, 320))
    await nextFrame()
    expect(previews()).toEqual([])
    expect(resize).not.toHaveBeenCalled()
  })

  it('sends one preview at a time, the latest width, once per frame', async () => {
    let release!: () => void
    bridge.answer(COMMAND, () => new Promise<null>((resolve) => (release = () => resolve(null))))
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 490))
    drag.pointerMove(pointer('pointermove', 485))
    await nextFrame()
    expect(widths()).toEqual([75])
    for (const x of [480, 470, 460]) drag.pointerMove(pointer('pointermove', x))
    await nextFrame()
    expect(widths()).toEqual([75]) // the first is still in flight
    release()
    await settle()
    await nextFrame()
    expect(widths()).toEqual([75, 100])
    expect(drag.state.previewShown).toBe(true)
    expect(drag.hidden('todo') && drag.hidden('note:n1')).toBe(true)
  })

  it('applies the fixed width through the controller and closes the preview after two frames', async () => {
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 470))
    await nextFrame()
    const released = drag.pointerUp(pointer('pointerup', 460))
    await settle()
    expect(resize).toHaveBeenCalledWith(100)
    expect(settleRegion).toHaveBeenCalled()
    expect(widths()).toEqual([90])
    await nextFrame()
    expect(widths()).toEqual([90])
    await nextFrame()
    await released
    expect(widths()).toEqual([90, null])
    expect(drag.state).toEqual({ previewShown: false, hiddenKey: null, applying: false })
  })

  it('a failed preview warns once, stops the previews and still applies the drag', async () => {
    bridge.fail(COMMAND, '仅主面板可预览页签宽度')
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 480))
    await nextFrame()
    drag.pointerMove(pointer('pointermove', 470))
    await nextFrame()
    expect(warn).toHaveBeenCalledTimes(1)
    expect(warn).toHaveBeenCalledWith('无法绘制页签宽度预览', '仅主面板可预览页签宽度')
    const released = drag.pointerUp(pointer('pointerup', 470))
    await settle()
    await nextFrame()
    await nextFrame()
    await released
    expect(resize).toHaveBeenCalledWith(90)
    expect(widths()).toEqual([80]) // no second preview, and no close for an overlay never shown
    expect(drag.state.previewShown).toBe(false)
  })

  it('in the content mode stores the tab width, saves, and hides only that tab', async () => {
    settings = { dockMode: 'left-rail', sideRailWidthMode: 'content', sideRailContentWidth: 120 }
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 100), 'note:n1', tabs[1])
    drag.pointerMove(pointer('pointermove', 200)) // docked left: moving right widens, up to 120
    await nextFrame()
    expect(widths()).toEqual([120])
    const sent = previews()[0] as { growsRight: boolean; rows: { label: string; anchor: number }[] }
    expect(sent.growsRight).toBe(true)
    expect(sent.rows).toHaveLength(1)
    expect(sent.rows[0].anchor).toBe(420)
    expect([drag.hidden('note:n1'), drag.hidden('todo')]).toEqual([true, false])

    const released = drag.pointerUp(pointer('pointerup', 200))
    await settle()
    await nextFrame()
    await nextFrame()
    await released
    expect(settings.sideRailTabWidths).toEqual({ 'note:n1': 120 })
    expect(save).toHaveBeenCalledTimes(1)
    expect(resize).not.toHaveBeenCalled()
    expect(widths()).toEqual([120, null])
  })

  it.each([
    ['a secondary button', { dockMode: 'rail' }, { button: 2 }],
    ['a free-floating panel', { dockMode: 'free' }, {}],
    ['a top rail', { dockMode: 'top-rail' }, {}],
  ])('ignores a press with %s', async (_what, dock, init) => {
    settings = { ...settings, ...dock }
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500, 300, init), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 450))
    await nextFrame()
    expect(previews()).toEqual([])
  })

  it('a release without a proposal closes the preview and applies nothing', async () => {
    const drag = makeDrag()
    drag.pointerDown(pointer('pointerdown', 500), 'todo', tabs[0])
    drag.pointerMove(pointer('pointermove', 480))
    await nextFrame()
    await drag.pointerUp(pointer('pointerup', 500)) // back where it started
    expect(resize).not.toHaveBeenCalled()
    expect(widths()).toEqual([80, null])
  })
})

describe('the width handle by keyboard', () => {
  it.each([
    ['rail', 'fixed', 'ArrowLeft', false, { resize: 64 }],
    ['left-rail', 'fixed', 'ArrowRight', false, { resize: 64 }],
    ['left-rail', 'fixed', 'End', false, { resize: 144 }],
    ['rail', 'content', 'Home', false, { tab: 48 }],
    ['rail', 'content', 'ArrowLeft', true, { tab: 64 }], // Alt + Arrow on a focused tab
    ['rail', 'fixed', 'ArrowLeft', true, {}], // Alt + Arrow resizes tabs in the content mode only
    ['rail', 'fixed', 'ArrowUp', false, {}],
  ])('%s, %s mode, %s (on a tab %s)', async (dockMode, mode, key, onTab, outcome) => {
    const settings: RailWidthSettings = {
      dockMode,
      sideRailWidthMode: mode,
      sideRailWidth: 60,
      sideRailTabWidths: { todo: 60 },
    }
    const resize = vi.fn((_width: number) => Promise.resolve())
    const drag = new RailWidthDrag({
      settings,
      rail: () => null,
      resize,
      saveWindowSettings: () => {},
      settleRegion: () => {},
      warn: () => {},
      nextRender: () => Promise.resolve(),
    })
    const event = new KeyboardEvent('keydown', { key, altKey: onTab, cancelable: true })
    const used = await drag.keyDown(event, 'todo', null, onTab)
    expect(used).toBe(Object.keys(outcome).length > 0)
    expect(resize.mock.calls).toEqual('resize' in outcome ? [[outcome.resize]] : [])
    expect(settings.sideRailTabWidths).toEqual({ todo: 'tab' in outcome ? outcome.tab : 60 })
  })
})
