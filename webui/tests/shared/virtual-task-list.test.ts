import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { h, nextTick } from 'vue'
import VirtualTaskList from '../../src/shared/virtual-list/VirtualTaskList.vue'

/** A resize observer the test drives: it reports the heights the test gives. */
class FakeResizeObserver {
  static instances: FakeResizeObserver[] = []
  observed = new Set<Element>()
  constructor(private readonly callback: ResizeObserverCallback) {
    FakeResizeObserver.instances.push(this)
  }
  observe(element: Element) {
    this.observed.add(element)
  }
  unobserve(element: Element) {
    this.observed.delete(element)
  }
  disconnect() {
    this.observed.clear()
  }
  report(heights: Record<string, number>) {
    const entries = [...this.observed]
      .filter((el) => (el as HTMLElement).dataset.virtualId! in heights)
      .map((target) => ({ target, borderBoxSize: [{ blockSize: heights[(target as HTMLElement).dataset.virtualId!]! }] }))
    this.callback(entries as unknown as ResizeObserverEntry[], this as unknown as ResizeObserver)
  }
}

const items = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `t${i}`, title: `待办 ${i}` }))

type Row = { id: string; title: string }

function mountList(props: { items: Row[]; pinnedId?: string }) {
  return mount(VirtualTaskList, {
    props: { estimate: 42, threshold: 80, ...props },
    slots: {
      default: ({ item }: { item: { id: string } }) => h('div', { class: 'row', tabindex: 0 }, (item as Row).title),
    },
    attachTo: document.body,
  })
}

const renderedIds = (wrapper: ReturnType<typeof mountList>) =>
  wrapper.findAll('[data-virtual-id]').map((row) => row.attributes('data-virtual-id'))

function scrollTo(wrapper: ReturnType<typeof mountList>, top: number) {
  const list = wrapper.element as HTMLElement
  list.scrollTop = top
  list.dispatchEvent(new Event('scroll'))
  vi.runOnlyPendingTimers()
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] })
  FakeResizeObserver.instances = []
  vi.stubGlobal('ResizeObserver', FakeResizeObserver)
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('VirtualTaskList with 200 rows', () => {
  it('renders only the window and spacers for the rest, with list semantics', () => {
    const wrapper = mountList({ items: items(200) })
    expect(renderedIds(wrapper)).toEqual(items(11).map((i) => i.id))
    const list = wrapper.element as HTMLElement
    expect(list.getAttribute('role')).toBe('list')
    expect(list.getAttribute('aria-label')).toBe('任务列表，可用上下方向键、Home、End 浏览')
    const row = wrapper.find('[data-virtual-id="t3"]')
    expect(row.attributes()).toMatchObject({ role: 'listitem', 'aria-posinset': '4', 'aria-setsize': '200', 'data-virtual-index': '3' })
    const spacer = wrapper.find('.virtual-task-list-spacer')
    expect(spacer.attributes('aria-hidden')).toBe('true')
    expect(spacer.attributes('style')).toContain(`height: ${(200 - 11) * 42}px`)
    wrapper.unmount()
  })

  it('moves the window with the scroll position', async () => {
    const wrapper = mountList({ items: items(200) })
    scrollTo(wrapper, 4200)
    await nextTick()
    const ids = renderedIds(wrapper)
    expect(ids[0]).toBe('t97')
    expect(ids.at(-1)).toBe('t110')
    wrapper.unmount()
  })

  it('keeps the pinned row rendered when scrolled away', async () => {
    const wrapper = mountList({ items: items(200), pinnedId: 't2' })
    scrollTo(wrapper, 4200)
    await nextTick()
    expect(renderedIds(wrapper)).toContain('t2')
    expect(renderedIds(wrapper)).toHaveLength(15)
    wrapper.unmount()
  })

  it('renders everything at or below the threshold', () => {
    const wrapper = mountList({ items: items(80) })
    expect(renderedIds(wrapper)).toHaveLength(80)
    wrapper.unmount()
  })

  it('shows the empty slot without items', () => {
    const wrapper = mount(VirtualTaskList, { props: { items: [] }, slots: { empty: () => h('p', '还没有待办') } })
    expect(wrapper.text()).toBe('还没有待办')
  })

  it('keeps the visible row in place when a row above it grows', async () => {
    const wrapper = mountList({ items: items(200) })
    scrollTo(wrapper, 420)
    await nextTick()
    const list = wrapper.element as HTMLElement
    const observer = FakeResizeObserver.instances[0]!
    observer.report({ t8: 92 })
    vi.runOnlyPendingTimers()
    await nextTick()
    expect(list.scrollTop).toBe(470)
    wrapper.unmount()
  })

  it('moves focus between rows with the arrow keys, Home and End, and does nothing past the ends', async () => {
    const wrapper = mountList({ items: items(200) })
    const first = wrapper.find<HTMLElement>('[data-virtual-id="t0"] .row')
    first.element.focus()
    await first.trigger('keydown', { key: 'ArrowUp' })
    expect(document.activeElement).toBe(first.element)

    await first.trigger('keydown', { key: 'ArrowDown' })
    await nextTick()
    expect(document.activeElement?.textContent).toBe('待办 1')

    await wrapper.find('[data-virtual-id="t1"] .row').trigger('keydown', { key: 'End' })
    await nextTick()
    await nextTick()
    expect(document.activeElement?.textContent).toBe('待办 199')
    expect((wrapper.element as HTMLElement).scrollTop).toBe(200 * 42 - 320)

    const last = wrapper.find('[data-virtual-id="t199"] .row')
    const event = new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true })
    last.element.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(false)
    wrapper.unmount()
  })

  it('reports the viewport with the rows that fit', async () => {
    const wrapper = mountList({ items: items(200) })
    const reports = wrapper.emitted('viewportChange') as [{ fullyVisible: number; totalHeight: number }][]
    expect(reports.at(-1)![0]).toMatchObject({ scrollTop: 0, viewport: 320, totalHeight: 8400, fullyVisible: 7 })
    wrapper.unmount()
  })
})
