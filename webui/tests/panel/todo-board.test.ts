// The to-do board against the real `app` store on the fake bridge: what each scope shows (lists,
// placeholders, empty states), moving overdue to-dos to today, the progress never reading 100 for
// an open to-do, titles and notes shown as text, and the row whose menu is open staying on screen.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { h } from 'vue'
import TodoBoard from '../../src/panel/board/TodoBoard.vue'
import TodoItem from '../../src/panel/board/TodoItem.vue'
import { TODAY, answer, on, pinia, readyPanel, resetPanel, todo, type PanelAccount } from './panel-fixture'

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  resetPanel()
})

async function board(account: PanelAccount = {}) {
  const fixture = await readyPanel(account)
  wrapper = mount(TodoBoard, {
    global: { plugins: [pinia()] },
    slots: { composer: (props: { placeholder: string; disabled: boolean }) => h('input', { 'data-composer': '', placeholder: props.placeholder, disabled: props.disabled }) },
    attachTo: document.body,
  })
  await flushPromises()
  return { fixture, wrapper }
}

const rowIds = (view: VueWrapper, list: string) => view.findAll(`[data-list="${list}"] [data-todo-id]`).map((row) => row.attributes('data-todo-id'))

describe('scopes', () => {
  it.each([
    ['today', '添加今日待办'],
    ['month', '添加所选日期待办'],
    ['unplanned', '添加待安排事项'],
  ])('the %s scope offers the composer with "%s"', async (scope, placeholder) => {
    const { fixture, wrapper: view } = await board()
    fixture.app.setBoardScope(scope as 'today')
    await flushPromises()
    expect(view.get('[data-composer]').attributes('placeholder')).toBe(placeholder)
  })

  it('the week scope has no composer and a section per day, today first named "今天"', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('a'), todo('b', { isDone: true, completedAt: on(TODAY) })] })
    await view.get('[data-scope="week"]').trigger('click')
    await flushPromises()
    expect(fixture.app.boardScope).toBe('week')
    expect(view.find('[data-composer]').exists()).toBe(false)
    const days = view.findAll('[data-week-day]')
    expect(days).toHaveLength(7)
    const today = view.get(`[data-week-day="${TODAY}"]`)
    expect(today.text()).toContain('今天 3月10日')
    expect(today.text()).toContain('1 / 2')
    expect(days[1]!.text()).toContain('暂无安排')
  })

  it('the week and month bars move by a period and come back', async () => {
    const { fixture, wrapper: view } = await board()
    fixture.app.setBoardScope('week')
    await flushPromises()
    const bar = () => view.get('[data-period="week"]')
    expect(bar().text()).toContain('当前周')
    expect(bar().text()).toContain('3月10日—3月16日')
    await bar().get('[aria-label="查看下一周"]').trigger('click')
    expect(bar().text()).toContain('回本周')
    await bar().get('[data-tooltip="返回本周"]').trigger('click')
    expect(bar().text()).toContain('当前周')
    for (let step = 0; step < 43; step += 1) fixture.app.movePeriod(1)
    await flushPromises()
    expect(bar().text()).toContain('2026.1.5—2026.1.11')
    fixture.app.setBoardScope('month')
    await flushPromises()
    expect(view.get('[data-period="month"]').text()).toContain('2025年3月')
    await view.get('[data-period="month"] [aria-label="查看上一月"]').trigger('click')
    expect(view.get('[data-period="month"]').text()).toContain('2025年2月')
    await view.get('[data-month-grid] [data-day="2025-02-14"]').trigger('click')
    expect(view.get('[data-day="2025-02-14"]').attributes('aria-pressed')).toBe('true')
    expect(view.get('[data-day="2025-02-14"]').text()).toBe('14情人节')
    expect(view.get('[data-day="2025-02-08"]').text()).toBe('8十一班')
  })

  it('an older list whose tag is gone says so and disables the composer', async () => {
    const { fixture, wrapper: view } = await board()
    // Loading upgrades older lists; one of the older form can still be put in place by a restore.
    fixture.app.snapshot.settings.todoLists = [{ id: 'L', name: '旅行', color: '#4D7FA8', tagId: 'gone', startDate: '2025-03-01', endDate: '2025-03-31' }]
    fixture.app.selectTodoList('L')
    await flushPromises()
    expect(view.get('[data-list-head]').text()).toContain('旅行')
    expect(view.text()).toContain('请编辑清单，重新选择标签或选择“不限标签”。不会自动扩大查看范围。')
    const composer = view.get('[data-composer]')
    expect(composer.attributes('placeholder')).toBe('请先编辑清单，重新选择标签')
    expect(composer.attributes('disabled')).toBeDefined()
  })
})

