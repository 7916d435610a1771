// The date picker's grid as a user drives it (ranges by two clicks, the footer, "回到今天",
// confirming) and the themed date field's pop-up.
import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import DateTimePicker from '../../../src/shared/pickers/DateTimePicker.vue'
import ThemedDateField from '../../../src/shared/pickers/ThemedDateField.vue'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date('2025-05-14T12:00:00'))
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

/** The picker under a parent that keeps its values, as a caller with v-model does. */
function rangePicker(props: Record<string, unknown> = {}) {
  const date = ref('')
  const endDate = ref('')
  const Host = defineComponent(() => () =>
    h(DateTimePicker, {
      date: date.value,
      endDate: endDate.value,
      allowRange: true,
      ...props,
      'onUpdate:date': (day: string) => (date.value = day),
      'onUpdate:endDate': (day: string) => (endDate.value = day),
    }),
  )
  return { w: mount(Host), date, endDate }
}

const day = (w: ReturnType<typeof mount>, key: string) => w.get(`.dtp-day[data-day="${key}"]`)
const label = (w: ReturnType<typeof mount>) => w.get('[data-picker-label]').text()

describe('DateTimePicker', () => {
  it('picks a range with two clicks, swaps an earlier second day, and marks the cells', async () => {
    const { w, date, endDate } = rangePicker()
    expect(label(w)).toBe('先选开始日期')
    await day(w, '2025-05-20').trigger('click')
    expect(label(w)).toBe('开始 2025-05-20 · 再选结束日期')
    await day(w, '2025-05-16').trigger('click')
    expect([date.value, endDate.value]).toEqual(['2025-05-16', '2025-05-20'])
    expect(day(w, '2025-05-16').classes()).toContain('range-start')
    expect(day(w, '2025-05-18').classes()).toContain('in-range')
    expect(day(w, '2025-05-20').classes()).toContain('range-end')
    expect(label(w)).toBe('5月16日—5月20日 · 2025-05-20 四月廿三')

    await w.get('.dtp-today').trigger('click')
    expect([date.value, endDate.value]).toEqual(['2025-05-14', ''])
  })

  it('refuses days outside the bounds and the months that lie wholly outside them', async () => {
    const { w, date } = rangePicker({ allowRange: false, minDate: '2025-05-10', maxDate: '2025-06-02' })
    expect(day(w, '2025-05-09').attributes('disabled')).toBeDefined()
    await day(w, '2025-05-09').trigger('click')
    expect(date.value).toBe('')
    expect(w.get('.dtp-nav[aria-label="上个月"]').attributes('disabled')).toBeDefined()
    await w.get('.dtp-nav[aria-label="下个月"]').trigger('click')
    expect(w.get('.dtp-caption').text()).toBe('2025年6月')
    expect(w.get('.dtp-nav[aria-label="下个月"]').attributes('disabled')).toBeDefined()
  })

  it('confirms only with a day, and the journal footer sets today and the current time', async () => {
    const confirm = mount(DateTimePicker, { props: { date: '', confirmSelection: true } })
    expect(confirm.find('.dtp-today').exists()).toBe(false)
    expect(confirm.get('.dtp-confirm').attributes('disabled')).toBeDefined()
    await confirm.setProps({ date: '2025-05-02' })
    await confirm.get('.dtp-confirm').trigger('click')
    expect(confirm.emitted('confirm')).toHaveLength(1)

    const journal = mount(DateTimePicker, { props: { date: '2025-05-02', showTime: true, journalLayout: true } })
    await journal.get('[data-action="now"]').trigger('click')
    expect(journal.emitted('update:date')).toEqual([['2025-05-14']])
    expect(journal.emitted('update:time')).toEqual([['12:00']])
  })

  it('shows six weeks when asked, and the time presets under the grid', async () => {
    const w = mount(DateTimePicker, { props: { date: '2025-05-02', showTime: true, trimEmptyWeeks: false } })
    expect(w.findAll('.dtp-day')).toHaveLength(42)
    await w.get('[data-preset="18:00"]').trigger('click')
    expect(w.emitted('update:time')).toEqual([['18:00']])
    await w.setProps({ hideTimePresets: true })
    expect(w.find('[data-preset]').exists()).toBe(false)
  })
})

describe('ThemedDateField', () => {
  function field(props: Record<string, unknown> = {}) {
    return mount(ThemedDateField, { props: { modelValue: '2025-05-04', label: '开始', ...props }, attachTo: document.body })
  }
  const popup = () => document.querySelector('.themed-date-popup')

  it('shows the day with slashes, opens the grid, and closes it on a choice', async () => {
    const w = field()
    expect(w.get('.themed-date-value').text()).toBe('2025/05/04')
    await w.get('.themed-date-button').trigger('click')
    expect(popup()).not.toBeNull()
    ;(document.querySelector('.dtp-day[data-day="2025-05-21"]') as HTMLElement).click()
    await nextTick()
    expect(w.emitted('update:modelValue')).toEqual([['2025-05-21']])
    expect(popup()).toBeNull()
  })

  it.each([
    ['a press outside', () => document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))],
    ['a window resize', () => window.dispatchEvent(new Event('resize'))],
    ['a scroll outside', () => document.dispatchEvent(new Event('scroll'))],
  ])('closes on %s', async (_what, act) => {
    const w = field()
    await w.get('.themed-date-button').trigger('click')
    await nextTick()
    act()
    await nextTick()
    expect(popup()).toBeNull()
    expect(w.emitted('update:modelValue')).toBeUndefined()
  })

  it('stays closed when disabled', async () => {
    const w = field({ disabled: true, modelValue: '', responsiveValue: true })
    expect(w.get('.themed-date-value').text()).toBe('日期')
    await w.get('.themed-date-button').trigger('click')
    expect(popup()).toBeNull()
  })
})
