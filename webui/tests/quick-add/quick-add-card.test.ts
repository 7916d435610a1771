// The quick-add card on a fake bridge: it says it is ready once its data is loaded, Enter sends the
// recognised sentence with the account scope, "已添加" closes the window 260 ms later, and a resend
// after the 6 s time-out goes out under the same request id.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { addDaysToKey, todayKey } from '../../src/model/days'
import QuickAddCard from '../../src/quick-add/QuickAddCard.vue'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents, type SentEvent } from '../window-requests/sent-events'

let fake: FakeBridge
let sent: SentEvent[]

beforeEach(() => {
  fake = installFakeBridge()
  fake.answer('load_snapshot', { settings: { enableNaturalLanguageInput: true }, tags: [] })
  fake.answer('account_data_scope', 'scope-a')
  fake.answer('quick_add_ready', null)
  fake.answer('hide_quick_add', null)
  fake.answer('plugin:window|current_monitor', null)
  fake.answer('plugin:window|set_size', null)
  fake.answer('plugin:window|center', null)
  sent = recordSentEvents(fake)
  localStorage.clear()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

async function mounted() {
  const wrapper = mount(QuickAddCard, { attachTo: document.body })
  await flushPromises()
  return wrapper
}

async function typeAndEnter(wrapper: Awaited<ReturnType<typeof mounted>>, text: string, ctrlKey = false) {
  const field = wrapper.find('[data-quick-title]')
  await field.setValue(text)
  await field.trigger('keydown', { key: 'Enter', ctrlKey })
  await flushPromises()
}

const requests = () => sent.filter((entry) => entry.event === 'quick-add-request')

describe('QuickAddCard', () => {
  it('reports ready after loading, sends the recognised to-do, and closes 260 ms after "已添加"', async () => {
    const wrapper = await mounted()
    expect(fake.calls.map((call) => call.cmd)).toContain('quick_add_ready')
    const readyAt = fake.calls.findIndex((call) => call.cmd === 'quick_add_ready')
    expect(fake.calls.findIndex((call) => call.cmd === 'load_snapshot')).toBeLessThan(readyAt)

    await typeAndEnter(wrapper, '明天开会')
    expect(requests()).toHaveLength(1)
    const [request] = requests()
    expect(request!.target).toBe('main')
    expect(request!.payload).toMatchObject({ title: '开会', dueDate: `${addDaysToKey(todayKey(), 1)}T00:00:00`, scope: 'scope-a', tagNames: [] })
    expect(wrapper.find('[data-quick-status]').text()).toBe('正在创建…')

    fake.emit('quick-add-result', { requestId: request!.payload.requestId, ok: true })
    await flushPromises()
    expect(wrapper.find('[data-quick-status]').text()).toBe('已添加')
    expect(fake.calls.some((call) => call.cmd === 'hide_quick_add')).toBe(false)
    await vi.waitFor(() => expect(fake.calls.some((call) => call.cmd === 'hide_quick_add')).toBe(true), { timeout: 1000 })
    expect(JSON.parse(localStorage.getItem('velmora-quick-add-recent:scope-a')!)).toMatchObject({ dueMode: 'tomorrow' })
    wrapper.unmount()
  })

  it('keeps the form on a refusal, and Ctrl+Enter clears it for the next to-do once added', async () => {
    const wrapper = await mounted()
    await typeAndEnter(wrapper, '买牛奶', true)
    fake.emit('quick-add-result', { requestId: requests()[0]!.payload.requestId, ok: false, error: '待办内容无效' })
    await flushPromises()
    expect(wrapper.find('[data-quick-status]').text()).toBe('待办内容无效')
    expect((wrapper.find('[data-quick-title]').element as HTMLTextAreaElement).value).toBe('买牛奶')

    await wrapper.find('[data-quick-title]').trigger('keydown', { key: 'Enter', ctrlKey: true })
    await flushPromises()
    fake.emit('quick-add-result', { requestId: requests()[1]!.payload.requestId, ok: true })
    await flushPromises()
    expect(wrapper.find('[data-quick-status]').text()).toBe('已添加，可继续输入')
    expect((wrapper.find('[data-quick-title]').element as HTMLTextAreaElement).value).toBe('')
    expect(fake.calls.some((call) => call.cmd === 'hide_quick_add')).toBe(false)
    wrapper.unmount()
  })

  it('offers a resend after 6 s without an answer, under the same id unless the to-do changed', async () => {
    const wrapper = await mounted()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    await typeAndEnter(wrapper, '交房租')
    await vi.advanceTimersByTimeAsync(6000)
    expect(wrapper.find('[data-quick-status]').text()).toBe('主面板暂未响应，可直接重试')

    await wrapper.find('[data-quick-title]').trigger('keydown', { key: 'Enter' })
    await flushPromises()
    await vi.advanceTimersByTimeAsync(6000)
    await typeAndEnter(wrapper, '交房租和水费')
    const ids = requests().map((entry) => entry.payload.requestId)
    expect(ids).toHaveLength(3)
    expect(ids[1]).toBe(ids[0])
    expect(ids[2]).not.toBe(ids[0])
    wrapper.unmount()
  })

  it('asks for a title instead of sending an empty one', async () => {
    const wrapper = await mounted()
    await typeAndEnter(wrapper, '   ')
    expect(requests()).toEqual([])
    expect(wrapper.find('[data-quick-status]').text()).toBe('请输入待办内容')
    wrapper.unmount()
  })
})
