// The side rail against the real `app` store on the fake bridge: which tabs it shows, how titles are
// cut, the message bubble, activating tabs, the rename dialog and its limits, and the note menu's
// confirmations.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import SideRail from '../../src/panel/rail/SideRail.vue'
import { answer, note, pinia, readyPanel, resetPanel, type PanelAccount } from './panel-fixture'

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  resetPanel()
})

async function rail(account: PanelAccount = {}, props: Record<string, unknown> = {}) {
  const fixture = await readyPanel(account)
  wrapper = mount(SideRail, { global: { plugins: [pinia()] }, props, attachTo: document.body })
  await flushPromises()
  return { fixture, wrapper }
}

const noteKeys = (view: VueWrapper) => view.findAll('[data-rail-note-id]').map((tab) => tab.attributes('data-rail-note-id'))
const labelOf = (view: VueWrapper, id: string) => view.get(`[data-rail-note-id="${id}"] .rail-tab-label`).text()

describe('tabs', () => {
  it('with railTabCount 3 only the to-do tab and the two buttons are shown', async () => {
    const { wrapper: view } = await rail({ notes: [note('n1', '购物'), note('n2', '读书')], settings: { railTabCount: 3 } })
    expect(noteKeys(view)).toEqual([])
    expect(view.findAll('[data-rail-key]').map((tab) => tab.attributes('data-rail-key'))).toEqual(['todo', 'library', 'add'])
  })

  it('shows note tabs in rail order, pinned first', async () => {
    const { wrapper: view } = await rail({
      notes: [note('a', '甲', { sortOrder: 1 }), note('b', '乙', { sortOrder: 2, railPinOrder: 1 }), note('c', '丙', { sortOrder: 3 })],
    })
    expect(noteKeys(view)).toEqual(['b', 'a', 'c'])
    expect(view.get('[data-rail-note-id="b"]').classes()).toContain('pinned')
  })

  it.each([
    ['rail', '五个字标题', '五个字标...'],
    ['top-rail', '五个字标题', '五个字标题'],
    ['rail', '四个字啊', '四个字啊'],
  ])('in the %s mode "%s" reads "%s"', async (dockMode, title, shown) => {
    const { wrapper: view } = await rail({ notes: [note('n', title)], settings: { dockMode } })
    expect(labelOf(view, 'n')).toBe(shown)
    expect(view.get('[data-rail-note-id="n"]').attributes('aria-label')).toBe(title)
  })

  it('titles are text, and timeline notes say so in their accessible name', async () => {
    const { wrapper: view } = await rail({ notes: [note('n', '<b>x</b>', { content: 'vm-timeline-v1:{"version":1,"entries":[]}' })] })
    expect(view.find('b').exists()).toBe(false)
    expect(view.get('[data-rail-note-id="n"]').attributes('aria-label')).toBe('<b>x</b>，时间轴便签')
  })

  it('activating a note tab switches the category and asks the panel to expand', async () => {
    const revealPanel = vi.fn()
    const { fixture, wrapper: view } = await rail({ notes: [note('n', '购物')] }, { revealPanel })
    await view.get('[data-rail-note-id="n"]').trigger('click')
    await flushPromises()
    expect(revealPanel).toHaveBeenCalled()
    expect(fixture.app.activeCategory?.id).toBe('n')
    expect(view.emitted('expand')).toEqual([[]])
  })

  it.each([
    ['library', 'notes'],
    ['add', 'add'],
  ])('the %s button asks to expand with %s', async (key, kind) => {
    const { wrapper: view } = await rail()
    await view.get(`[data-rail-key="${key}"]`).trigger('click')
    expect(view.emitted('expand')).toEqual([[kind]])
  })
})

describe('message bubble', () => {
  const reminder = { id: 'r', title: '开会', createdAt: '2025-03-01T08:00:00.000', sortOrder: 1, categoryId: 'list', remindAt: '2025-03-10T09:00:00', reminderFired: true, dueDate: '2025-03-10T00:00:00' }

  it.each([
    [{ dockMode: 'rail', isCollapsed: true }, true],
    [{ dockMode: 'rail', isCollapsed: false }, false],
    [{ dockMode: 'right-hidden', isCollapsed: true }, false],
    [{ dockMode: 'rail', isCollapsed: true, showRailMessageBadge: false }, false],
  ])('%o shows it: %s', async (settings, shown) => {
    const { fixture, wrapper: view } = await rail({ todos: [reminder], settings })
    fixture.app.recordReminderMessage('r', '2025-03-10T09:00:00')
    await flushPromises()
    expect(fixture.app.pendingReminderCount).toBe(1)
    const badge = view.find('[data-rail-badge]')
    expect(badge.exists()).toBe(shown)
    if (shown) {
      expect(badge.text()).toBe('1')
      expect(badge.get('[data-tooltip]').attributes('data-tooltip')).toBe('1 条待办提醒 · 0 条反馈新回复')
    }
  })
})

