// Measuring the rail for the preview: which elements become rows, how a note list clips them,
// their labels, badges and fonts, and the colour packing.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, removeFakeBridge } from '../../fake-bridge'
import { collectRailPreviewRows, firstFontFamily, packColour } from '../../../src/panel/rail-width/preview-rows'
import { requestRailWidthPreview } from '../../../src/panel/rail-width/preview-request'

function box(left: number, top: number, width: number, height: number): DOMRect {
  return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON() {} } as DOMRect
}

function placed<T extends HTMLElement>(element: T, rect: DOMRect): T {
  element.getBoundingClientRect = () => rect
  return element
}

afterEach(() => {
  document.body.innerHTML = ''
  removeFakeBridge()
})

describe('measuring the rail', () => {
  function rail(): HTMLElement {
    document.body.innerHTML = `
      <nav id="rail">
        <div data-rail-width-key="todo"><button class="category-tab" style="padding-left: 8px; font-family: 'PingFang SC', sans-serif; font-weight: 600; border-top-left-radius: 6px; color: rgb(255, 0, 0); background-color: #00ff00"><span>待办</span></button></div>
        <div class="note-tabs" id="scroller">
          <div data-rail-width-key="note:a"><button data-rail-full-title="一个很长的便签标题"><span>一个…</span><i class="note-privacy-mark"></i></button>
            <b class="rail-message-badge">120</b></div>
          <div data-rail-width-key="note:b"><button><span>看不见</span></button></div>
        </div>
        <div data-rail-width-key="library"></div>
        <div data-rail-width-key="add"><button class="rail-add"><span>+</span></button></div>
      </nav>`
    const root = document.getElementById('rail') as HTMLElement
    const buttons = root.querySelectorAll('button')
    placed(buttons[0], box(420, 10, 60, 30))
    placed(document.getElementById('scroller') as HTMLElement, box(420, 50, 60, 100))
    placed(buttons[1], box(420, 40, 60, 30)) // half above the scroller's top
    placed(buttons[2], box(420, 160, 60, 30)) // below the scroller: nothing visible
    placed(buttons[3], box(420, 200, 0, 30)) // collapsed to no width
    placed(root.querySelector('.rail-message-badge') as HTMLElement, box(410, 36, 16, 16))
    return root
  }

  it('rows of the visible marked elements, clipped by their note list', () => {
    const rows = collectRailPreviewRows(rail(), null, false)
    expect(rows.map((row) => [row.key, row.clipTop, row.clipBottom])).toEqual([
      ['todo', 10, 40],
      ['note:a', 50, 70],
    ])
    const [todo, note] = rows
    expect(todo).toMatchObject({
      anchor: 480,
      label: '待办',
      fontFamily: 'PingFang SC',
      fontWeight: 600,
      padding: 8,
      background: 0x00ff00,
      foreground: 0x0000ff,
      locked: false,
      badge: null,
    })
    expect(todo.corners[0]).toBe(6)
    expect(note).toMatchObject({ label: '一个很长的便签标题', locked: true, padding: 4 })
    expect(note.badge).toMatchObject({ count: 120, edgeOffset: 410 - 420, top: 36, size: 16 })
  })

  it('anchors at the left edge when the rail grows right, and measures one tab when asked', () => {
    const root = rail()
    const only = root.querySelector<HTMLElement>('[data-rail-width-key="note:a"]')
    const rows = collectRailPreviewRows(root, only, true)
    expect(rows).toHaveLength(1)
    expect(rows[0].anchor).toBe(420)
    expect(rows[0].badge?.edgeOffset).toBe(410 - 480)
  })

  it.each([
    ['rgb(255, 0, 0)', 0x0000ff],
    ['rgba(0, 128, 255, 0.5)', 0xff8000],
    ['#123', 0x332211],
    ['#a1b2c3', 0xc3b2a1],
    ['rgb(300, -4, 0)', 0x0000ff],
  ])('packs %s as %s', (colour, packed) => {
    expect(packColour(colour)).toBe(packed)
  })

  it.each([
    ['"Noto Sans CJK SC", sans-serif', 'Noto Sans CJK SC'],
    ["'Segoe UI'", 'Segoe UI'],
    ['system-ui', 'system-ui'],
    ['', 'Segoe UI'],
  ])('first font family of %j is %j', (list, family) => {
    expect(firstFontFamily(list)).toBe(family)
  })
})

describe('requesting a preview', () => {
  it('sends the rows without their key and CSS, with the page scale; undefined closes', async () => {
    const bridge = installFakeBridge()
    bridge.answer('update_rail_width_preview', null)
    vi.stubGlobal('devicePixelRatio', 2)
    const row = {
      key: 'todo',
      css: { background: 'red', foreground: 'blue' },
      anchor: 1, top: 2, height: 3, clipTop: 2, clipBottom: 5, corners: [0, 0, 0, 0] as [number, number, number, number],
      background: 1, foreground: 2, label: 'x', fontFamily: 'y', fontSize: 11, fontWeight: 400, padding: 4,
      add: false, locked: false, badge: null,
    }
    await requestRailWidthPreview(90, true, [row])
    await requestRailWidthPreview(undefined)
    vi.unstubAllGlobals()
    const { key: _key, css: _css, ...drawn } = row
    expect(bridge.calls.map((call) => call.args)).toEqual([
      { preview: { width: 90, growsRight: true, scale: 2, rows: [drawn] } },
      { preview: null },
    ])
  })
})
