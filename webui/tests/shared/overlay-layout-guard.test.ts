import { afterEach, describe, expect, it } from 'vitest'
import { runLayoutPass } from '../../src/shared/overlay-layout-guard'

/** Gives an element a fixed box (happy-dom lays nothing out). */
function box(element: HTMLElement, left: number, top: number, width: number, height: number) {
  const rect = () => DOMRect.fromRect({ x: left, y: top, width, height })
  element.getBoundingClientRect = rect
  element.getClientRects = () => [rect()] as unknown as DOMRectList
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the overlay layout guard', () => {
  function panel() {
    document.body.innerHTML = `<div class="window-root"><div class="panel"></div></div>`
    const element = document.querySelector<HTMLElement>('.panel')!
    box(element, 0, 0, 300, 500)
    return element
  }

  it('sets a fixed backdrop to the panel and shrinks its dialog to it, keeping a style-sheet limit', () => {
    panel()
    const backdrop = document.createElement('div')
    backdrop.className = 'dialog-backdrop'
    backdrop.style.position = 'fixed'
    backdrop.innerHTML = '<section style="max-width: 560px"></section><div class="note"></div>'
    document.body.append(backdrop)
    box(backdrop, 0, 0, 300, 500)
    runLayoutPass()
    expect([backdrop.style.left, backdrop.style.top, backdrop.style.width, backdrop.style.height]).toEqual(['0px', '0px', '300px', '500px'])
    const dialog = backdrop.querySelector<HTMLElement>('section')!
    expect(dialog.dataset.adaptiveDialog).toBe('')
    expect(dialog.style.maxWidth).toBe('min(300px, 560px)')
    expect(dialog.style.overflowY).toBe('auto')
    expect(backdrop.querySelector<HTMLElement>('.note')!.dataset.adaptiveDialog).toBeUndefined()
  })

  it('moves a menu near the panel edge 6 px inside, and never one that owns its layout', () => {
    panel()
    document.body.insertAdjacentHTML(
      'beforeend',
      `<div class="item-menu" style="position: absolute; left: 280px; top: 40px"></div>
       <div class="popup" data-overlay-layout-owned style="position: fixed; left: 280px; top: 40px"></div>`,
    )
    const [menu, owned] = Array.from(document.querySelectorAll<HTMLElement>('.item-menu, .popup'))
    box(menu!, 280, 40, 100, 120)
    box(owned!, 280, 40, 100, 120)
    runLayoutPass()
    expect([menu!.style.left, menu!.style.right]).toEqual(['194px', 'auto'])
    expect(menu!.style.top).toBe('40px')
    expect(owned!.style.left).toBe('280px')
    expect(owned!.dataset.adaptiveOverlay).toBeUndefined()
  })

  it('writes nothing on a second pass over a settled layout', () => {
    panel()
    document.body.insertAdjacentHTML('beforeend', `<div class="popup" style="position: fixed; left: 10px; top: 10px"></div>`)
    const popup = document.querySelector<HTMLElement>('.popup')!
    box(popup, 10, 10, 50, 50)
    runLayoutPass()
    const written = popup.getAttribute('style')
    const observer = new MutationObserver(() => {})
    observer.observe(popup, { attributes: true })
    runLayoutPass()
    expect(observer.takeRecords()).toEqual([])
    expect(popup.getAttribute('style')).toBe(written)
  })
})