describe('empty states', () => {
  it.each([
    ['today', false, '还没有待办', '从上方写下一件要做的事'],
    ['unplanned', false, '没有待安排事项', '暂时没想好日期的事情，可以先记在这里'],
    ['today', true, '没有符合条件的待办', '可以调整条件或清除筛选'],
  ])('%s (filter %s): "%s"', async (scope, filtered, title, hint) => {
    const { fixture, wrapper: view } = await board({ todos: [todo('far', { dueDate: on('2025-06-01') })], tags: [{ id: 'tg', name: '工作', color: '#336699', sortOrder: 0 }] })
    fixture.app.setBoardScope(scope as 'today')
    if (filtered) fixture.app.toggleTodoFilterTag('tg')
    await flushPromises()
    const empty = view.get('[data-empty-state]')
    expect(empty.text()).toContain(title)
    expect(empty.text()).toContain(hint)
    expect(empty.find('button').exists()).toBe(filtered)
    if (filtered) {
      await empty.get('button').trigger('click')
      expect(fixture.app.isTodoFilterActive).toBe(false)
    }
  })

  it('no empty state while only completed to-dos are listed', async () => {
    const { wrapper: view } = await board({ todos: [todo('done', { isDone: true, completedAt: on(TODAY) })] })
    expect(view.find('[data-empty-state]').exists()).toBe(false)
    expect(view.get('[data-section="completed"]').text()).toContain('已完成')
  })
})

describe('lists', () => {
  it('shows the store order and moves a checked to-do to the completed section', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('a', { sortOrder: 1 }), todo('b', { sortOrder: 2 })] })
    expect(rowIds(view, 'open')).toEqual(['a', 'b'])
    await view.get('[data-todo-id="a"] [data-action="toggle"]').trigger('click')
    await flushPromises()
    expect(rowIds(view, 'open')).toEqual(['b'])
    expect(fixture.app.snapshot.todos.find((entry) => entry.id === 'a')!.isDone).toBe(true)
    fixture.app.setCompletedExpanded(true)
    await flushPromises()
    expect(rowIds(view, 'completed')).toEqual(['a'])
  })

  it('"设为今天" moves every overdue open to-do of the list to today without a time', async () => {
    const { fixture, wrapper: view } = await board({
      todos: [todo('late', { dueDate: '2025-03-03T09:30:00', scheduleHasTime: true }), todo('later', { dueDate: on('2025-03-05') }), todo('now')],
    })
    const button = view.get('[data-action="overdue-to-today"]')
    expect(button.attributes('data-tooltip')).toBe('将当前列表中的逾期未完成待办设为今天')
    await button.trigger('click')
    await flushPromises()
    const byId = (id: string) => fixture.app.snapshot.todos.find((entry) => entry.id === id)!
    expect([byId('late').dueDate, byId('later').dueDate]).toEqual([on(TODAY), on(TODAY)])
    expect(byId('late').scheduleHasTime ?? false).toBe(false)
    expect(view.find('[data-action="overdue-to-today"]').exists()).toBe(false)
  })

  it('"设为今天" on a board left open over midnight moves to-dos to the new day', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('late', { dueDate: on('2025-03-03') })] })
    vi.setSystemTime(new Date(2025, 2, 11, 0, 5, 0))
    await view.get('[data-action="overdue-to-today"]').trigger('click')
    await flushPromises()
    expect(fixture.app.snapshot.todos.find((entry) => entry.id === 'late')!.dueDate).toBe(on('2025-03-11'))
  })

  it('titles and notes are text, never markup', async () => {
    const title = '<img src=x onerror="alert(1)">'
    const { wrapper: view } = await board({
      todos: [todo('x', { title, notes: '<b>粗</b>\n\n第二行' })],
      settings: { showTodoNotesInList: true },
    })
    const row = view.get('[data-todo-id="x"]')
    expect(row.get('[data-todo-title]').text()).toBe(title)
    expect(row.find('img').exists()).toBe(false)
    expect(row.get('[data-notes-preview]').text()).toBe('<b>粗</b>\n第二行')
    expect(row.find('b').exists()).toBe(false)
  })

  it('the to-do whose menu is open stays on screen after it is completed', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('a'), todo('b')] })
    await view.get('[data-todo-id="a"]').trigger('contextmenu', { clientX: 20, clientY: 20 })
    await flushPromises()
    expect(fixture.app.openTodoMenuId).toBe('a')
    fixture.app.toggleTodo('a')
    await flushPromises()
    expect(rowIds(view, 'open')).toEqual(['b'])
    expect(document.querySelector('[data-menu-for="a"]')).not.toBeNull()
  })

  it('"删除" asks first and moves the to-do to the trash only when accepted', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('a', { title: '买菜' })] })
    for (const accept of [false, true]) {
      await view.get('[data-todo-id="a"]').trigger('contextmenu', { clientX: 20, clientY: 20 })
      await flushPromises()
      ;(document.querySelector('[data-menu-entry="delete"]') as HTMLElement).click()
      await flushPromises()
      expect(answer(accept)).toBe('「买菜」及其子任务将移到回收站，可在回收站恢复。')
      await flushPromises()
      expect(fixture.app.snapshot.todos.find((entry) => entry.id === 'a')!.deletedAt !== null).toBe(accept)
    }
  })
})

