// Repeat options, the custom repeat dialog, the ahead switch and the tag selector as a user drives
// them: what each sends, and when it refuses.
import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import CustomRepeatDialog from '../../../src/shared/pickers/CustomRepeatDialog.vue'
import RepeatAheadControl from '../../../src/shared/pickers/RepeatAheadControl.vue'
import RepeatOptions from '../../../src/shared/pickers/RepeatOptions.vue'
import TagSelector from '../../../src/shared/pickers/TagSelector.vue'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2025-05-14T12:00:00'))
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

const RANGE_RULE = `custom:${JSON.stringify({ range: 'dates', start: '2025-06-02', end: '2025-06-30', frequency: 'selected-weekdays', weekdays: [1] })}`

describe('RepeatOptions', () => {
  it('lists the seven rules with their descriptions and sends the chosen one with the ahead count', async () => {
    const w = mount(RepeatOptions, { props: { modelValue: null, aheadCount: 0 } })
    expect(w.findAll('.repeat-option-label').map((l) => l.text())).toEqual(['不重复', '每天', '每周工作日', '法定工作日', '每周', '每月', '自定义'])
    expect(w.get('[data-rule="none"]').attributes('aria-checked')).toBe('true')
    expect(w.find('.repeat-ahead-control').exists()).toBe(false)
    await w.get('[data-rule="weekly"]').trigger('click')
    await w.get('.repeat-ahead-control input').setValue(true)
    await w.get('[data-action="apply"]').trigger('click')
    expect(w.emitted('apply')).toEqual([['weekly', 100]])
  })

  it.each([
    ['no rule sends no ahead count', { modelValue: 'daily', aheadCount: 100 }, 'none', [null, null]],
    ['a hidden ahead switch sends none', { modelValue: null, showAhead: false }, 'monthly', ['monthly', null]],
  ])('%s', async (_what, props, rule, sent) => {
    const w = mount(RepeatOptions, { props })
    await w.get(`[data-rule="${rule}"]`).trigger('click')
    await w.get('[data-action="apply"]').trigger('click')
    expect(w.emitted('apply')).toEqual([sent])
  })

  it('marks a valid custom rule and hands "自定义" to the custom dialog instead of selecting it', async () => {
    const w = mount(RepeatOptions, { props: { modelValue: RANGE_RULE, aheadCount: 100 } })
    expect(w.get('[data-rule="custom"]').attributes('aria-checked')).toBe('true')
    await w.get('[data-rule="custom"]').trigger('click')
    expect(w.emitted('custom')).toEqual([[RANGE_RULE, 100]])
    await w.get('[data-action="apply"]').trigger('click')
    expect(w.emitted('apply')).toEqual([[RANGE_RULE, 100]])

    const plain = mount(RepeatOptions, { props: { modelValue: 'daily' } })
    await plain.get('[data-rule="custom"]').trigger('click')
    expect(plain.emitted('custom')).toEqual([[null, 0]])
  })
})

describe('RepeatAheadControl', () => {
  it('shows on for any count but 0 and sends 100 or 0', async () => {
    const w = mount(RepeatAheadControl, { props: { modelValue: 7 } })
    expect(w.get<HTMLInputElement>('input').element.checked).toBe(true)
    await w.get('input').setValue(false)
    await w.setProps({ modelValue: 0 })
    await w.get('input').setValue(true)
    expect(w.emitted('update:modelValue')).toEqual([[0], [100]])
  })
})