describe('renaming', () => {
  async function openRename(account: PanelAccount = { notes: [note('n', '购物'), note('m', '读书')] }) {
    const setup = await rail(account)
    await setup.wrapper.get('[data-rail-note-id="n"]').trigger('dblclick')
    await flushPromises()
    const dialog = () => document.querySelector<HTMLElement>('[data-dialog="rail-rename"]')!
    const input = () => dialog().querySelector<HTMLInputElement>('input')!
    const type = async (text: string) => {
      input().value = text
      input().dispatchEvent(new Event('input'))
      await flushPromises()
    }
    const message = () => dialog().querySelector('.name-field-message')!.textContent!.trim()
    return { ...setup, dialog, input, type, message }
  }

  it('opens on a double click with the note title and the side-rail hint', async () => {
    const { dialog, input } = await openRename()
    expect(dialog().querySelector('h2')!.textContent).toBe('重命名便签')
    expect(dialog().textContent).toContain('侧边页签最多显示 4 个字，完整名称可悬浮查看')
    expect(dialog().querySelector('[aria-label="关闭重命名"]')).not.toBeNull()
    expect(input().value).toBe('购物')
  })

  it.each([
    ['', '请输入便签名称', '0/20'],
    ['一二三四五六七八九十一二三四五六七八九十', '使用简短、容易辨认的名称', '20/20'],
    ['一二三四五六七八九十一二三四五六七八九十一', '名称最多 20 个字符', '21/20'],
    ['读书', '已有同名页签，请换一个名称', '2/20'],
  ])('"%s" says "%s" with the counter %s', async (name, text, count) => {
    const { type, message, dialog } = await openRename()
    await type(name)
    expect(message()).toBe(text)
    expect(dialog().querySelector('[data-name-count]')!.textContent).toBe(count)
  })

  it('Enter saves a good name; a refused one stays in the dialog', async () => {
    const { fixture, type, input, dialog, message } = await openRename()
    await type('读书')
    input().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await flushPromises()
    expect(dialog()).not.toBeNull()
    expect(message()).toBe('已有同名页签，请换一个名称')
    await type('  晚饭  ')
    input().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await flushPromises()
    expect(fixture.app.snapshot.categories.find((category) => category.id === 'n')!.title).toBe('晚饭')
    expect(document.querySelector('[data-dialog="rail-rename"]')).toBeNull()
  })

  it('the to-do tab is renamed as a "页签"', async () => {
    const { wrapper: view } = await rail()
    await view.get('[data-rail-key="todo"]').trigger('dblclick')
    await flushPromises()
    expect(document.querySelector('[data-dialog="rail-rename"] h2')!.textContent).toBe('重命名页签')
  })
})

describe('context menu', () => {
  async function menuOf(id: string, account: PanelAccount, props: Record<string, unknown> = {}) {
    const setup = await rail(account, props)
    await setup.wrapper.get(`[data-rail-note-id="${id}"]`).trigger('contextmenu')
    await flushPromises()
    const entries = () => [...document.querySelectorAll<HTMLElement>('[data-rail-menu] [data-menu-action]')]
    return { ...setup, entries }
  }

  it('offers the note entries and leaves out pinning while collapsed', async () => {
    const open = await menuOf('n', { notes: [note('n', '购物')] })
    expect(open.entries().map((entry) => entry.textContent!.trim())).toEqual(['重命名', '置顶', '收起到便签库', '归档', '删除'])
    open.wrapper.unmount()
    wrapper = null
    resetPanel()
    const collapsed = await menuOf('n', { notes: [note('n', '购物')], settings: { isCollapsed: true } })
    expect(collapsed.entries().map((entry) => entry.textContent!.trim())).not.toContain('置顶')
  })

  it('a prepareContext answering false keeps the menu closed', async () => {
    const open = await menuOf('n', { notes: [note('n', '购物')] }, { prepareContext: () => false })
    expect(open.entries()).toEqual([])
  })

  it.each([
    ['archive', '「购物」将移入归档便签库，可在那里查看、修改或恢复。', 'isArchived'],
    ['delete', '「购物」将移到回收站，可在回收站恢复。', 'deletedAt'],
  ])('%s asks "%s" and acts only when accepted', async (action, question, field) => {
    for (const accept of [false, true]) {
      const open = await menuOf('n', { notes: [note('n', '购物')] })
      open.entries().find((entry) => entry.dataset.menuAction === action)!.click()
      await flushPromises()
      expect(answer(accept)).toBe(question)
      await flushPromises()
      await vi.runAllTimersAsync()
      const stored = open.fixture.app.snapshot.categories.find((category) => category.id === 'n') as unknown as Record<string, unknown>
      expect(Boolean(stored[field])).toBe(accept)
      open.wrapper.unmount()
      wrapper = null
      resetPanel()
    }
  })
})