describe('progress on the row', () => {
  let app: Awaited<ReturnType<typeof readyPanel>>['app']

  async function item(fields: Record<string, unknown>, style = 'capsule') {
    ;({ app } = await readyPanel({ todos: [todo('p', fields)], settings: { showTodoProgress: true, todoProgressStyle: style } }))
    wrapper = mount(TodoItem, { global: { plugins: [pinia()] }, props: { todo: app.snapshot.todos[0]! }, attachTo: document.body })
    await flushPromises()
    return wrapper
  }

  it.each([
    [{ progressPercent: 99.9 }, '99%'],
    [{ progressPercent: 100 }, '99%'],
    [{ progressPercent: -5 }, '0%'],
    [{ progressPercent: Number.NaN }, '0%'],
    [{ progressPercent: 42.7 }, '42%'],
  ])('an open to-do with %o reads %s', async (fields, text) => {
    const view = await item(fields)
    expect(view.get('[data-progress-capsule]').text()).toBe(text)
  })

  it('the progress control opens the progress dialog, which sets the percent and keeps a refusal shown', async () => {
    const view = await item({ progressPercent: 40 })
    const dialog = () => document.querySelector<HTMLElement>('[data-dialog="todo-progress"]')
    const apply = async (preset: number) => {
      dialog()!.querySelector<HTMLButtonElement>(`[data-preset="${preset}"]`)!.click()
      await flushPromises()
      dialog()!.querySelector<HTMLButtonElement>('[data-progress-apply]')!.click()
      await flushPromises()
    }
    await view.get('[data-progress-capsule]').trigger('click')
    // The row builds its menu, which holds the dialog, on first use.
    await flushPromises()
    expect(dialog()!.querySelector<HTMLInputElement>('.todo-progress-input')!.value).toBe('40')
    await apply(75)
    expect(app.snapshot.todos[0]!.progressPercent).toBe(75)
    expect(dialog()).toBeNull()

    app.setMutationsAllowed(false)
    await view.get('[data-progress-capsule]').trigger('contextmenu')
    await flushPromises()
    await apply(25)
    expect(dialog()!.querySelector('[role="alert"]')!.textContent).toBe('当前仅可查看，无法修改进度')
    expect(app.snapshot.todos[0]!.progressPercent).toBe(75)
  })

  it('a done to-do shows no progress', async () => {
    const view = await item({ progressPercent: 50, isDone: true, completedAt: on(TODAY) })
    expect(view.find('[data-progress-capsule]').exists()).toBe(false)
  })

  it.each([
    ['ring', '--todo-progress-angle', '90deg'],
    ['water', '--todo-progress-level', '25%'],
    ['segments', '--todo-progress-level', '25%'],
  ])('the %s style drives its drawing with %s', async (style, variable, value) => {
    const view = await item({ progressPercent: 25 }, style)
    const drawn = view.find(style === 'segments' ? '[data-progress-line]' : '[data-action="toggle"]')
    expect(drawn.attributes('style')).toContain(`${variable}: ${value}`)
  })
})

