// The property block as the editor and quick add use it: what each edit sends (patch or command),
// what it never sends (blank titles, schedules outside the list's dates, anything while viewing),
// one popup at a time, and the sub-task rows' delete and drag.
import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import type { TodoStep } from '../../src/model/records'
import { answerPrompt, appPrompt } from '../../src/shell/prompt'
import TagSelector from '../../src/shared/pickers/TagSelector.vue'
import TodoSchedulePopover from '../../src/shared/pickers/TodoSchedulePopover.vue'
import TodoDetailFields from '../../src/todo-editor/fields/TodoDetailFields.vue'

const step = (id: string, title: string, extra: Partial<TodoStep> = {}): TodoStep => ({
  id,
  title,
  isDone: false,
  notes: '',
  priority: 0,
  dueDate: null,
  remindAt: null,
  reminderFired: false,
  ...extra,
})

const record = {
  notes: '备注',
  priority: 2,
  dueDate: '2025-05-02T00:00:00',
  dueEndDate: null,
  remindAt: null,
  repeatRule: null,
  tagIds: ['t1'],
  listId: 'L1',
  createdAt: '2025-05-01T08:00:00',
  completedAt: null,
  isDone: false,
  steps: [step('s1', '第一步'), step('s2', '第二步'), step('s3', '已完成', { isDone: true, completedAt: '2025-05-01T09:00:00' })],
}

const tags = [
  { id: 't1', name: 'Work', color: '#E8734A', sortOrder: 0 },
  { id: 't2', name: '家', color: '#4D7FA8', sortOrder: 1 },
]
const todoLists = [
  { id: 'L1', name: '项目', startDate: '', endDate: '', tagId: null, color: '#E8734A' },
  { id: 'L2', name: '生活', startDate: '', endDate: '', tagId: null, color: '#5B8C5A' },
]

let wrapper: VueWrapper | null = null

function fields(props: Record<string, unknown> = {}) {
  wrapper = mount(TodoDetailFields, {
    props: { record, tags, todoLists, todoId: 'todo-1', parentListId: 'L1', ...props },
    attachTo: document.body,
  })
  // Room for the popup layer: a card of 400 × 900 px with the properties from 600 px down.
  const box = (x: number, y: number, width: number, height: number) => () => DOMRect.fromRect({ x, y, width, height })
  wrapper.find('[data-detail-fields]').element.getBoundingClientRect = box(0, 0, 400, 900)
  wrapper.find('[data-detail-properties]').element.getBoundingClientRect = box(0, 600, 400, 200)
  return wrapper
}