describe('long note lists', () => {
  it('above 80 tabs renders only a window of them, plus the active tab', async () => {
    const notes = Array.from({ length: 120 }, (_, index) => note(`n${index}`, `便签${index}`, { sortOrder: index }))
    const { wrapper: view } = await rail({ notes, settings: { activeCategoryId: 'n100', railTabCount: 20 } })
    const rendered = noteKeys(view)
    expect(rendered.length).toBeLessThan(20)
    expect(rendered).toContain('n0')
    expect(rendered).toContain('n100')
    expect(view.get('[data-rail-notes]').findAll('.rail-spacer').length).toBeGreaterThan(0)
  })

  it('exactly 80 tabs are all rendered', async () => {
    const notes = Array.from({ length: 80 }, (_, index) => note(`n${index}`, `便签${index}`, { sortOrder: index }))
    const { wrapper: view } = await rail({ notes })
    expect(noteKeys(view)).toHaveLength(80)
  })
})

describe('keyboard', () => {
  it.each([
    ['ArrowDown', 'c'],
    ['ArrowRight', 'c'],
    ['ArrowUp', 'a'],
    ['Home', 'a'],
    ['End', 'c'],
  ])('%s from the middle tab focuses %s', async (key, target) => {
    const notes = ['a', 'b', 'c'].map((id, index) => note(id, id, { sortOrder: index }))
    const { wrapper: view } = await rail({ notes })
    const middle = view.get('[data-rail-note-id="b"]').element as HTMLElement
    middle.focus()
    middle.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    await flushPromises()
    expect((document.activeElement as HTMLElement).dataset.railNoteId).toBe(target)
  })
})

describe('reordering note tabs', () => {
  const TAB = 40

  function layOut(view: VueWrapper): void {
    view.findAll('[data-rail-note-id]').forEach((tab, index) => {
      tab.element.getBoundingClientRect = () => new DOMRect(0, index * TAB, 56, TAB)
    })
  }

  function pointer(type: string, y: number, target: EventTarget = window): void {
    target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: 10, clientY: y }))
  }

  async function drag(view: VueWrapper, from: string, fromY: number, toY: number): Promise<void> {
    layOut(view)
    pointer('pointerdown', fromY, view.get(`[data-rail-note-id="${from}"]`).element)
    await vi.advanceTimersByTimeAsync(220)
    pointer('pointermove', toY)
    await flushPromises()
    pointer('pointerup', toY)
    await flushPromises()
  }

  const pinned = [note('p1', '甲', { railPinOrder: 1 }), note('p2', '乙', { railPinOrder: 2 }), note('u1', '丙', { sortOrder: 3 }), note('u2', '丁', { sortOrder: 4 })]

  it('a held tab dropped in the lower half of another goes after it', async () => {
    const { wrapper: view } = await rail({ notes: pinned })
    expect(noteKeys(view)).toEqual(['p2', 'p1', 'u1', 'u2'])
    await drag(view, 'u1', 90, 150)
    expect(noteKeys(view)).toEqual(['p2', 'p1', 'u2', 'u1'])
  })

  it('a pinned tab cannot be dropped among unpinned ones', async () => {
    const { wrapper: view } = await rail({ notes: pinned })
    await drag(view, 'p1', 50, 150)
    expect(noteKeys(view)).toEqual(['p2', 'p1', 'u1', 'u2'])
    await drag(view, 'p1', 50, 10)
    expect(noteKeys(view)).toEqual(['p1', 'p2', 'u1', 'u2'])
  })

  it('moving more than 6 px before the hold ends pans instead of dragging', async () => {
    const { wrapper: view } = await rail({ notes: pinned })
    layOut(view)
    pointer('pointerdown', 90, view.get('[data-rail-note-id="u1"]').element)
    pointer('pointermove', 100)
    await vi.advanceTimersByTimeAsync(300)
    pointer('pointermove', 150)
    pointer('pointerup', 150)
    await flushPromises()
    expect(view.get('[data-rail-note-id="u1"]').classes()).not.toContain('dragging')
    expect(noteKeys(view)).toEqual(['p2', 'p1', 'u1', 'u2'])
  })
})

