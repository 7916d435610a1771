import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import FitTagChips from '../../src/shared/FitTagChips.vue'
import PanelPage from '../../src/shared/PanelPage.vue'
import TagColorPicker from '../../src/shared/TagColorPicker.vue'
import { useRowReorderDrag, type RowReorderDrag } from '../../src/shared/row-reorder-drag'

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('PanelPage', () => {
  it('is a labelled region with a close button, focuses itself and closes on Escape', async () => {
    const outside = vi.fn()
    document.addEventListener('keydown', outside)
    const page = mount(PanelPage, {
      props: { title: '回收站', description: '删除的待办保留 30 天' },
      slots: { default: () => h('button', '清空') },
      attachTo: document.body,
    })
    await nextTick()
    const region = page.find('.embedded-panel-page')
    expect(region.attributes()).toMatchObject({ role: 'region', 'aria-label': '回收站' })
    expect(page.find('.embedded-panel-page-description').text()).toBe('删除的待办保留 30 天')
    expect(document.activeElement).toBe(region.element)
    await page.find('.embedded-panel-page-close').trigger('click')
    expect(page.find('.embedded-panel-page-close').attributes('aria-label')).toBe('关闭回收站')
    await region.trigger('keydown', { key: 'Escape' })
    expect(page.emitted('close')).toHaveLength(2)
    expect(outside).not.toHaveBeenCalled()
    document.removeEventListener('keydown', outside)
    page.unmount()
  })
})

describe('FitTagChips', () => {
  const tags = [
    { id: 'a', name: '<i>工作</i>', color: '#E8734A' },
    { id: 'b', name: 'Home', color: '#5B8C5A' },
  ]

  it('renders names as text, lists all in its tooltip and marks the keyword case-insensitively', () => {
    const chips = mount(FitTagChips, { props: { tags, keyword: ' home ' } })
    const row = chips.find('.fit-tag-chips')
    expect(row.attributes('data-tooltip')).toBe('<i>工作</i> · Home')
    const shown = chips.findAll('.fit-tag-chips > .tag-chip')
    expect(shown.map((chip) => chip.text())).toEqual(['<i>工作</i>', 'Home'])
    expect(chips.find('i').exists()).toBe(false)
    expect(chips.find('mark').text()).toBe('Home')
  })
})

describe('TagColorPicker', () => {
  it('shows the current colour as the sixth swatch and opens the full palette under “更多”', async () => {
    const picker = mount(TagColorPicker, { props: { modelValue: '#123456', label: '标签颜色' }, attachTo: document.body })
    const swatches = picker.findAll('.tag-color-picker > .tag-color-swatch')
    expect(swatches.map((swatch) => swatch.attributes('aria-label'))[5]).toBe('选择颜色 #123456')
    expect(swatches[5]!.attributes('aria-pressed')).toBe('true')
    const more = picker.find('.tag-color-more')
    expect([more.text(), more.attributes('aria-label')]).toEqual(['更多', '标签颜色，更多颜色'])

    await more.trigger('click')
    const popup = document.querySelector<HTMLElement>('.tag-color-popup')!
    expect(popup.getAttribute('aria-label')).toBe('标签颜色，全部颜色')
    expect(popup.querySelectorAll('.tag-color-swatch')).toHaveLength(21)
    popup.querySelector<HTMLButtonElement>('[aria-label="选择颜色 #426AC0"]')!.click()
    await nextTick()
    expect(picker.emitted('update:modelValue')).toEqual([['#426AC0']])
    expect(document.querySelector('.tag-color-popup')).toBeNull()

    await more.trigger('click')
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))
    await nextTick()
    expect(document.querySelector('.tag-color-popup')).toBeNull()
    picker.unmount()
  })
})

describe('useRowReorderDrag', () => {
  function list(reorder = vi.fn()) {
    let drag!: RowReorderDrag
    const wrapper = mount(
      defineComponent({
        setup() {
          drag = useRowReorderDrag({ reorder })
          return () =>
            h('div', { 'data-step-list': '' }, ['s1', 's2', 's3'].map((id) =>
              h('div', { 'data-step-id': id, class: 'row', onPointerdown: (event: PointerEvent) => drag.start(event, id) }, id),
            ))
        },
      }),
      { attachTo: document.body },
    )
    wrapper.findAll<HTMLElement>('.row').forEach((row, index) => {
      row.element.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: index * 40, width: 200, height: 40 })
    })
    return { wrapper, drag: () => drag, reorder }
  }

  const pointer = (type: string, target: EventTarget, x: number, y: number) =>
    target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: x, clientY: y }))

  it('arms on press, drags after 250 ms and drops after the row under the pointer', async () => {
    vi.useFakeTimers()
    const { wrapper, drag, reorder } = list()
    const first = wrapper.find('[data-step-id="s1"]').element
    pointer('pointerdown', first, 10, 20)
    expect(drag().state('s1')).toBe('arming')
    vi.advanceTimersByTime(249)
    expect(drag().draggingId.value).toBeNull()
    vi.advanceTimersByTime(1)
    expect(drag().state('s1')).toBe('dragging')
    expect(document.documentElement.classList.contains('todo-pointer-dragging')).toBe(true)
    pointer('pointermove', window, 10, 110)
    expect(drag().state('s3')).toBe('after')
    expect(drag().offsetY.value).toBe(90)
    pointer('pointerup', window, 10, 110)
    expect(reorder).toHaveBeenCalledWith('s1', 's3', 'after')
    expect(drag().suppressClick()).toBe(true)
    expect(document.documentElement.classList.contains('todo-pointer-dragging')).toBe(false)
    vi.advanceTimersByTime(351)
    expect(drag().suppressClick()).toBe(false)
    wrapper.unmount()
  })

  it.each([
    ['moving more than 6 px before the hold', () => pointer('pointermove', window, 10, 27)],
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
    ['window blur', () => window.dispatchEvent(new Event('blur'))],
  ])('%s cancels without reordering', async (_, act) => {
    vi.useFakeTimers()
    const { wrapper, drag, reorder } = list()
    pointer('pointerdown', wrapper.find('[data-step-id="s2"]').element, 10, 60)
    act()
    vi.advanceTimersByTime(300)
    pointer('pointerup', window, 10, 100)
    expect(drag().draggingId.value).toBeNull()
    expect(reorder).not.toHaveBeenCalled()
    wrapper.unmount()
  })

  it('ignores presses on buttons and with other buttons than the primary', () => {
    const { wrapper, drag } = list()
    const row = wrapper.find('[data-step-id="s1"]').element
    row.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 2, pointerId: 1 }))
    expect(drag().state('s1')).toBeNull()
    row.append(document.createElement('button'))
    pointer('pointerdown', row.querySelector('button')!, 0, 0)
    expect(drag().state('s1')).toBeNull()
    wrapper.unmount()
  })
})
