import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import UiTooltipLayer from '../../src/shared/tooltips/UiTooltipLayer.vue'

function page(html: string) {
  const host = document.createElement('div')
  host.innerHTML = html
  document.body.append(host)
  const layer = mount(UiTooltipLayer, { attachTo: document.body })
  return { host, layer }
}

const label = () => document.querySelector<HTMLElement>('.ui-tooltip-layer')

function pointerOver(element: Element) {
  element.dispatchEvent(new PointerEvent('pointerover', { bubbles: true }))
}

async function settle(ms: number) {
  vi.advanceTimersByTime(ms)
  await nextTick()
  await nextTick()
}

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('UiTooltipLayer', () => {
  it('shows a hovered button title after 280 ms as text and moves the title into data-tooltip', async () => {
    const { host, layer } = page('<button title="保存">✓</button>')
    const button = host.querySelector('button')!
    pointerOver(button)
    expect(button.hasAttribute('title')).toBe(false)
    expect(button.getAttribute('data-tooltip')).toBe('保存')
    await settle(279)
    expect(label()).toBeNull()
    await settle(1)
    expect(label()?.textContent).toBe('保存')
    expect(label()?.getAttribute('role')).toBe('tooltip')
    layer.unmount()
  })

  it('renders markup in a hint as plain text', async () => {
    const { host, layer } = page('<span data-tooltip="<b>粗</b><img src=x>">x</span>')
    pointerOver(host.querySelector('span')!)
    await settle(280)
    expect(label()?.textContent).toBe('<b>粗</b><img src=x>')
    expect(label()?.querySelector('b, img')).toBeNull()
    layer.unmount()
  })

  it('hides on leaving the element, on Escape, on scroll and while the window is being moved', async () => {
    const { host, layer } = page('<button data-tooltip="保存">a</button><p>outside</p>')
    const button = host.querySelector('button')!
    const hides: [string, () => void][] = [
      ['pointer out', () => button.dispatchEvent(new PointerEvent('pointerout', { bubbles: true, relatedTarget: host.querySelector('p') }))],
      ['Escape', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
      ['scroll', () => host.dispatchEvent(new Event('scroll'))],
      ['window operation', () => window.dispatchEvent(new CustomEvent('velmora-window-operation', { detail: { active: true } }))],
    ]
    for (const [name, act] of hides) {
      pointerOver(button)
      await settle(280)
      expect(label(), name).not.toBeNull()
      act()
      await nextTick()
      expect(label(), name).toBeNull()
    }
    pointerOver(button)
    await settle(280)
    expect(label(), 'silent while the operation lasts').toBeNull()
    layer.unmount()
  })

  it('shows a user-intent hint at once when tabbed to, and none when clicked', async () => {
    const { host, layer } = page('<button data-tooltip="新建" data-tooltip-user-intent>+</button>')
    const button = host.querySelector('button')!
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' }))
    button.dispatchEvent(new FocusEvent('focusin', { bubbles: true }))
    await settle(0)
    expect(label()?.textContent).toBe('新建')

    button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))
    button.dispatchEvent(new FocusEvent('focusin', { bubbles: true }))
    pointerOver(button)
    button.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    await settle(400)
    expect(label()).toBeNull()
    layer.unmount()
  })

  it('never shows hints in the collapsed rail, for disabled elements, or under a disabling ancestor', async () => {
    const { host, layer } = page(`
      <div class="app-shell collapsed"><nav class="side-rail"><button class="rail" title="待办">a</button></nav></div>
      <button class="off" data-tooltip="不可用" disabled>b</button>
      <div data-tooltip-disabled><button class="inner" data-tooltip="内部">c</button></div>`)
    for (const selector of ['.rail', '.off', '.inner']) {
      pointerOver(host.querySelector(selector)!)
      await settle(280)
      expect(label(), selector).toBeNull()
    }
    expect(host.querySelector('.rail')!.getAttribute('data-tooltip')).toBe('待办')
    layer.unmount()
  })

  it('shows a task title only when it is long, in the wide form', async () => {
    const short = 'a'.repeat(30)
    const long = 'b'.repeat(31)
    const { host, layer } = page(`
      <span class="short" data-tooltip="${short}" data-tooltip-task-title="overflow">${short}</span>
      <span class="long" data-tooltip="${long}" data-tooltip-task-title="overflow">${long}</span>`)
    pointerOver(host.querySelector('.short')!)
    await settle(280)
    expect(label()).toBeNull()
    pointerOver(host.querySelector('.long')!)
    await settle(280)
    expect(label()?.classList.contains('todo-full-title-tooltip')).toBe(true)
    expect(label()?.hasAttribute('data-overlay-layout-owned')).toBe(true)
    layer.unmount()
  })

  it.each([
    ['its label', '<button aria-label="展开子任务">›</button>', (b: HTMLElement) => b.setAttribute('aria-label', '收起子任务')],
    ['a title set again by its component', '<button title="展开子任务">›</button>', (b: HTMLElement) => b.setAttribute('title', '收起子任务')],
  ])('follows %s changing while it is shown', async (_case, html, change) => {
    const { host, layer } = page(html)
    const button = host.querySelector('button')!
    pointerOver(button)
    await settle(280)
    expect(label()?.textContent).toBe('展开子任务')
    change(button)
    await settle(0)
    expect(label()?.textContent).toBe('收起子任务')
    expect(button.hasAttribute('title')).toBe(false)
    layer.unmount()
  })

  it('hides when its element leaves the document', async () => {
    const { host, layer } = page('<button data-tooltip="删除">x</button>')
    pointerOver(host.querySelector('button')!)
    await settle(280)
    host.replaceChildren()
    await settle(0)
    expect(label()).toBeNull()
    layer.unmount()
  })
})
