import { afterEach, describe, expect, it, vi } from 'vitest'
import { placeDropdown } from '../../src/shared/dropdown-placement'
import { moveInto } from '../../src/shared/overlay-layout-guard'
import { insetRect } from '../../src/shared/rect'
import { menuKeyNavigation } from '../../src/shared/menu-keys'

const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom })
const window400x600 = rect(0, 0, 400, 600)

describe('placeDropdown', () => {
  it.each([
    ['opens below with room to spare', rect(20, 100, 220, 130), 240, { left: 20, width: 200, maxHeight: 240, upward: false, edge: 130 }],
    ['shrinks below when short but not under 120 px of room', rect(20, 450, 220, 470), 240, { left: 20, width: 200, maxHeight: 130, upward: false, edge: 470 }],
    ['opens upward near the bottom when there is more room above', rect(20, 500, 220, 530), 240, { left: 20, width: 200, maxHeight: 240, upward: true, edge: 500 }],
    ['a small wanted height still fits below', rect(20, 500, 220, 530), 60, { left: 20, width: 200, maxHeight: 60, upward: false, edge: 530 }],
    ['stays below when above is no roomier', rect(20, 40, 220, 560), 240, { left: 20, width: 200, maxHeight: 40, upward: false, edge: 560 }],
    ['is pulled left to stay inside', rect(300, 100, 500, 130), 240, { left: 200, width: 200, maxHeight: 240, upward: false, edge: 130 }],
    ['is no wider than the bounds', rect(-50, 100, 550, 130), 240, { left: 0, width: 400, maxHeight: 240, upward: false, edge: 130 }],
    ['has no negative room for a trigger below the bounds', rect(20, 650, 220, 680), 240, { left: 20, width: 200, maxHeight: 240, upward: true, edge: 650 }],
  ])('%s', (_, trigger, wanted, expected) => {
    expect(placeDropdown(trigger, window400x600, wanted)).toEqual(expected)
  })
})

describe('the layout guard moves a pop-up into its bounds', () => {
  const bounds = insetRect(window400x600, 6)

  it.each([
    ['leaves one that fits', rect(50, 50, 150, 150), { left: 50, top: 50 }],
    ['moves a context menu at the right edge left to stay 6 px inside', rect(350, 50, 450, 150), { left: 294, top: 50 }],
    ['moves one past the bottom up', rect(50, 550, 150, 650), { left: 50, top: 494 }],
    ['pins one larger than the bounds to the top-left corner', rect(-20, -20, 500, 700), { left: 6, top: 6 }],
  ])('%s', (_, box, expected) => {
    expect(moveInto(box, bounds)).toEqual(expected)
  })

  it('insets a small rectangle by at most half its size', () => {
    expect(insetRect(rect(0, 0, 8, 100), 6)).toEqual(rect(4, 6, 4, 94))
  })
})

describe('menuKeyNavigation', () => {
  afterEach(() => {
    document.body.innerHTML = ''
  })

  function menu() {
    document.body.innerHTML = `
      <div class="menu">
        <button id="a">甲</button>
        <button id="off" disabled>乙</button>
        <div role="menuitem" tabindex="0" id="b" aria-disabled="true">丙</div>
        <div role="menuitem" tabindex="0" id="c">丁<span class="menu-arrow"></span></div>
        <button id="hidden" hidden>戊</button>
        <input id="d" type="checkbox" />
        <input id="text" type="text" />
      </div>`
    return document.querySelector<HTMLElement>('.menu')!
  }

  const press = (element: HTMLElement, key: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
    element.dispatchEvent(event)
    return event
  }

  it.each([
    ['ArrowDown from nothing goes to the first', null, 'ArrowDown', {}, 'a'],
    ['ArrowUp from nothing goes to the last', null, 'ArrowUp', {}, 'text'],
    ['ArrowDown skips disabled and hidden items', 'a', 'ArrowDown', {}, 'c'],
    ['ArrowUp wraps from the first to the last', 'a', 'ArrowUp', {}, 'text'],
    ['Shift+Tab goes back', 'c', 'Tab', { shiftKey: true }, 'a'],
    ['End goes to the last', 'a', 'End', {}, 'text'],
    ['Home goes to the first', 'd', 'Home', {}, 'a'],
  ])('%s', (_, from, key, init, to) => {
    const root = menu()
    if (from) document.getElementById(from)!.focus()
    const handled = menuKeyNavigation(press(from ? document.getElementById(from)! : root, key, init), root, { onEscape() {} })
    expect(handled).toBe(true)
    expect(document.activeElement?.id).toBe(to)
  })

  it('opens a sub-menu with Arrow Right, goes back with Arrow Left and closes with Escape', () => {
    const root = menu()
    const sub = document.getElementById('c')!
    const click = vi.fn()
    sub.addEventListener('click', click)
    sub.focus()
    const onBack = vi.fn()
    const onEscape = vi.fn()
    for (const key of ['ArrowRight', 'ArrowLeft', 'Escape']) {
      let event!: KeyboardEvent
      sub.addEventListener('keydown', (e) => (event = e), { once: true })
      press(sub, key)
      expect(menuKeyNavigation(event, root, { onEscape, onBack }), key).toBe(true)
    }
    expect([click.mock.calls.length, onBack.mock.calls.length, onEscape.mock.calls.length]).toEqual([1, 1, 1])
  })

  it('leaves keys in a text field, Tab without cycling, Arrow Left without a back action and other keys alone', () => {
    const root = menu()
    const text = document.getElementById('text')!
    text.focus()
    expect(menuKeyNavigation(press(text, 'ArrowDown'), root, { onEscape() {} })).toBe(false)
    const a = document.getElementById('a')!
    a.focus()
    expect(menuKeyNavigation(press(a, 'Tab'), root, { onEscape() {}, cycleTab: false })).toBe(false)
    expect(menuKeyNavigation(press(a, 'ArrowLeft'), root, { onEscape() {} })).toBe(false)
    expect(menuKeyNavigation(press(a, 'ArrowRight'), root, { onEscape() {} })).toBe(false)
    expect(menuKeyNavigation(press(a, 'x'), root, { onEscape() {} })).toBe(false)
  })
})
