// The overlay registry's selectors, and the one-popup rule.
import { describe, expect, it, vi } from 'vitest'
import {
  collapseBlockingOverlayIds,
  hasCollapseBlockingOverlay,
  hasRegionClearingOverlay,
  isExpandedTodoTarget,
  isTextEntryElement,
} from '../../src/shell/overlays'
import { announcePopupOpen, closeOnOtherPopup } from '../../src/shell/popups'

const fragment = (html: string) => {
  const root = document.createElement('div')
  root.innerHTML = html
  return root
}

describe('overlay registry', () => {
  it.each([
    ['<div class="search-drawer"></div>', false, false, []],
    ['<div class="popup"></div>', false, false, []],
    ['<div class="recording-composer"></div>', true, false, ['recording-active']],
    ['<div class="onboarding-backdrop"></div>', true, false, ['onboarding']],
    ['<div class="dialog-backdrop"></div><div class="embedded-panel-page"></div>', true, true, ['settings', 'embedded-panel-page']],
    ['<div class="item-menu"></div>', false, true, []],
    ['<div class="themed-native-menu popup"></div>', true, true, ['themed-native-select']],
  ])('%s blocks collapse %s, clears region %s', (html, blocks, clears, ids) => {
    const root = fragment(html)
    expect(hasCollapseBlockingOverlay(root)).toBe(blocks)
    expect(hasRegionClearingOverlay(root)).toBe(clears)
    expect(collapseBlockingOverlayIds(root)).toEqual(ids)
  })

  it('recognises text entry elements and expanded to-do targets', () => {
    const root = fragment('<input id="a"><textarea id="b"></textarea><div id="c" contenteditable=""></div><div id="d" contenteditable="false"></div><button id="e"></button>')
    expect(['a', 'b', 'c', 'd', 'e'].map((id) => isTextEntryElement(root.querySelector(`#${id}`)))).toEqual([true, true, true, false, false])
    expect([isExpandedTodoTarget({ todoId: 't' }), isExpandedTodoTarget({ todoId: 't', compact: true }), isExpandedTodoTarget({})]).toEqual([
      true, false, false,
    ])
  })
})

describe('popups', () => {
  it('closes on another popup, window blur and dismissal, not on its own announcement', () => {
    const close = vi.fn()
    const stop = closeOnOtherPopup('menu', close)
    announcePopupOpen('menu')
    expect(close).not.toHaveBeenCalled()
    announcePopupOpen('date')
    window.dispatchEvent(new Event('blur'))
    window.dispatchEvent(new Event('velmora-dismiss-popups'))
    expect(close).toHaveBeenCalledTimes(3)
    stop()
    announcePopupOpen('date')
    expect(close).toHaveBeenCalledTimes(3)
  })
})