describe('CustomRepeatDialog', () => {
  const dialog = (props: Record<string, unknown> = {}) => mount(CustomRepeatDialog, { props: { modelValue: null, ...props }, attachTo: document.body })
  const status = (w: ReturnType<typeof dialog>) => w.get('[data-repeat-status]').text()

  it('starts with statutory workdays to the month end, with the coverage note, and sends the rule', async () => {
    const w = dialog({ aheadCount: 100 })
    expect(w.get('[data-dialog="custom-repeat"] h2').text()).toBe('自定义重复')
    expect(w.get('[data-frequency="statutory-workdays"]').attributes('aria-checked')).toBe('true')
    expect(w.find('[data-skip-holidays]').exists()).toBe(false)
    expect(w.get('[data-coverage-note]').text()).toBe('按全国统一放假调休安排，包含周末补班。')
    expect(status(w)).toBe('2025/05/14 - 2025/05/31，每个法定工作日')
    expect(w.get('[data-repeat-next]').text()).toBe('接下来：5月14日、5月15日、5月16日、5月19日')
    await w.get('[data-action="apply"]').trigger('click')
    const [rule, ahead] = w.emitted('apply')![0] as [string, number]
    expect(JSON.parse(rule.slice('custom:'.length))).toMatchObject({ range: 'dates', start: '2025-05-14', end: '2025-05-31', frequency: 'statutory-workdays' })
    expect(ahead).toBe(100)
  })

  it('refuses "确定" until weekdays are chosen, then offers the week interval', async () => {
    const w = dialog({ showAhead: false })
    await w.get('[data-frequency="selected-weekdays"]').trigger('click')
    expect(status(w)).toBe('请至少选择一个星期')
    expect(w.get('[data-action="apply"]').attributes('disabled')).toBeDefined()
    await w.get('[data-weekday="3"]').trigger('click')
    await w.get('[data-week-interval]').setValue('2')
    await w.get('[data-action="apply"]').trigger('click')
    const [rule, ahead] = w.emitted('apply')![0] as [string, number | null]
    expect(JSON.parse(rule.slice('custom:'.length))).toMatchObject({ frequency: 'selected-weekdays', weekdays: [3], weekInterval: 2 })
    expect(ahead).toBeNull()
  })

  it('builds a month rule on chosen dates and the last day, every year', async () => {
    const w = dialog()
    await w.get('[data-form="months"]').trigger('click')
    await w.get('[data-scope="yearly"]').trigger('click')
    await w.get('[data-mode="dates"]').trigger('click')
    await w.get('[data-date="1"]').trigger('click')
    expect(status(w)).toBe('请选择月份及出现日期')
    await w.get('[data-last-day]').setValue(true)
    await w.get('[data-skip-holidays]').setValue(true)
    expect(w.get('[data-coverage-note]').text()).toBe('班休数据目前覆盖2024—2026年；未收录年份暂按周一至周五计算。')
    expect(status(w)).toBe('每年，5月，每月最后一天，跳过法定休息日')
    await w.get('[data-action="apply"]').trigger('click')
    expect(w.emitted('apply')).toHaveLength(1)
  })

  it('says when the range has no date left and keeps "确定" disabled', async () => {
    const rule = `custom:${JSON.stringify({ range: 'dates', start: '2025-05-01', end: '2025-05-10', frequency: 'daily', weekdays: [] })}`
    const w = dialog({ modelValue: rule })
    expect(w.get('[data-repeat-next]').text()).toBe('所选范围已无符合日期，请调整选择。')
    expect(w.get('[data-action="apply"]').attributes('disabled')).toBeDefined()
  })
})

describe('TagSelector', () => {
  const tags = [
    { id: 't2', name: '工作', color: '#e8734a', sortOrder: 2 },
    { id: 't1', name: '生活', color: '#2f9e62', sortOrder: 1 },
  ]
  const selector = (props: Record<string, unknown> = {}) => mount(TagSelector, { props: { tags, selectedIds: ['t2'], ...props } })
  const enter = (init: KeyboardEventInit) => new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, ...init })

  it('creates from the search on Enter, but not while composing or on a key repeat', async () => {
    const w = selector()
    const input = w.get('input')
    await input.setValue('  学习 ')
    input.element.dispatchEvent(enter({ isComposing: true }))
    input.element.dispatchEvent(enter({ repeat: true }))
    expect(w.emitted('create')).toBeUndefined()
    input.element.dispatchEvent(enter({}))
    expect(w.emitted('create')).toEqual([['学习']])
    await nextTick()
    expect(input.element.value).toBe('')
    expect(input.attributes('maxlength')).toBe('20')
  })

  it('lists by sort order, filters, and explains an empty result', async () => {
    const w = selector()
    expect(w.findAll('.tag-selector-name').map((n) => n.text())).toEqual(['生活', '工作'])
    expect(w.get('[data-tag-id="t2"]').attributes('aria-checked')).toBe('true')
    await w.get('input').setValue('xyz')
    expect(w.get('.tag-selector-empty').text()).toBe('没有匹配的标签，可添加新标签')
    await w.get('input').setValue('')
    await w.get('[data-tag-id="t1"]').trigger('click')
    await w.get('.tag-selector-manage').trigger('click')
    expect(w.emitted('toggle')).toEqual([['t1']])
    expect(w.emitted('manage')).toHaveLength(1)
  })

  it('offers a "none" row in single mode, and only filtering in selection-only mode', async () => {
    const single = selector({ single: true, selectedIds: [], noneLabel: '全部清单' })
    expect(single.get('[data-tag-id=""]').text()).toBe('全部清单')
    await single.get('[data-tag-id=""]').trigger('click')
    expect(single.emitted('toggle')).toEqual([['']])
    expect(single.get('.tag-selector-options').attributes('style')).toContain('height: 90px')

    const lists = selector({ single: true, hideNone: true, selectionOnly: true })
    expect(lists.find('[data-tag-id=""]').exists()).toBe(false)
    expect(lists.find('.tag-selector-add').exists()).toBe(false)
    expect(lists.find('.tag-selector-manage').exists()).toBe(false)
    expect(lists.get('input').attributes('placeholder')).toBe('搜索清单')
    expect(lists.get('input').attributes('maxlength')).toBe('30')
    await lists.get('input').setValue('生活')
    lists.get('input').element.dispatchEvent(enter({}))
    expect(lists.emitted('create')).toBeUndefined()
  })
})