describe('dragging rows', () => {
  const ROW = 40

  /** Lays the open rows out one below the other, 40 px each, since the test DOM has no layout. */
  function layOut(view: VueWrapper): void {
    view.findAll('[data-list="open"] [data-todo-id]').forEach((row, index) => {
      const top = index * ROW
      row.element.getBoundingClientRect = () => new DOMRect(0, top, 300, ROW)
    })
  }

  function pointer(type: string, y: number, target: EventTarget = window): void {
    const event = new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: 10, clientY: y })
    target.dispatchEvent(event)
  }

  async function press(view: VueWrapper, id: string, y: number): Promise<void> {
    pointer('pointerdown', y, view.get(`[data-todo-id="${id}"] [data-todo-title]`).element)
    await flushPromises()
  }

  const order = () => ['a', 'b', 'c']

  it('a hold of 250 ms drags the row; the drop reorders through the store', async () => {
    const { fixture, wrapper: view } = await board({ todos: order().map((id, index) => todo(id, { sortOrder: index + 1 })) })
    layOut(view)
    await press(view, 'a', 10)
    expect(view.get('[data-todo-id="a"]').attributes('data-drag-state')).toBe('arming')
    await vi.advanceTimersByTimeAsync(250)
    pointer('pointermove', 110)
    await flushPromises()
    expect(view.get('[data-todo-id="a"]').attributes('data-drag-state')).toBe('dragging')
    expect(view.get('[data-todo-id="c"]').attributes('data-drag-state')).toBe('after')
    pointer('pointerup', 110)
    await flushPromises()
    expect(rowIds(view, 'open')).toEqual(['b', 'c', 'a'])
    expect(fixture.app.keyboardTodoId).toBe('a')
  })

  it('moving 7 px before the hold ends selects the row without dragging', async () => {
    const { fixture, wrapper: view } = await board({ todos: order().map((id, index) => todo(id, { sortOrder: index + 1 })) })
    layOut(view)
    await press(view, 'b', 50)
    pointer('pointermove', 57)
    await vi.advanceTimersByTimeAsync(300)
    pointer('pointermove', 110)
    pointer('pointerup', 110)
    await flushPromises()
    expect(fixture.app.keyboardTodoId).toBe('b')
    expect(view.get('[data-todo-id="b"]').attributes('data-drag-state')).toBeUndefined()
    expect(rowIds(view, 'open')).toEqual(order())
  })

  it('a drop on a row the store refuses does nothing', async () => {
    // Sorted by priority, a to-do cannot be moved among those of another priority.
    const { wrapper: view } = await board({
      todos: [todo('a', { priority: 3, sortOrder: 1 }), todo('b', { priority: 3, sortOrder: 2 }), todo('c', { priority: 1, sortOrder: 3 })],
      settings: { todoListSortMode: 'priority' },
    })
    layOut(view)
    await press(view, 'a', 10)
    await vi.advanceTimersByTimeAsync(250)
    pointer('pointermove', 110)
    await flushPromises()
    expect(view.get('[data-todo-id="c"]').attributes('data-drag-state')).toBeUndefined()
    pointer('pointerup', 110)
    await flushPromises()
    expect(rowIds(view, 'open')).toEqual(order())
  })
})