const commands = (w: VueWrapper) => (w.emitted('command') ?? []).map(([command]) => command)
const patches = (w: VueWrapper) => (w.emitted('patch') ?? []).map(([patch]) => patch)
const property = (w: VueWrapper, kind: string) => w.find(`[data-property="${kind}"] button`)
const popupIn = (kind: string) => document.querySelector(`[data-detail-popup="${kind}"]`)

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2025-05-01T12:00:00'))
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('sub-tasks', () => {
  it.each([
    [1, true],
    [4, true],
    [5, false],
  ])('at depth %i the block shows: %s', (taskDepth, shown) => {
    expect(fields({ taskDepth }).find('[data-detail-steps]').exists()).toBe(shown)
  })

  it('adds a trimmed child under the shown sub-task, and nothing for a blank title', async () => {
    const w = fields({ taskDepth: 4, stepId: 'parent', isChild: true })
    const composer = w.find('.step-composer-input')
    await composer.setValue('   ')
    await composer.trigger('keydown', { key: 'Enter' })
    await composer.setValue(' 买票 ')
    await composer.trigger('keydown', { key: 'Enter' })
    expect(commands(w)).toEqual([{ kind: 'add-step', todoId: 'todo-1', parentStepId: 'parent', title: '买票' }])
    expect((composer.element as HTMLInputElement).value).toBe('')
  })

  it('sends a sub-task title as typed, but keeps a blank one in the row', async () => {
    const w = fields()
    const title = w.find('[data-step-id="s1"] input')
    await title.setValue('   ')
    expect(commands(w)).toEqual([])
    expect((title.element as HTMLInputElement).value).toBe('   ')
    await title.setValue('第一步改')
    expect(commands(w)).toEqual([{ kind: 'patch', todoId: 'todo-1', stepId: 's1', patch: { title: '第一步改' } }])
  })

  it('shows the count of done children and lists them with the completed last', () => {
    const w = fields({ record: { ...record, steps: [record.steps[2]!, record.steps[0]!] } })
    expect(w.find('[data-step-count]').text()).toBe('1/2')
    expect(w.findAll('[data-step-id]').map((row) => row.attributes('data-step-id'))).toEqual(['s1', 's3'])
  })

  it('deletes a sub-task only after the question is accepted', async () => {
    const w = fields()
    await w.find('[data-step-id="s2"] [aria-label="删除子任务：第二步"]').trigger('click')
    expect(appPrompt.value).toMatchObject({ title: '删除子任务？', message: '「第二步」及其下级任务将被删除，此操作无法撤销。', accept: '删除' })
    expect(w.emitted('popupChange')).toEqual([[true]])
    answerPrompt(false)
    await vi.waitFor(() => expect(w.emitted('popupChange')).toEqual([[true], [false]]))
    expect(commands(w)).toEqual([])

    await w.find('[data-step-id="s2"] [aria-label="删除子任务：第二步"]').trigger('click')
    answerPrompt(true)
    await vi.waitFor(() => expect(commands(w)).toEqual([{ kind: 'delete-step', todoId: 'todo-1', stepId: 's2' }]))
  })

  it('reorders by dragging only onto a row the order rules allow', async () => {
    vi.useFakeTimers()
    const w = fields()
    const rows = w.findAll<HTMLElement>('[data-step-id]')
    rows.forEach((row, index) => {
      row.element.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: index * 40, width: 300, height: 40 })
    })
    const pointer = (type: string, target: EventTarget, y: number) =>
      target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: 10, clientY: y }))
    const drag = (fromY: number, toY: number) => {
      pointer('pointerdown', rows[0]!.element, fromY)
      vi.advanceTimersByTime(250)
      pointer('pointermove', window, toY)
      pointer('pointerup', window, toY)
    }
    // A done row is no target while completed sub-tasks stay last.
    drag(20, 110)
    expect(commands(w)).toEqual([])
    vi.advanceTimersByTime(400)
    drag(20, 70)
    expect(commands(w)).toEqual([{ kind: 'reorder-step', todoId: 'todo-1', sourceId: 's1', targetId: 's2', placement: 'after' }])
  })
})

