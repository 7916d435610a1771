// The tag manager on a ready store: creating, renaming, recolouring and deleting tags, and moving
// them with the keyboard.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import TagManager from '../../../src/panel/managers/TagManager.vue'
import { pinia, readyPanel, resetPanel, todo } from '../panel-fixture'
import { settle } from '../../stores/app-store-fixture'

const TAGS = [
  { id: 'work', name: '工作', color: '#E8734A', sortOrder: 0 },
  { id: 'home', name: '生活', color: '#5B8C5A', sortOrder: 1 },
  { id: 'later', name: '稍后', color: '#4D7FA8', sortOrder: 2 },
]

afterEach(resetPanel)

async function open(account: Parameters<typeof readyPanel>[0] = { tags: TAGS }) {
  const fixture = await readyPanel(account)
  const page = mount(TagManager, { global: { plugins: [pinia()] }, attachTo: document.body })
  return { fixture, page }
}

const names = (page: Awaited<ReturnType<typeof open>>['page']) => page.findAll('.tag-name').map((name) => name.text())
const card = (page: Awaited<ReturnType<typeof open>>['page'], id: string) => page.get(`[data-tag-id="${id}"]`)

describe('the tag manager', () => {
  it('shows the empty text when there are no tags', async () => {
    const { page } = await open({})
    expect(page.get('.tag-empty').text()).toBe('还没有标签。创建后可在待办右键菜单中使用。')
    expect(page.get('.embedded-panel-page-title').text()).toBe('标签管理')
  })

  it.each([
    ['   ', '请输入标签名称'],
    ['工作', '已有同名标签'],
    ['FOCUS', '已有同名标签'],
  ])('refuses to create "%s" with "%s"', async (name, error) => {
    const { fixture, page } = await open({ tags: [...TAGS, { id: 'focus', name: 'Focus', color: '#4D7FA8', sortOrder: 3 }] })
    expect(page.get('.tag-create-input').attributes('maxlength')).toBe('20')
    await page.get('.tag-create-input').setValue(name)
    await page.get('form.tag-create').trigger('submit')
    expect(page.get('.tag-create .manager-error').text()).toBe(error)
    expect(fixture.app.snapshot.tags).toHaveLength(4)
  })

  it('creates a tag with the chosen colour at the top and clears the name', async () => {
    const { fixture, page } = await open()
    await page.get('.tag-create-input').setValue('  学习 ')
    await page.findAll('.tag-create .tag-color-swatch')[2]!.trigger('click')
    await page.get('form.tag-create').trigger('submit')
    expect(names(page)[0]).toBe('学习')
    expect(fixture.app.snapshot.tags.find((tag) => tag.name === '学习')?.color).toBe('#5B8C5A')
    expect((page.get('.tag-create-input').element as HTMLInputElement).value).toBe('')
  })

  it('renames with Enter, refuses a taken name, and Escape cancels without closing the page', async () => {
    const { fixture, page } = await open()
    const work = card(page, 'work')
    await work.findAll('.manager-link').find((b) => b.text() === '重命名')!.trigger('click')
    const input = work.get('.tag-rename-input')
    await input.setValue('生活')
    await work.get('form.tag-rename').trigger('submit')
    expect(work.get('.manager-error').text()).toBe('名称不能为空，也不能与现有标签重复')
    await input.setValue('项目')
    await work.get('form.tag-rename').trigger('submit')
    expect(fixture.app.snapshot.tags.find((tag) => tag.id === 'work')?.name).toBe('项目')

    await card(page, 'home').findAll('.manager-link').find((b) => b.text() === '重命名')!.trigger('click')
    await card(page, 'home').get('.tag-rename-input').setValue('别的')
    await card(page, 'home').get('.tag-rename-input').trigger('keydown', { key: 'Escape' })
    expect(card(page, 'home').find('.tag-rename-input').exists()).toBe(false)
    expect(fixture.app.snapshot.tags.find((tag) => tag.id === 'home')?.name).toBe('生活')
    expect(page.emitted()).not.toHaveProperty('close')
  })

  it('recolours from the palette under the card', async () => {
    const { fixture, page } = await open()
    await card(page, 'home').findAll('.manager-link').find((b) => b.text() === '改色')!.trigger('click')
    await card(page, 'home').get('.tag-palette [aria-label="选择颜色 #7A68A6"]').trigger('click')
    expect(fixture.app.snapshot.tags.find((tag) => tag.id === 'home')?.color).toBe('#7A68A6')
    expect(card(page, 'home').find('.tag-palette').exists()).toBe(false)
  })

  it('asks before deleting and takes the tag off every to-do and sub-task', async () => {
    const { fixture, page } = await open({
      tags: TAGS,
      todos: [todo('a', { tagIds: ['work'] }), todo('b', { tagIds: ['work'], steps: [{ id: 's', title: 's', isDone: false, tagIds: ['work'] }] })],
    })
    expect(card(page, 'work').get('.tag-usage').text()).toBe('3 项内容')
    await card(page, 'work').findAll('.manager-link').find((b) => b.text() === '删除')!.trigger('click')
    expect(card(page, 'work').get('.manager-confirm-text').text()).toBe(
      '将从 3 项内容中解除，不删除待办或便签',
    )
    await card(page, 'work').findAll('button').find((b) => b.text() === '取消')!.trigger('click')
    expect(fixture.app.snapshot.tags).toHaveLength(3)
    await card(page, 'work').findAll('.manager-link').find((b) => b.text() === '删除')!.trigger('click')
    await card(page, 'work').findAll('button').find((b) => b.text() === '确认删除')!.trigger('click')
    await settle()
    expect(names(page)).toEqual(['生活', '稍后'])
    expect(fixture.app.snapshot.todos.flatMap((t) => [...t.tagIds, ...t.steps.flatMap((step) => step.tagIds ?? [])])).toEqual([])
  })

  it('moves a focused card with Alt+Arrow keys and announces the new place', async () => {
    const { page } = await open()
    expect(page.get('.manager-help').text()).toBe('长按标签拖动排序，或聚焦标签后按 Alt 加上下方向键。')
    await card(page, 'work').trigger('keydown', { key: 'ArrowDown', altKey: true })
    expect(names(page)).toEqual(['生活', '工作', '稍后'])
    expect(page.get('.manager-live').text()).toBe('工作已移到第 2 位')
    await card(page, 'later').trigger('keydown', { key: 'ArrowUp', altKey: true })
    await card(page, 'later').trigger('keydown', { key: 'ArrowUp', altKey: true })
    expect(names(page)).toEqual(['稍后', '生活', '工作'])
    expect(page.get('.manager-live').text()).toBe('稍后已移到第 1 位')
    // At the top, and without Alt, nothing moves.
    await card(page, 'later').trigger('keydown', { key: 'ArrowUp', altKey: true })
    await card(page, 'home').trigger('keydown', { key: 'ArrowDown' })
    expect(names(page)).toEqual(['稍后', '生活', '工作'])
  })

  it('does not move a card while its name is being edited', async () => {
    const { page } = await open()
    await card(page, 'work').findAll('.manager-link').find((b) => b.text() === '重命名')!.trigger('click')
    await card(page, 'work').trigger('keydown', { key: 'ArrowDown', altKey: true })
    expect(page.findAll('[data-tag-id]').map((c) => c.attributes('data-tag-id'))).toEqual(['work', 'home', 'later'])
  })
  describe('dragging a card', () => {
    const pointer = (type: string, target: EventTarget, y: number) =>
      target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: 10, clientY: y }))

    async function held() {
      const opened = await open()
      opened.page.findAll<HTMLElement>('[data-tag-id]').forEach((row, index) => {
        row.element.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: index * 50, width: 300, height: 50 })
      })
      pointer('pointerdown', card(opened.page, 'work').get('.tag-name').element, 20)
      vi.advanceTimersByTime(250)
      pointer('pointermove', window, 130)
      return opened
    }

    it('drops the card after the one under the pointer and announces the place', async () => {
      const { page } = await held()
      pointer('pointerup', window, 130)
      await page.vm.$nextTick()
      expect(names(page)).toEqual(['生活', '稍后', '工作'])
      expect(page.get('.manager-live').text()).toBe('工作已移到第 3 位')
    })

    it('Escape ends the drag and leaves the order and the page as they were', async () => {
      const { fixture, page } = await held()
      const closePage = vi.spyOn(fixture.app, 'closePanelPage')
      card(page, 'work').element.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
      pointer('pointerup', window, 130)
      await page.vm.$nextTick()
      expect(names(page)).toEqual(['工作', '生活', '稍后'])
      expect(closePage).not.toHaveBeenCalled()

      // Without a drag, Escape closes the page.
      card(page, 'work').element.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
      expect(closePage).toHaveBeenCalledTimes(1)
    })
  })
})
