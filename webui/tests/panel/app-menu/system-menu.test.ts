// The app menu: its sections and entries, the lock entry only while a protected note is unlocked,
// the keys, and choosing an entry.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import SystemMenu from '../../../src/panel/app-menu/SystemMenu.vue'
import { note, pinia, readyPanel, resetPanel } from '../panel-fixture'

afterEach(resetPanel)

async function open(notes: Record<string, unknown>[] = [], lockBusy = false) {
  const fixture = await readyPanel({ notes })
  fixture.app.addMenuOpen = true
  const menu = mount(SystemMenu, { props: { lockBusy }, global: { plugins: [pinia()] }, attachTo: document.body })
  await menu.get('[data-action="open-app-menu"]').trigger('click')
  return { app: fixture.app, menu }
}

const entries = (menu: Awaited<ReturnType<typeof open>>['menu']) => menu.findAll('[role="menuitem"]').map((item) => item.text())
const focused = () => document.activeElement?.getAttribute('data-menu-action')

describe('the app menu', () => {
  it('opens after closing other menus, with its sections, and focuses the first entry', async () => {
    const { app, menu } = await open()
    expect(app.addMenuOpen).toBe(false)
    expect(app.appMenuOpen).toBe(true)
    expect(menu.get('[role="menu"]').attributes('aria-label')).toBe('应用菜单')
    expect(menu.findAll('.app-menu-heading').map((heading) => heading.text())).toEqual(['快速操作', '整理与管理'])
    expect(entries(menu)).toEqual(['检索和导出', '日历视图', '标签管理', '归档库', '回收站', 'Pemblor使用说明'])
    expect(focused()).toBe('search')
  })

  it.each([
    ['a plain note', {}, false],
    ['a locked protected note', { privacyProtected: true, privacyLocked: true }, false],
    ['an unlocked protected note', { privacyProtected: true, privacyLocked: false }, true],
  ])('with %s, shows the lock entry: %s', async (_case, fields, shown) => {
    const { menu } = await open([note('n1', '日记', fields)])
    const lock = menu.find('[data-menu-action="lock-notes"]')
    expect(lock.exists()).toBe(shown)
    if (shown) expect(lock.text()).toBe('锁定已解锁便签')
  })

  it('disables the lock entry while locking runs', async () => {
    const { menu } = await open([note('n1', '日记', { privacyProtected: true, privacyLocked: false })], true)
    expect(menu.get('[data-menu-action="lock-notes"]').attributes('disabled')).toBeDefined()
  })

  it('moves with the arrows, Home and End, and Escape closes it and refocuses the button', async () => {
    const { app, menu } = await open()
    const list = menu.get('[role="menu"]')
    const keys: [string, string][] = [
      ['ArrowDown', 'calendar'],
      ['End', 'usage-guide'],
      ['ArrowDown', 'search'],
      ['ArrowUp', 'usage-guide'],
      ['Home', 'search'],
    ]
    for (const [key, expected] of keys) {
      await list.trigger('keydown', { key })
      expect(focused(), key).toBe(expected)
    }
    await list.trigger('keydown', { key: 'Escape' })
    expect(app.appMenuOpen).toBe(false)
    expect(document.activeElement?.getAttribute('data-action')).toBe('open-app-menu')
  })

  it('closes on choosing an entry and emits its action', async () => {
    const { app, menu } = await open()
    await menu.get('[data-menu-action="tags"]').trigger('click')
    expect(menu.emitted('action')).toEqual([['tags']])
    expect(app.appMenuOpen).toBe(false)
    expect(document.activeElement?.getAttribute('data-action')).toBe('open-app-menu')
  })

  it('closes on a press outside', async () => {
    const { app } = await open()
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    expect(app.appMenuOpen).toBe(false)
  })
})
