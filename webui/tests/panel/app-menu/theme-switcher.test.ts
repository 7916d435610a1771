// The theme pop-up: choosing a theme, the opacity rounding, and what closes it.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import ThemeSwitcher from '../../../src/panel/app-menu/ThemeSwitcher.vue'
import { DISMISS_POPUPS_EVENT } from '../../../src/shell/popups'
import { pinia, readyPanel, resetPanel } from '../panel-fixture'

afterEach(resetPanel)

async function open() {
  const fixture = await readyPanel()
  const switcher = mount(ThemeSwitcher, { props: { collapsed: false }, global: { plugins: [pinia()] }, attachTo: document.body })
  await switcher.get('[data-action="open-theme"]').trigger('click')
  return { app: fixture.app, switcher }
}

describe('the theme switcher', () => {
  it('names the current theme on its button and focuses it when opened', async () => {
    const { switcher } = await open()
    expect(switcher.get('[data-action="open-theme"]').attributes('title')).toBe('更换主题 · 当前暖白秩序')
    expect(switcher.findAll('[role="radio"]').map((option) => option.text())).toHaveLength(11)
    expect(document.activeElement?.getAttribute('data-theme-id')).toBe('warm-order')
  })

  it('applies a chosen theme, announces it and keeps it in the settings', async () => {
    const { app, switcher } = await open()
    await switcher.get('[data-theme-id="dark-heal"]').trigger('click')
    expect(document.documentElement.dataset.theme).toBe('dark-heal')
    expect(app.snapshot.settings.themeId).toBe('dark-heal')
    expect(switcher.get('.toolbar-live').text()).toBe('已切换为深色治愈')
    expect(switcher.get('[data-theme-id="dark-heal"]').attributes('aria-checked')).toBe('true')
  })

  it.each([
    [37, 35],
    [38, 40],
    [3, 10],
    [100, 100],
  ])('stores an opacity of %i as %i', async (value, stored) => {
    const { app, switcher } = await open()
    await switcher.get('.theme-opacity-slider').setValue(String(value))
    expect(app.panelOpacityPercent).toBe(stored)
    expect(switcher.get('.theme-opacity-value').text()).toBe(`${stored}%`)
  })

  it('sets a preset opacity', async () => {
    const { app, switcher } = await open()
    await switcher.findAll('.theme-opacity-preset').find((b) => b.text() === '65%')!.trigger('click')
    expect(app.panelOpacityPercent).toBe(65)
  })

  it.each([
    ['Escape, focus back on the button', async (s: Awaited<ReturnType<typeof open>>['switcher']) => s.get('.theme-popup').trigger('keydown', { key: 'Escape' })],
    ['a press outside', async () => document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))],
    ['the window losing focus', async () => window.dispatchEvent(new Event('blur'))],
    ['the dismiss event', async () => window.dispatchEvent(new Event(DISMISS_POPUPS_EVENT))],
    ['the panel collapsing', async (s: Awaited<ReturnType<typeof open>>['switcher']) => s.setProps({ collapsed: true })],
  ])('closes on %s', async (name, close) => {
    const { switcher } = await open()
    await close(switcher)
    await switcher.vm.$nextTick()
    expect(switcher.find('.theme-popup').exists()).toBe(false)
    if (name.startsWith('Escape')) expect(document.activeElement?.getAttribute('data-action')).toBe('open-theme')
  })
})
