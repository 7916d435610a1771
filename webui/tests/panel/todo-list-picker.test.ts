// The board's list picker and list dialog against the real `app` store: the menu's entries,
// choosing a list, creating one (with the store's refusal shown), deleting one after the question,
// moving lists by keys, and leaving a dialog with unsaved changes.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import TodoBoard from '../../src/panel/board/TodoBoard.vue'
import { appPrompt } from '../../src/shell/prompt'
import { answer, pinia, readyPanel, resetPanel, todo } from './panel-fixture'

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  resetPanel()
})

const lists = [
  { id: 'L1', name: '旅行', color: '#4D7FA8', membershipVersion: 2, sortOrder: 1 },
  { id: 'L2', name: '读书', color: '#5B8C5A', membershipVersion: 2, sortOrder: 2, isPinned: true },
  { id: 'L3', name: '家务', color: '#697483', membershipVersion: 2, sortOrder: 3 },
]

async function picker(todos: Record<string, unknown>[] = []) {
  const fixture = await readyPanel({ todos, settings: { todoLists: lists } })
  wrapper = mount(TodoBoard, { global: { plugins: [pinia()] }, attachTo: document.body })
  await flushPromises()
  await wrapper.get('[data-action="open-list-picker"]').trigger('click')
  await flushPromises()
  return { fixture, view: wrapper }
}

const names = (view: VueWrapper) => view.findAll('[data-list-menu] [data-list-id] .list-menu-name').map((name) => name.text())
const dialog = () => document.querySelector<HTMLElement>('[data-dialog="todo-list"]')

async function type(text: string): Promise<void> {
  const input = dialog()!.querySelector<HTMLInputElement>('.list-dialog-name')!
  input.value = text
  input.dispatchEvent(new Event('input'))
  await flushPromises()
}

async function submit(): Promise<void> {
  dialog()!.querySelector<HTMLButtonElement>('[data-action="save-list"]')!.click()
  await flushPromises()
}

describe('the list menu', () => {
  it('lists the custom lists, pinned first, with their counts and a star', async () => {
    const { view } = await picker([todo('a', { listId: 'L1' }), todo('b', { listId: 'L1' }), todo('c', { listId: 'L1', deletedAt: '2025-03-09T10:00:00.000' })])
    const menu = view.get('[data-list-menu]')
    expect(menu.attributes('aria-label')).toBe('我的清单')
    expect(names(view)).toEqual(['读书', '旅行', '家务'])
    expect(menu.get('[data-list-id="L1"]').text()).toContain('2 项')
    expect(menu.find('[data-list-id="L2"] .list-menu-star').exists()).toBe(true)
  })

  it('choosing a list makes it the board scope', async () => {
    const { fixture, view } = await picker()
    await view.get('[data-list-id="L3"] .list-menu-choose').trigger('click')
    await flushPromises()
    expect(fixture.app.boardScope).toBe('custom')
    expect(fixture.app.activeTodoList?.id).toBe('L3')
    expect(view.get('[data-list-head]').text()).toContain('家务')
    expect(view.find('[data-list-menu]').exists()).toBe(false)
  })

  it('Alt+Arrow moves a list within its pinned group and announces it', async () => {
    const { view } = await picker()
    const item = view.get('[data-list-id="L1"] .list-menu-choose')
    await item.trigger('keydown', { key: 'ArrowDown', altKey: true })
    await flushPromises()
    expect(names(view)).toEqual(['读书', '家务', '旅行'])
    expect(view.get('.list-picker-status').text()).toBe('清单顺序已调整')
    await view.get('[data-list-id="L3"] .list-menu-choose').trigger('keydown', { key: 'ArrowUp', altKey: true })
    await flushPromises()
    expect(names(view)).toEqual(['读书', '家务', '旅行'])
  })

  it('deleting asks with the number of to-dos kept and deletes only when accepted', async () => {
    const { fixture, view } = await picker([todo('a', { listId: 'L1' })])
    await view.get('[data-list-id="L1"] .list-menu-small.danger').trigger('click')
    await flushPromises()
    expect(appPrompt.value?.title).toBe('删除清单？')
    expect(answer(true)).toBe(
      '确定删除“旅行”？其中 1 条待办将保留并解除清单归属，按安排日期在日期列表中显示，不会删除待办、子任务或标签。',
    )
    await flushPromises()
    expect(fixture.app.todoLists.map((list) => list.id)).not.toContain('L1')
  })
})

describe('the list dialog', () => {
  it('creates a list; an empty or taken name shows the store\'s words and keeps the dialog', async () => {
    const { fixture, view } = await picker()
    await view.get('[data-action="new-list"]').trigger('click')
    await flushPromises()
    expect(dialog()!.querySelector('h2')!.textContent).toBe('新建清单')
    expect(dialog()!.querySelector('[aria-label="关闭清单编辑"]')).not.toBeNull()
    expect(dialog()!.querySelector<HTMLInputElement>('.list-dialog-name')!.placeholder).toBe('生活安排、项目计划')
    await submit()
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('请输入清单名称')
    await type('旅行')
    await submit()
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('已有同名清单，请换一个名称')
    await type('  健身  ')
    await submit()
    expect(dialog()).toBeNull()
    expect(fixture.app.activeTodoList?.name).toBe('健身')
    expect(document.activeElement).toBe(view.get('[data-action="open-list-picker"]').element)
  })

  it('switching the scope with unsaved changes asks first; declining keeps the dialog', async () => {
    const { fixture, view } = await picker()
    await view.get('[data-list-id="L1"] .list-menu-small').trigger('click')
    await flushPromises()
    expect(dialog()!.querySelector('h2')!.textContent).toBe('编辑清单')
    await type('旅行计划')
    await view.get('[data-scope="week"]').trigger('click')
    await flushPromises()
    expect(appPrompt.value?.title).toBe('离开清单编辑？')
    expect(answer(false)).toBe('清单的修改尚未保存，确定放弃这些修改？')
    await flushPromises()
    expect(dialog()).not.toBeNull()
    expect(fixture.app.boardScope).toBe('today')
    await view.get('[data-scope="week"]').trigger('click')
    await flushPromises()
    answer(true)
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(fixture.app.boardScope).toBe('week')
  })
})
