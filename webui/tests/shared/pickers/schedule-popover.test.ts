// The schedule popover as a user drives it: the date mode's shortcuts, times and bounds, and the
// reminder mode's shortcuts, clearing, cycle section and what each apply sends.
import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import TodoSchedulePopover from '../../../src/shared/pickers/TodoSchedulePopover.vue'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] })
  vi.setSystemTime(new Date('2025-05-14T12:00:00'))
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

function popover(props: Record<string, unknown>) {
  return mount(TodoSchedulePopover, { props: { mode: 'date', ...props }, attachTo: document.body })
}
type Popover = ReturnType<typeof popover>
const button = (w: Popover, selector: string) => w.get(selector)
const typeInto = (w: Popover, selector: string, text: string) => w.get(selector).setValue(text)

describe('date mode', () => {
  it('titles itself and applies "明天" at once, keeping the length and times, then closes', async () => {
    const w = popover({ dueDate: '2025-05-20T08:00:00', dueEndDate: '2025-05-21T09:30:00', scheduleHasTime: true, allowRange: true })
    expect(w.get('.schedule-popover-title').text()).toBe('安排日期')
    expect(w.get('.schedule-popover-close').attributes('aria-label')).toBe('关闭时间选择')
    await button(w, '[data-shortcut="明天"]').trigger('click')
    expect(w.emitted('schedule')).toEqual([[{ dueDate: '2025-05-15T08:00:00', dueEndDate: '2025-05-16T09:30:00', scheduleHasTime: true }]])
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('shows the time checks in order and keeps every apply disabled meanwhile', async () => {
    const w = popover({ dueDate: '2025-05-20T00:00:00' })
    await button(w, '[data-times-on]').setValue(true)
    await button(w, '[data-time-form="range"]').trigger('click')
    await typeInto(w, '[data-start-time]', '10:00')
    await typeInto(w, '[data-end-time]', '9:30')
    expect(w.get('[data-schedule-problem]').text()).toBe('请输入有效时间，例如 09:00（00:00–23:59）')
    await typeInto(w, '[data-end-time]', '09:30')
    expect(w.get('[data-schedule-problem]').text()).toBe('结束时间必须晚于开始时间，请检查日期和时分')
    expect(button(w, '[data-action="apply"]').attributes('disabled')).toBeDefined()
    expect(button(w, '[data-shortcut="今天"]').attributes('disabled')).toBeDefined()

    await typeInto(w, '[data-end-time]', '11:00')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('schedule')).toEqual([[{ dueDate: '2025-05-20T10:00:00', dueEndDate: '2025-05-20T11:00:00', scheduleHasTime: true }]])
  })

  it('picks a day range in the grid, and offers no "待安排" inside a list with a date range', async () => {
    const w = popover({ dueDate: null, allowRange: true, minDate: '2025-05-01', maxDate: '2025-05-31' })
    expect(button(w, '[data-shortcut="待安排"]').attributes('disabled')).toBeDefined()
    await button(w, '.dtp-day[data-day="2025-05-22"]').trigger('click')
    await button(w, '.dtp-day[data-day="2025-05-24"]').trigger('click')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('schedule')).toEqual([[{ dueDate: '2025-05-22T00:00:00', dueEndDate: '2025-05-24T00:00:00' }]])
  })

  it('"待安排" clears the schedule and the time flag it had', async () => {
    const w = popover({ dueDate: '2025-05-20T08:00:00', scheduleHasTime: true })
    await button(w, '[data-shortcut="待安排"]').trigger('click')
    expect(w.emitted('schedule')).toEqual([[{ dueDate: null, dueEndDate: null, scheduleHasTime: false }]])
  })

  it('closes on Escape', async () => {
    const w = popover({})
    await w.get('.todo-schedule-popover').trigger('keydown', { key: 'Escape' })
    expect(w.emitted('close')).toHaveLength(1)
  })
})