describe('sub-tasks', () => {
  const steps = [
    { id: 's1', title: '第一步', isDone: false },
    { id: 's2', title: '第二步', isDone: false },
    { id: 's3', title: '第三步', isDone: false },
  ]
  const stepIds = (view: VueWrapper) => view.findAll('[data-todo-id="t"] [data-step-id]').map((row) => row.attributes('data-step-id'))

  it('unfold with the chevron, complete one, and the row counts it', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('t', { steps })] })
    const fold = view.get('[data-todo-id="t"] [data-action="fold-steps"]')
    expect(fold.attributes('aria-label')).toBe('展开子任务')
    expect(view.get('[data-todo-id="t"] .todo-step-count').text()).toBe('0/3')
    await fold.trigger('click')
    await flushPromises()
    expect(fixture.app.snapshot.settings.expandedTodoIds).toContain('t')
    expect(stepIds(view)).toEqual(['s1', 's2', 's3'])
    const check = view.get('[data-step-id="s2"] [data-action="toggle"]')
    expect(check.attributes('aria-label')).toBe('完成子任务')
    await check.trigger('click')
    await fold.trigger('click')
    await flushPromises()
    expect(view.get('[data-todo-id="t"] .todo-step-count').text()).toBe('1/3')
  })

  it('a held sub-task is dragged among its siblings', async () => {
    const { fixture, wrapper: view } = await board({ todos: [todo('t', { steps })], settings: { expandedTodoIds: ['t'] } })
    view.findAll('[data-step-id]').forEach((row, index) => {
      row.element.getBoundingClientRect = () => new DOMRect(0, 100 + index * 30, 300, 30)
    })
    const fire = (type: string, y: number, target: EventTarget = window) =>
      target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 2, clientX: 40, clientY: y }))
    fire('pointerdown', 110, view.get('[data-step-id="s1"] .step-title').element)
    await vi.advanceTimersByTimeAsync(250)
    fire('pointermove', 175)
    fire('pointerup', 175)
    await flushPromises()
    expect(fixture.app.snapshot.todos[0]!.steps.map((step) => step.id)).toEqual(['s2', 's3', 's1'])
    expect(stepIds(view)).toEqual(['s2', 's3', 's1'])
  })
})