describe('moving the collapsed rail', () => {
  function mover() {
    return { moveTo: vi.fn(async () => {}), finish: vi.fn(async () => {}) }
  }

  it('holding the to-do tab for 400 ms grabs the rail; moves go to the mover and release stores the place', async () => {
    const moveRail = mover()
    const { fixture, wrapper: view } = await rail({ settings: { isCollapsed: true } }, { moveRail })
    const tab = view.get('[data-rail-key="todo"]').element
    tab.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, pointerId: 1, clientX: 10, clientY: 100 }))
    await vi.advanceTimersByTimeAsync(400)
    expect(document.documentElement.classList.contains('rail-pointer-grabbing')).toBe(true)
    window.dispatchEvent(new PointerEvent('pointermove', { pointerId: 1, clientX: 10, clientY: 104 }))
    window.dispatchEvent(new PointerEvent('pointermove', { pointerId: 1, clientX: 10, clientY: 130 }))
    window.dispatchEvent(new PointerEvent('pointerup', { pointerId: 1, clientX: 10, clientY: 130 }))
    await flushPromises()
    expect(moveRail.moveTo.mock.calls).toEqual([[30]])
    expect(moveRail.finish).toHaveBeenCalledTimes(1)
    expect(document.documentElement.classList.contains('rail-pointer-grabbing')).toBe(false)
    await view.get('[data-rail-key="todo"]').trigger('click')
    await flushPromises()
    expect(view.emitted('expand')).toBeUndefined()
    expect(fixture.app.activeCategory?.id).toBe('list')
  })

  it.each([
    ['rail', true, 'ArrowDown', 40],
    ['rail', true, 'ArrowUp', -40],
    ['top-rail', true, 'ArrowRight', 40],
    ['top-rail', true, 'ArrowDown', null],
    ['rail', false, 'ArrowDown', null],
  ])('%s, collapsed %s: Alt+%s moves by %s', async (dockMode, isCollapsed, key, offset) => {
    const moveRail = mover()
    const { wrapper: view } = await rail({ settings: { dockMode, isCollapsed } }, { moveRail })
    view.get('[data-rail-key="todo"]').element.dispatchEvent(new KeyboardEvent('keydown', { key, altKey: true, bubbles: true }))
    await flushPromises()
    expect(moveRail.moveTo.mock.calls).toEqual(offset === null ? [] : [[offset]])
    expect(moveRail.finish).toHaveBeenCalledTimes(offset === null ? 0 : 1)
  })
})

describe('the privacy lock from the rail', () => {
  const status = (over: Partial<{ protected: boolean; locked: boolean; byGroup: boolean; allNotes: boolean }>) => () => ({
    protected: false,
    locked: false,
    byGroup: false,
    allNotes: false,
    ...over,
  })

  function privacy(over: Parameters<typeof status>[0], unlocks = true) {
    return { status: status(over), open: vi.fn(async () => unlocks), lockNow: vi.fn() }
  }

  async function menuEntries(lock: ReturnType<typeof privacy>) {
    const setup = await rail({ notes: [note('n', '日记')] }, { privacy: lock })
    await setup.wrapper.get('[data-rail-note-id="n"]').trigger('contextmenu')
    await flushPromises()
    return [...document.querySelectorAll<HTMLButtonElement>('[data-rail-menu] [data-menu-action]')]
  }

  it.each([
    [{}, ['加隐私锁'], null],
    [{ protected: true, locked: true }, ['解锁便签', '取消隐私锁'], null],
    [{ protected: true }, ['立即锁定', '取消隐私锁'], null],
    [{ protected: true, byGroup: true }, ['立即锁定', '取消隐私锁'], '该便签由分组保护'],
    [{ protected: true, allNotes: true }, ['立即锁定', '取消隐私锁'], '请先将保护范围改为指定便签'],
  ])('%o offers %j', async (over, labels, disabledTip) => {
    const entries = await menuEntries(privacy(over))
    const lockEntries = entries.filter((entry) => ['protect', 'unlock', 'lock', 'remove-protection'].includes(entry.dataset.menuAction!))
    expect(lockEntries.map((entry) => entry.textContent!.trim())).toEqual(labels)
    const remove = lockEntries.find((entry) => entry.dataset.menuAction === 'remove-protection')
    expect(remove?.disabled ?? false).toBe(disabledTip !== null)
    if (disabledTip) expect(remove!.dataset.tooltip).toBe(disabledTip)
  })

  it.each([
    [true, true],
    [false, false],
  ])('renaming a locked note asks to unlock first (unlocked: %s, dialog: %s)', async (unlocks, opens) => {
    const lock = privacy({ protected: true, locked: true }, unlocks)
    const { wrapper: view } = await rail({ notes: [note('n', '日记', { privacyProtected: true, privacyLocked: true })] }, { privacy: lock })
    expect(view.find('[data-rail-note-id="n"] [data-rail-lock]').exists()).toBe(true)
    await view.get('[data-rail-note-id="n"]').trigger('dblclick')
    await flushPromises()
    expect(lock.open).toHaveBeenCalledWith('unlock', 'n')
    expect(document.querySelector('[data-dialog="rail-rename"]') !== null).toBe(opens)
  })
})
