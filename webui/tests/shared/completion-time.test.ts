// The completion-time dialog and the small menu of a done to-do that opens it: where the dialog
// starts, what "今天" / "昨天" and the grid choose, which errors stop "保存", and when the menu opens.
import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import CompletedTodoActions from '../../src/shared/CompletedTodoActions.vue'
import CompletionTimeDialog from '../../src/shared/completion-time/CompletionTimeDialog.vue'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2025-05-01T12:00:00'))
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

const done = { isDone: true, completedAt: '2025-04-28T07:05:00', dueDate: '2025-04-28T00:00:00' }

function dialog(props: Record<string, unknown>) {
  return mount(CompletionTimeDialog, { props: { todo: done, ...props }, attachTo: document.body })
}

const line = (w: ReturnType<typeof dialog>) => w.find('[data-completion-line]').text()
const save = (w: ReturnType<typeof dialog>) => w.find('.completion-time-save')

describe('CompletionTimeDialog', () => {
  it('starts from the stored time and saves a day picked in the grid with the chosen time', async () => {
    const w = dialog({})
    expect(w.find('[data-dialog="completion-time"] h2').text()).toBe('修改完成时间')
    expect(w.find('.dtp-day.selected').attributes('data-day')).toBe('2025-04-28')
    expect(w.find<HTMLSelectElement>('select[aria-label="小时"]').element.value).toBe('07')
    expect(line(w)).toBe('只修正本次完成记录，不改变安排日期、重复或提醒。')

    await w.find('.dtp-day[data-day="2025-04-29"]').trigger('click')
    await w.find('select[aria-label="分钟"]').setValue('30')
    await save(w).trigger('click')
    expect(w.emitted('apply')).toEqual([['2025-04-29T07:30:00']])
  })

  it('offers no day after today and closes without applying when nothing changed', async () => {
    const w = dialog({})
    expect(w.find('.dtp-day[data-day="2025-05-02"]').attributes('disabled')).toBeDefined()
    await w.find('.dtp-nav[aria-label="下个月"]').trigger('click')
    expect(w.find('.dtp-caption').text()).toBe('2025年5月')
    expect(w.find('.dtp-nav[aria-label="下个月"]').attributes('disabled')).toBeDefined()
    await save(w).trigger('click')
    expect(w.emitted('apply')).toBeUndefined()
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('"今天" keeps an earlier time but takes the current one instead of a time still to come; "昨天" keeps it', async () => {
    const w = dialog({ todo: { ...done, completedAt: '2025-04-28T18:40:00' } })
    await w.find('[data-day="yesterday"]').trigger('click')
    await save(w).trigger('click')
    await w.find('[data-day="today"]').trigger('click')
    await save(w).trigger('click')
    expect(w.emitted('apply')).toEqual([['2025-04-30T18:40:00'], ['2025-05-01T12:00:00']])
  })

  it.each([
    { what: 'a time still to come', props: { todo: { ...done, completedAt: '2025-05-01T11:00:00' } }, minute: '59', hour: '12', text: '完成时间不能晚于现在，请调整日期或时间' },
    { what: "the caller's refusal", props: { error: '当前仅可查看，无法修改完成时间' }, minute: null, hour: null, text: '当前仅可查看，无法修改完成时间' },
  ])('shows $what and keeps "保存" disabled', async ({ props, hour, minute, text }) => {
    const w = dialog(props)
    if (hour) await w.find('select[aria-label="小时"]').setValue(hour)
    if (minute) await w.find('select[aria-label="分钟"]').setValue(minute)
    expect(line(w)).toBe(text)
    expect(save(w).attributes('disabled')).toBeDefined()
  })

  it('tells where the list keeps the to-do when the plan date mode counts it on another day', async () => {
    const w = dialog({ dateMode: 'plan' })
    await w.find('.dtp-day[data-day="2025-04-30"]').trigger('click')
    expect(line(w)).toBe('当前按计划执行展示，列表仍归 2025/04/28。实际完成时间会更新。')
  })
})

describe('CompletedTodoActions', () => {
  function actions(props: Record<string, unknown>) {
    return mount(CompletedTodoActions, { props: { todo: done, ...props }, attachTo: document.body })
  }
  const at = (x = 40, y = 50) => new MouseEvent('contextmenu', { clientX: x, clientY: y, cancelable: true })
  const menu = () => document.querySelector('[role="menu"][aria-label="已完成待办操作"]')

  it.each([
    ['an open to-do', { todo: { ...done, isDone: false } }],
    ['a deleted to-do', { todo: { ...done, deletedAt: '2025-04-30T08:00:00' } }],
    ['read-only', { readOnly: true }],
  ])('opens nothing for %s', async (_what, props) => {
    const w = actions(props)
    await (w.vm as unknown as { open: (e: MouseEvent) => Promise<void> }).open(at())
    expect(menu()).toBeNull()
  })

  it('opens at the pointer with its two entries, hands on the new time and the edit, and closes on Escape', async () => {
    const w = actions({})
    const open = (w.vm as unknown as { open: (e: MouseEvent) => Promise<void> }).open
    await open(at())
    expect([...menu()!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['修改完成时间', '编辑详情'])

    menu()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await nextTick()
    expect(menu()).toBeNull()

    await open(at())
    ;(menu()!.querySelector('[data-action="edit"]') as HTMLElement).click()
    await nextTick()
    expect(w.emitted('edit')).toHaveLength(1)

    await open(at())
    ;(menu()!.querySelector('[data-action="completion-time"]') as HTMLElement).click()
    await nextTick()
    expect(menu()).toBeNull()
    ;(document.querySelector('.dtp-day[data-day="2025-04-30"]') as HTMLElement).click()
    await nextTick()
    ;(document.querySelector('.completion-time-save') as HTMLElement).click()
    await nextTick()
    expect(w.emitted('apply')).toEqual([['2025-04-30T07:05:00']])
    expect(document.querySelector('[data-dialog="completion-time"]')).toBeNull()
  })

  it('closes when the to-do is no longer done', async () => {
    const w = actions({})
    await (w.vm as unknown as { open: (e: MouseEvent) => Promise<void> }).open(at())
    await w.setProps({ todo: { ...done, isDone: false } })
    expect(menu()).toBeNull()
  })
})