describe('reminder mode', () => {
  const reminder = (props: Record<string, unknown> = {}) => popover({ mode: 'reminder', ...props })

  it('starts 30 minutes from now and sets the reminder with a due-day shortcut', async () => {
    const w = reminder({ dueDate: '2025-05-16T00:00:00' })
    expect(w.get('.schedule-popover-title').text()).toBe('设置提醒')
    expect(w.get<HTMLSelectElement>('select[aria-label="小时"]').element.value).toBe('12')
    expect(w.get<HTMLSelectElement>('select[aria-label="分钟"]').element.value).toBe('30')
    await button(w, '[data-shortcut="提前 1 天"]').trigger('click')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('reminder')).toEqual([['2025-05-15T08:30:00.000']])
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('disables "当天" by itself once 08:30 of the due day passes', async () => {
    vi.setSystemTime(new Date('2025-05-16T08:29:00'))
    const w = reminder({ dueDate: '2025-05-16T00:00:00' })
    expect(button(w, '[data-shortcut="当天"]').attributes('disabled')).toBeUndefined()
    vi.setSystemTime(new Date('2025-05-16T08:30:01'))
    vi.advanceTimersByTime(61_000)
    await nextTick()
    expect(button(w, '[data-shortcut="当天"]').attributes('disabled')).toBeDefined()
    expect(w.get('[data-shortcut="当天"]').element.parentElement?.getAttribute('data-tooltip')).toBe('安排日期当天的 08:30 已过，无法选择。')
  })

  it('clears with "清除" and refuses a changed time in the past', async () => {
    const w = reminder({ remindAt: '2025-05-20T09:00:00.000' })
    await button(w, '.dtp-day[data-day="2025-05-13"]').trigger('click')
    expect(w.get('[data-reminder-problem]').text()).toBe('请选择未来的提醒时间')
    await button(w, '[data-action="clear"]').trigger('click')
    expect(button(w, '[data-action="apply"]').text()).toBe('确认清除提醒')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('reminder')).toEqual([[null, null]])
  })

  it('hints where quiet hours move the reminder', async () => {
    const w = reminder({ remindAt: '2025-05-20T23:00:00', quietHours: { enabled: true, start: '22:00', end: '07:00' } })
    expect(w.get('[data-quiet-hint]').text()).toBe('勿扰时段内，将顺延至 5/21 07:00 提醒。')
  })

  it('sends a weekly cycle from the rule\'s first time, with its preview', async () => {
    const w = reminder({ remindAt: '2025-05-20T08:30:00' })
    await button(w, '[data-action="advanced"]').trigger('click')
    expect(w.get('[data-first-time]').text()).toBe('2025-05-20 08:30')
    await button(w, '[data-cycle="weekly"]').trigger('click')
    // 2025-05-20 is a Tuesday, chosen already; Friday is added.
    await button(w, '[data-weekday="5"]').trigger('click')
    await button(w, '[data-stop="count"]').trigger('click')
    await w.get('[data-count]').setValue('2')
    expect(w.get('.cycle-summary').text()).toBe('每周二、五 08:30 · 首次后再提醒 2 次')
    expect(w.get('.cycle-next').text()).toBe('接下来：05-23 08:30、05-27 08:30')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('reminder')).toEqual([
      ['2025-05-20T08:30:00.000', { mode: 'calendar', intervalMinutes: 1440, count: 2, calendarRule: { frequency: 'weekly', times: ['08:30'], weekdays: [2, 5] } }],
    ])
  })

  it('adds time slots up to six and then says why it cannot add more', async () => {
    const w = reminder({ remindAt: '2025-05-20T08:30:00' })
    await button(w, '[data-action="advanced"]').trigger('click')
    await button(w, '[data-cycle="daily"]').trigger('click')
    for (let i = 0; i < 6; i += 1) await button(w, '[data-action="add-slot"]').trigger('click')
    expect(w.findAll('[data-time-slot]')).toHaveLength(6)
    const add = button(w, '[data-action="add-slot"]')
    expect(add.attributes('disabled')).toBeDefined()
    expect(add.element.parentElement?.getAttribute('data-tooltip')).toBe('最多可设置 6 个提醒时间')
    expect(add.attributes('aria-label')).toBe('最多可设置 6 个提醒时间')
    expect(w.get('.cycle-summary').text()).toBe('每天 08:30、18:00、19:00、20:00、21:00、22:00 · 直到完成')
  })

  it('goes back to the regular view on Escape in the cycle section, and closes on Escape elsewhere', async () => {
    const w = reminder({ remindAt: '2025-05-20T08:30:00' })
    await button(w, '[data-action="advanced"]').trigger('click')
    await w.get('.reminder-cycle-section').trigger('keydown', { key: 'Escape' })
    expect(w.find('.reminder-cycle-section').exists()).toBe(false)
    expect(w.emitted('close')).toBeUndefined()
    await w.get('.dtp-grid').trigger('keydown', { key: 'Escape' })
    expect(w.emitted('close')).toHaveLength(1)
  })

  it('starts from an existing interval cycle and sends only the time when the cycle is unchanged', async () => {
    const existing = [{ id: 'f1', kind: 'follow_up', label: '循环提醒', status: 'scheduled', remindAt: '2025-05-20T09:30:00', repeatIntervalMinutes: 60, cycleMode: 'interval', repeatRemaining: 1, repeatUntilDone: false }]
    const w = reminder({ remindAt: '2025-05-20T08:30:00', advancedReminders: existing })
    await button(w, '[data-action="advanced"]').trigger('click')
    expect(w.get('[data-cycle="interval"]').attributes('aria-checked')).toBe('true')
    expect(w.get('.cycle-summary').text()).toBe('每 1 小时 0 分钟 · 首次后再提醒 2 次')
    await button(w, '[data-action="back"]').trigger('click')
    await w.get('select[aria-label="小时"]').setValue('10')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('reminder')).toEqual([['2025-05-20T10:30:00.000']])
  })

  it('in the timeline replaces the follow-up reminders when the cycle changes', async () => {
    const existing = [{ id: 'f1', kind: 'follow_up', label: '循环提醒', status: 'scheduled', remindAt: '2025-05-20T09:30:00', repeatIntervalMinutes: 60, cycleMode: 'interval', repeatRemaining: 0, repeatUntilDone: false }]
    const w = reminder({ remindAt: '2025-05-20T08:30:00', advancedReminders: existing, reminderContext: 'timeline' })
    await button(w, '[data-action="advanced"]').trigger('click')
    expect(w.find('[data-stop]').exists()).toBe(false)
    await button(w, '[data-interval-kind="days"]').trigger('click')
    await button(w, '[data-action="apply"]').trigger('click')
    expect(w.emitted('reminder')).toEqual([['2025-05-20T08:30:00.000']])
    expect(w.emitted('deleteAdvanced')).toEqual([['f1']])
    expect(w.emitted('addAdvanced')).toEqual([
      [{ remindAt: '2025-05-23T08:30:00.000', kind: 'follow_up', label: '循环提醒', repeatIntervalMinutes: 4320, cycleMode: 'calendar', repeatRemaining: 0, repeatUntilDone: false }],
    ])
  })
})