describe('the row menu', () => {
  const menu = () => document.querySelector<HTMLElement>('[data-menu-for="a"]')!
  const key = (name: string) => (document.activeElement ?? menu()).dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }))
  const entries = () => [...menu().querySelectorAll('[data-menu-entry]')].map((entry) => entry.textContent!.replace('›', '').trim())

  async function openOn(fields: Record<string, unknown>, trash = false) {
    const setup = await board({ todos: [todo('a', { title: '写周报', ...fields })] })
    if (trash) {
      wrapper!.unmount()
      wrapper = mount(TodoItem, { global: { plugins: [pinia()] }, props: { todo: setup.fixture.app.snapshot.todos[0]!, recycle: true }, attachTo: document.body })
      await flushPromises()
    }
    await wrapper!.get('[data-todo-id="a"]').trigger('contextmenu', { clientX: 30, clientY: 30 })
    await flushPromises()
    return setup
  }

  it.each([
    ['an open to-do', {}, false, ['编辑详情', '置顶', '移到待安排', '优先级', '标签', '所属清单', '创建副本', '删除']],
    ['a done to-do', { isDone: true, completedAt: '2025-03-10T08:00:00' }, false, ['恢复为未完成', '修改完成时间', '编辑详情', '所属清单', '创建副本', '删除']],
    ['a to-do in the trash', { deletedAt: '2025-03-09T08:00:00.000' }, true, ['恢复', '彻底删除']],
  ])('%s offers its entries (pickers not yet handed in)', async (_what, fields, trash, expected) => {
    await openOn(fields, trash)
    expect(menu().getAttribute('aria-label')).toBe('写周报的操作菜单')
    expect(entries()).toEqual(expected)
  })

  it('keys move through the entries, open a page and come back', async () => {
    const { fixture } = await openOn({})
    expect(document.activeElement?.textContent?.trim()).toBe('编辑详情')
    key('ArrowDown')
    expect(document.activeElement?.textContent?.trim()).toBe('置顶')
    key('End')
    expect(document.activeElement?.textContent?.trim()).toBe('删除')
    ;(menu().querySelector('[data-menu-entry="priority"]') as HTMLElement).focus()
    key('ArrowRight')
    await flushPromises()
    expect(menu().dataset.menuPage).toBe('priority')
    expect(menu().querySelector('[aria-label="返回上一级，优先级"]')).not.toBeNull()
    expect(menu().querySelector('[aria-label="关闭优先级设置"]')).not.toBeNull()
    ;(menu().querySelector('[data-priority="3"]') as HTMLElement).click()
    await flushPromises()
    expect(fixture.app.snapshot.todos[0]!.priority).toBe(3)
    expect(document.querySelector('[data-menu-for="a"]')).toBeNull()
  })

  it('"修改完成时间" opens the dialog, applies a changed time, and keeps the store refusal in it', async () => {
    const { fixture } = await openOn({ isDone: true, completedAt: '2025-03-10T08:00:00' })
    const saveHour = async (hour: string) => {
      const select = document.querySelector<HTMLSelectElement>('[data-dialog="completion-time"] select[aria-label="小时"]')!
      select.value = hour
      select.dispatchEvent(new Event('change'))
      await flushPromises()
      ;(document.querySelector('.completion-time-save') as HTMLElement).click()
      await flushPromises()
    }
    ;(menu().querySelector('[data-menu-entry="completion-time"]') as HTMLElement).click()
    await flushPromises()
    await saveHour('07')
    expect(fixture.app.snapshot.todos[0]!.completedAt).toMatch(/^2025-03-10T07:00:00/)
    expect(document.querySelector('[data-dialog="completion-time"]')).toBeNull()

    await wrapper!.get('[data-todo-id="a"]').trigger('contextmenu', { clientX: 30, clientY: 30 })
    await flushPromises()
    ;(menu().querySelector('[data-menu-entry="completion-time"]') as HTMLElement).click()
    await flushPromises()
    fixture.app.snapshot.todos[0]!.isDone = false
    await saveHour('06')
    expect(document.querySelector('[data-completion-line]')!.textContent!.trim()).toBe('只能修改已完成待办的完成时间')
    expect(fixture.app.snapshot.todos[0]!.completedAt).toMatch(/^2025-03-10T07:00:00/)
  })

  it('the list page moves the to-do into a list, and choosing its list again moves it back', async () => {
    const setup = await board({
      todos: [todo('a', { title: '写周报' })],
      settings: { todoLists: [{ id: 'L1', name: '工作', color: '#4D7FA8', membershipVersion: 2 }] },
    })
    for (const expected of ['L1', '__default__']) {
      await setup.wrapper.get('[data-todo-id="a"]').trigger('contextmenu', { clientX: 30, clientY: 30 })
      await flushPromises()
      ;(menu().querySelector('[data-menu-entry="list"]') as HTMLElement).click()
      await flushPromises()
      expect(menu().querySelector('[role="radiogroup"]')!.getAttribute('aria-label')).toBe('选择所属清单')
      ;(menu().querySelector('[data-list-id="L1"]') as HTMLElement).click()
      await flushPromises()
      expect(setup.fixture.app.snapshot.todos[0]!.listId ?? '__default__').toBe(expected)
    }
  })
})

describe('the row in other places', () => {
  it('in the trash shows when it was deleted and has no check', async () => {
    const { app } = await readyPanel({ todos: [todo('gone', { deletedAt: '2025-03-09T18:05:00.000' })] })
    wrapper = mount(TodoItem, { global: { plugins: [pinia()] }, props: { todo: app.snapshot.todos[0]!, recycle: true }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.get('[data-deleted-at]').text()).toBe('删除时间： 2025-03-09 18:05')
    expect(wrapper.find('[data-action="toggle"]').exists()).toBe(false)
  })

  it('shows tag names and the repeat rule as text', async () => {
    const { app } = await readyPanel({
      todos: [todo('t', { tagIds: ['g'], repeatRule: 'daily' })],
      tags: [{ id: 'g', name: '<i>工作</i>', color: '#336699', sortOrder: 0 }],
    })
    wrapper = mount(TodoItem, { global: { plugins: [pinia()] }, props: { todo: app.snapshot.todos[0]! }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.get('.todo-tag').text()).toBe('<i>工作</i>')
    expect(wrapper.find('i').exists()).toBe(false)
    expect(wrapper.get('.todo-repeat').text()).toBe('重复：每天')
  })
})