describe('properties and their popups', () => {
  it('shows the values, and plain labels without any popup or composer when viewing; sub-tasks still open', async () => {
    const w = fields({ viewing: true, readOnly: true })
    expect(w.findAll('.detail-property-value').map((value) => value.text())).toEqual(['中', '5月2日', '未设置', '不重复', 'Work', '项目'])
    expect(w.find('[data-detail-properties] button').exists()).toBe(false)
    expect(w.find('.step-composer').exists()).toBe(false)
    expect(w.find('[data-remark-counter]').exists()).toBe(false)
    expect(w.find('[data-step-id="s1"] input').attributes('disabled')).toBeDefined()
    await w.find('[data-step-id="s1"] [aria-label="打开子任务详情：第一步"]').trigger('click')
    expect(commands(w)).toEqual([{ kind: 'open-step', todoId: 'todo-1', stepId: 's1' }])
  })

  it('hides the repeat row when told to', () => {
    expect(fields({ showRepeat: false }).find('[data-property="repeat"]').exists()).toBe(false)
  })

  it('opens one popup at a time; a second click, Escape or a press outside closes it', async () => {
    const w = fields()
    await property(w, 'priority').trigger('click')
    expect(popupIn('priority')).not.toBeNull()
    await property(w, 'tags').trigger('click')
    expect(popupIn('priority')).toBeNull()
    expect(popupIn('tags')).not.toBeNull()
    await property(w, 'tags').trigger('click')
    expect(popupIn('tags')).toBeNull()

    await property(w, 'priority').trigger('click')
    popupIn('priority')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await nextTick()
    expect(popupIn('priority')).toBeNull()

    await property(w, 'priority').trigger('click')
    document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))
    await nextTick()
    expect(popupIn('priority')).toBeNull()
    expect(w.emitted('popupChange')).toEqual([[true], [false], [true], [false], [true], [false]])
  })

  it('takes the focus into the popup at the current choice and gives it back to the property on Escape', async () => {
    const w = fields()
    const trigger = property(w, 'priority').element as HTMLElement
    trigger.focus()
    await property(w, 'priority').trigger('click')
    await nextTick()
    expect(document.activeElement?.getAttribute('data-priority')).toBe('2')
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await nextTick()
    expect(popupIn('priority')).toBeNull()
    expect(document.activeElement).toBe(trigger)
  })

  it('sends the chosen priority and closes', async () => {
    const w = fields()
    await property(w, 'priority').trigger('click')
    expect((popupIn('priority') as HTMLElement).style).toMatchObject({ left: '8px', width: '384px', top: '8px', height: '584px' })
    ;(popupIn('priority')!.querySelector('[data-priority="3"]') as HTMLElement).click()
    await nextTick()
    expect(patches(w)).toEqual([{ priority: 3 }])
    expect(popupIn('priority')).toBeNull()
  })

  it('sends a schedule only when it lies within the list\'s dates', async () => {
    const w = fields({ scheduleBounds: { minDate: '2025-05-01', maxDate: '2025-05-31' } })
    const schedule = async (dueDate: string | null, dueEndDate: string | null) => {
      await property(w, 'schedule').trigger('click')
      w.findComponent(TodoSchedulePopover).vm.$emit('schedule', { dueDate, dueEndDate, scheduleHasTime: false })
      await nextTick()
    }
    await schedule('2025-06-01T00:00:00', null)
    await schedule(null, null)
    await schedule('2025-05-03T00:00:00', '2025-05-04T00:00:00')
    expect(patches(w)).toEqual([{ dueDate: '2025-05-03T00:00:00', dueEndDate: '2025-05-04T00:00:00', scheduleHasTime: false }])
  })

  it('sends a reminder and a deleted reminder as commands of the shown sub-task', async () => {
    const w = fields({ stepId: 's9', isChild: true, taskDepth: 2 })
    await property(w, 'reminder').trigger('click')
    const popover = w.findComponent(TodoSchedulePopover)
    expect(popover.props('mode')).toBe('reminder')
    popover.vm.$emit('deleteAdvanced', 'r1')
    popover.vm.$emit('reminder', '2025-05-02T08:30:00.000', null)
    await property(w, 'reminder').trigger('click')
    w.findComponent(TodoSchedulePopover).vm.$emit('reminder', '2025-05-02T09:00:00.000')
    // A time alone keeps the follow-up cycle; null ("不循环") removes it.
    expect(commands(w)).toEqual([
      { kind: 'delete-reminder', todoId: 'todo-1', stepId: 's9', reminderId: 'r1' },
      { kind: 'set-reminder-plan', todoId: 'todo-1', stepId: 's9', remindAt: '2025-05-02T08:30:00.000', cycle: null },
      { kind: 'set-reminder-plan', todoId: 'todo-1', stepId: 's9', remindAt: '2025-05-02T09:00:00.000' },
    ])
  })

  it('choosing the current list again moves the to-do to the default list; a sub-task follows its parent', async () => {
    const w = fields()
    await property(w, 'list').trigger('click')
    ;(popupIn('list')!.querySelector('[data-list-id="L1"]') as HTMLElement).click()
    await property(w, 'list').trigger('click')
    ;(popupIn('list')!.querySelector('[data-list-id="L2"]') as HTMLElement).click()
    expect(patches(w)).toEqual([{ listId: '__default__' }, { listId: 'L2' }])

    const child = fields({ isChild: true, stepId: 's1', taskDepth: 2 })
    expect(child.find('[data-property="list"]').text()).toContain('（跟随父待办）')
    expect(child.find('[data-property="list"] button').exists()).toBe(false)
  })

  it('toggles tags, picks an existing name, creates a new one and refuses a bad name', async () => {
    const w = fields()
    await property(w, 'tags').trigger('click')
    const selector = w.findComponent(TagSelector)
    selector.vm.$emit('toggle', 't1')
    selector.vm.$emit('create', '家')
    selector.vm.$emit('create', ' 新标签 ')
    selector.vm.$emit('create', '  ')
    await nextTick()
    expect(patches(w)).toEqual([{ tagIds: [] }, { tagIds: ['t1', 't2'] }])
    expect(commands(w)).toEqual([{ kind: 'create-tag', todoId: 'todo-1', stepId: undefined, name: '新标签', color: '#E8734A' }])
    expect(selector.props('error')).toBe('请输入 1–20 字的标签名称')
    selector.vm.$emit('manage')
    expect(commands(w).at(-1)).toEqual({ kind: 'manage-tags' })
  })

  it('sends the repeat with its ahead count for a to-do, and without it for a sub-task', async () => {
    const w = fields({ record: { ...record, dueDate: null } })
    await property(w, 'repeat').trigger('click')
    expect(popupIn('repeat')!.textContent).toContain('尚未安排日期：完成后生成下一条；设置安排日期后可按日历周期生成。')
    w.findComponent({ name: 'RepeatOptions' }).vm.$emit('apply', 'daily', 100)
    const child = fields({ isChild: true, stepId: 's1', taskDepth: 2 })
    await property(child, 'repeat').trigger('click')
    expect(child.findComponent({ name: 'RepeatOptions' }).props('showAhead')).toBe(false)
    child.findComponent({ name: 'RepeatOptions' }).vm.$emit('apply', 'weekly', null)
    expect(patches(w)).toEqual([{ repeatRule: 'daily', repeatAheadCount: 100 }])
    expect(patches(child)).toEqual([{ repeatRule: 'weekly' }])
  })

  it('offers "修改" for a done item and sends the new completion time of the shown sub-task', async () => {
    const done = { ...record, isDone: true, completedAt: '2025-05-01T09:00:00' }
    const w = fields({ record: done, stepId: 's1', isChild: true, taskDepth: 2 })
    expect(w.find('[data-detail-completed]').text()).toContain('完成时间：2025/05/01 09:00')
    await w.find('[data-detail-completed] button').trigger('click')
    expect(w.emitted('popupChange')).toEqual([[true]])
    w.findComponent({ name: 'CompletionTimeDialog' }).vm.$emit('apply', '2025-05-01T08:00:00')
    await nextTick()
    expect(commands(w)).toEqual([{ kind: 'set-completion-time', todoId: 'todo-1', stepId: 's1', completedAt: '2025-05-01T08:00:00' }])
    expect(fields({ record: done, readOnly: true, viewing: true }).find('[data-detail-completed] button').exists()).toBe(false)
  })

  it('edits a draft\'s remark in a plain field and counts it', async () => {
    const w = fields({ localRemarkDraft: true })
    expect(w.find('[data-remark-counter]').text()).toBe('2/5000')
    await w.find('textarea[aria-label="详情备注"]').setValue('新的备注')
    expect(patches(w)).toEqual([{ notes: '新的备注' }])
  })

  it('marks the find bar\'s keyword in the sub-task titles, the remark and the tags, numbered after the title\'s', () => {
    const w = fields({
      record: { ...record, notes: '一步一步', tagIds: ['t1', 't2'] },
      tags: [...tags.slice(0, 1), { ...tags[1]!, name: '步行' }],
      localRemarkDraft: true,
      searchKeyword: '步',
      searchIndexBase: 2,
      searchActiveIndex: 4,
    })
    const marks = w.findAll('[data-search-index]')
    expect(marks.map((mark) => mark.attributes('data-search-index'))).toEqual(['2', '3', '4', '5', '6'])
    expect(w.find('.todo-search-match.active').attributes('data-search-index')).toBe('4')
    expect(w.find('[data-property="tags"] .todo-search-match').text()).toBe('步')
  })
})
