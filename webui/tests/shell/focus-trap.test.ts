// Dialog focus: focus moves in, Tab wraps inside, Escape closes, focus returns on close.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h, withDirectives, type PropType } from 'vue'
import { focusTrap, type FocusTrapOptions } from '../../src/shell/focus-trap'

const Dialog = defineComponent({
  props: { options: { type: Object as PropType<FocusTrapOptions>, required: true }, empty: Boolean },
  setup(props) {
    return () =>
      withDirectives(
        h('div', { class: 'dialog' }, props.empty ? [h('p', 'text')] : [
          h('button', { id: 'first' }, 'a'),
          h('button', { id: 'off', disabled: true }, 'b'),
          h('input', { id: 'hidden-input', type: 'hidden' }),
          h('span', { 'aria-hidden': 'true' }, [h('button', { id: 'aria' }, 'c')]),
          h('input', { id: 'name' }),
          h('a', { id: 'last', href: '#x' }, 'link'),
        ]),
        [[focusTrap, props.options]],
      )
  },
})

afterEach(() => {
  document.body.innerHTML = ''
})

const active = () => document.activeElement?.id || document.activeElement?.className

function tab(wrapper: ReturnType<typeof mount>, shiftKey = false) {
  return wrapper.find('.dialog').trigger('keydown', { key: 'Tab', shiftKey })
}

describe('focusTrap', () => {
  it('focuses the first focusable element and cycles Tab over the usable ones, wrapping both ways', async () => {
    const opener = document.createElement('button')
    document.body.append(opener)
    opener.focus()
    const wrapper = mount(Dialog, { props: { options: { onEscape: vi.fn() } }, attachTo: document.body })
    await flushPromises()
    expect(active()).toBe('first')
    const order: (string | undefined)[] = []
    for (let step = 0; step < 3; step += 1) {
      await tab(wrapper)
      order.push(active())
    }
    expect(order).toEqual(['name', 'last', 'first'])
    await tab(wrapper, true)
    expect(active()).toBe('last')
    wrapper.unmount()
    expect(document.activeElement).toBe(opener)
  })

  it('Escape calls onEscape; initialFocus and its change move focus; the dialog itself takes focus when empty', async () => {
    const onEscape = vi.fn()
    const wrapper = mount(Dialog, { props: { options: { onEscape, initialFocus: '#name' } }, attachTo: document.body })
    await flushPromises()
    expect(active()).toBe('name')
    await wrapper.setProps({ options: { onEscape, initialFocus: '#last' } })
    await flushPromises()
    expect(active()).toBe('last')
    await wrapper.find('.dialog').trigger('keydown', { key: 'Escape' })
    expect(onEscape).toHaveBeenCalledOnce()
    wrapper.unmount()

    const empty = mount(Dialog, { props: { options: { onEscape }, empty: true }, attachTo: document.body })
    await flushPromises()
    expect(active()).toBe('dialog')
    await tab(empty)
    expect(active()).toBe('dialog')
    empty.unmount()
  })

  it('returns focus to the overlay return mark when the opener is gone, or where restoreFocus says', async () => {
    document.body.innerHTML = '<button id="opener"></button><button id="mark" data-overlay-return></button><button id="other"></button>'
    document.getElementById('opener')!.focus()
    const first = mount(Dialog, { props: { options: { onEscape: vi.fn() } }, attachTo: document.body })
    await flushPromises()
    document.getElementById('opener')!.remove()
    first.unmount()
    expect(active()).toBe('mark')

    const other = document.getElementById('other')!
    const second = mount(Dialog, { props: { options: { onEscape: vi.fn(), restoreFocus: () => other } }, attachTo: document.body })
    await flushPromises()
    second.unmount()
    expect(active()).toBe('other')
  })
})
