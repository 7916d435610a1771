// The message centre over a loaded account: what its cards say and in which order, and what its
// actions do to the reminder messages.

import { mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { useFeedbackInboxStore } from '../../../src/feedback/inbox-store'
import { reminderCenterHighlight } from '../../../src/panel/reminders/center-state'
import { chosenSnoozeTime, sameTimeTomorrow } from '../../../src/panel/reminders/snooze-times'
import ReminderCenter from '../../../src/panel/reminders/ReminderCenter.vue'
import { settle, type StoreFixture } from '../../stores/app-store-fixture'
import { pinia, readyPanel, resetPanel, todo, TODAY } from '../panel-fixture'

let fixture: StoreFixture
let wrapper: VueWrapper

const time = (hours: number, minutes = 0) => `${TODAY}T${String(hours).padStart(2, '0')}:${String(minutes).padStart(2, '0')}:00`
const ms = (hours: number, minutes = 0) => new Date(`${time(hours, minutes)}`).getTime()

function message(todoId: string, hours: number, fields: Record<string, unknown> = {}) {
  const id = `${todoId}|${fields.stepId ? `step:${fields.stepId}` : 'base'}|${ms(hours)}`
  return { id, todoId, scheduledAt: time(hours), firedAt: time(hours, 1), kind: 'base', status: 'pending', ...fields }
}

async function open(messages: unknown[], todos: Record<string, unknown>[]): Promise<void> {
  fixture = await readyPanel({
    todos,
    tags: [{ id: 'g1', name: '工作', color: '#e8734a', sortOrder: 0 }],
    settings: { reminderMessages: messages },
  })
  wrapper = mount(ReminderCenter, { global: { plugins: [pinia()] }, attachTo: document.body })
  await settle()
}

function cards(): string[] {
  return wrapper.findAll('article').map((card) => card.find('strong').text())
}

afterEach(() => {
  wrapper.unmount()
  reminderCenterHighlight.value = null
  resetPanel()
})

describe('the message centre', () => {
  const steps = [
    { id: 's1', title: '整理数据', isDone: false, priority: 3, dueDate: time(0) },
    { id: 's2', title: '写结论', isDone: true },
    { id: 's3', title: '发出', isDone: false },
  ]

  it('lists reminders newest first with replies woven in by time, and the texts of each card', async () => {
    await open(
      [message('a', 9), message('b', 11, { stepId: 's1', kind: 'step' }), message('c', 10, { kind: 'advance' })],
      [
        todo('a', { title: '开会', priority: 2, tagIds: ['g1'] }),
        todo('b', { title: '写周报', steps }),
        todo('c', { title: '交房租', dueDate: null, repeatRule: 'monthly' }),
      ],
    )
    useFeedbackInboxStore().accept([
      { feedbackId: 'f1', title: '同步失败', kind: 'problem', status: 'reviewing', statusLabel: '', createdAt: time(8), updatedAt: time(10, 30), reply: '' , messages: [{ id: 'x', role: 'admin', content: '', createdAt: time(10, 30), attachments: [{ id: 'p' }] }] },
    ])
    await settle()

    expect(wrapper.find('.embedded-panel-page-description').text()).toBe('3 条待办提醒 · 1 条反馈有新回复')
    expect(cards()).toEqual(['写周报 · 整理数据', '同步失败', '交房租', '开会'])
    const [stepCard, reply, undated, plain] = wrapper.findAll('article')
    expect(stepCard!.find('[data-tooltip]').attributes('data-tooltip')).toBe('高优先级')
    expect(stepCard!.text()).toContain('子任务提醒')
    expect(stepCard!.text()).toContain('子任务 1/3')
    expect(stepCard!.find('time').attributes('aria-label')).toBe('原定提醒时间：3/10 11:00')
    expect(reply!.text()).toContain('客服发送了截图')
    expect(reply!.attributes('data-tooltip')).toBe('双击查看沟通记录')
    expect(undated!.text()).toContain('每月')
    expect(undated!.text()).toContain('待安排')
    expect(undated!.text()).toContain('提前提醒')
    expect(plain!.text()).toContain('工作')
    expect(wrapper.find('.embedded-panel-page-close').attributes('aria-label')).toBe('关闭提醒中心')
  })

  it('"忽略" dismisses, "完成" completes the sub-task, and an empty centre says so', async () => {
    await open([message('a', 9), message('b', 11, { stepId: 's1', kind: 'step' })], [todo('a', { title: '开会' }), todo('b', { title: '写周报', steps })])
    const buttons = (index: number) => wrapper.findAll('article')[index]!.findAll('button')
    await buttons(0).find((button) => button.text() === '完成')!.trigger('click')
    expect(fixture.app.snapshot.todos[1]!.steps[0]!.isDone).toBe(true)
    expect(fixture.app.snapshot.todos[1]!.isDone).toBe(false)
    await settle()
    expect(cards()).toEqual(['开会'])

    await buttons(0).find((button) => button.text() === '忽略')!.trigger('click')
    await settle()
    expect(cards()).toEqual([])
    expect(wrapper.find('[data-empty]').text()).toContain('暂无消息')
    expect(wrapper.find('[data-empty]').text()).toContain('待办提醒和反馈新回复会显示在这里')
  })

  it('"稍后处理" offers presets that snooze at once; "确定" takes only a future time', async () => {
    await open([message('a', 9)], [todo('a', { title: '开会' })])
    const toggle = () => wrapper.findAll('button').find((button) => button.text() === '稍后处理')!
    await toggle().trigger('click')
    expect(wrapper.findAll('[data-snooze-panel] button').map((button) => button.text())).toEqual([
      '10分钟后', '30分钟后', '1小时后', '明天此时', '确定', '取消',
    ])
    const [date, clock] = wrapper.findAll('[data-snooze-panel] input')
    expect([(date!.element as HTMLInputElement).value, (clock!.element as HTMLInputElement).value]).toEqual([TODAY, '12:10'])
    const confirm = () => wrapper.findAll('[data-snooze-panel] button').find((button) => button.text() === '确定')!
    await clock!.setValue('11:59')
    expect(confirm().attributes('disabled')).toBeDefined()
    await confirm().trigger('click')
    expect(fixture.app.pendingReminderMessages[0]!.status).toBe('pending')

    await wrapper.findAll('[data-snooze-panel] button').find((button) => button.text() === '10分钟后')!.trigger('click')
    await settle()
    expect(fixture.app.pendingReminderMessages[0]).toMatchObject({ status: 'snoozed', snoozedUntil: `${time(12, 10)}.000` })
    expect(wrapper.find('article').text()).toContain('已安排 3/10 12:10 再提醒')
    expect(wrapper.find('[data-snooze-panel]').exists()).toBe(false)
  })

  it('highlights the item it was opened for', async () => {
    reminderCenterHighlight.value = 'todo:b'
    await open([message('a', 9), message('b', 10)], [todo('a'), todo('b')])
    expect(wrapper.findAll('article').map((card) => card.classes('highlighted'))).toEqual([true, false])
  })
})

describe('snooze times', () => {
  const now = new Date(2025, 2, 10, 12, 0).getTime()
  it.each([
    ['a minute ahead', '2025-03-10', '12:01', new Date(2025, 2, 10, 12, 1).getTime()],
    ['now is not the future', '2025-03-10', '12:00', null],
    ['the past', '2025-03-09', '23:00', null],
    ['a date the calendar lacks', '2025-04-31', '09:00', null],
    ['an hour that does not exist', '2025-03-11', '24:00', null],
    ['empty fields', '', '', null],
  ])('%s', (_case, date, clock, expected) => {
    expect(chosenSnoozeTime(date, clock, now)).toBe(expected)
  })

  it('"明天此时" keeps the wall-clock time across a daylight-saving change', () => {
    const before = new Date(2025, 2, 29, 9, 30).getTime()
    const after = new Date(sameTimeTomorrow(before))
    expect([after.getDate(), after.getHours(), after.getMinutes()]).toEqual([30, 9, 30])
  })
})
