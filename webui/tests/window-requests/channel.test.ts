// The asking side of a request between windows against a fake bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { hostRequests, replyTo, sendWindowRequest, SENDER_FIELD } from '../../src/window-requests'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents } from './sent-events'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

const options = { request: 'ask', reply: 'answer', timeoutMs: 6000, timeoutMessage: '主面板暂未响应，可直接重试' }

describe('sendWindowRequest', () => {
  it('hears a reply sent while the request is still being emitted, and only the one with its id', async () => {
    recordSentEvents(fake, ({ payload }) => {
      fake.emit('answer', { requestId: 'someone else', ok: false })
      fake.emit('answer', { requestId: payload.requestId, ok: true })
      fake.emit('answer', { requestId: payload.requestId, ok: false })
    })
    await expect(sendWindowRequest({ title: '开会' }, options)).resolves.toMatchObject({ ok: true })
  })

  it('sends to the main window with a new id per request, the given id field and the scope', async () => {
    const sent = recordSentEvents(fake, ({ payload }) => fake.emit('answer', { id: payload.id }))
    await sendWindowRequest({ kind: 'list' }, { ...options, idField: 'id', scope: 'user-1' })
    await sendWindowRequest({ kind: 'list' }, { ...options, idField: 'id', scope: 'user-1' })
    expect(sent.map((entry) => [entry.target, entry.event, entry.payload.kind, entry.payload.scope])).toStrictEqual([
      ['main', 'ask', 'list', 'user-1'],
      ['main', 'ask', 'list', 'user-1'],
    ])
    const [first, second] = sent.map((entry) => entry.payload.id)
    expect(first).toMatch(/^[0-9a-f-]{36}$/)
    expect(first).not.toBe(second)
    expect(sent[0]!.payload).not.toHaveProperty('requestId')
  })

  it('times out with the channel text, drops the late reply, and a resend with the same id is answered', async () => {
    vi.useFakeTimers()
    const sent = recordSentEvents(fake)
    const first = sendWindowRequest({ title: '开会' }, options)
    const outcome = first.catch((reason: unknown) => reason)
    await vi.advanceTimersByTimeAsync(5999)
    fake.emit('answer', { requestId: 'not it' })
    await vi.advanceTimersByTimeAsync(1)
    await expect(outcome).resolves.toBe('主面板暂未响应，可直接重试')

    const id = sent[0]!.payload.requestId as string
    const again = sendWindowRequest({ title: '开会' }, { ...options, id })
    fake.emit('answer', { requestId: id, ok: true })
    await expect(again).resolves.toStrictEqual({ requestId: id, ok: true })
    expect(sent.map((entry) => entry.payload.requestId)).toStrictEqual([id, id])
  })

  it('rejects at once with the failure text when the emit fails', async () => {
    fake.fail('plugin:event|emit_to', '窗口不存在')
    await expect(sendWindowRequest({}, { request: 'ask', reply: 'answer' })).rejects.toBe('窗口不存在')
  })

  it('waits without limit when the channel has no time-out', async () => {
    vi.useFakeTimers()
    const sent = recordSentEvents(fake)
    let settled = false
    const pending = sendWindowRequest({}, { request: 'ask', reply: 'answer' }).then((reply) => {
      settled = true
      return reply
    })
    await vi.advanceTimersByTimeAsync(600_000)
    expect(settled).toBe(false)
    fake.emit('answer', { requestId: sent[0]!.payload.requestId, tags: [] })
    await expect(pending).resolves.toMatchObject({ tags: [] })
  })
})

describe('hostRequests', () => {
  it.each([
    ['the allowed window', { [SENDER_FIELD]: 'settings' }, ['settings']],
    ['another window', { [SENDER_FIELD]: 'quick-add' }, []],
    ['no stamp (a native event, or a payload that is not an object)', { kind: 'load' }, []],
    ['an empty stamp', { [SENDER_FIELD]: '' }, []],
  ])('hears %s only when it is allowed', async (_case, payload, heard) => {
    const senders: string[] = []
    const stop = hostRequests<object>('settings-request', ['settings'], (_payload, sender) => void senders.push(sender))
    fake.emit('settings-request', payload)
    await Promise.resolve()
    await Promise.resolve()
    expect(senders).toStrictEqual(heard)
    stop()
  })

  it('keeps hearing after a handler fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    let calls = 0
    hostRequests('ask', ['calendar'], () => {
      calls += 1
      throw new Error('boom')
    })
    fake.emit('ask', { [SENDER_FIELD]: 'calendar' })
    fake.emit('ask', { [SENDER_FIELD]: 'calendar' })
    await vi.waitFor(() => expect(warn).toHaveBeenCalledTimes(2))
    expect(calls).toBe(2)
    warn.mockRestore()
  })
})

describe('replyTo', () => {
  it('sends a detached copy and swallows a failed emit', async () => {
    const sent = recordSentEvents(fake)
    const live = { tags: [{ id: 't1', name: '工作' }] }
    await replyTo('quick-add', 'quick-add-tag-result', live)
    live.tags[0]!.name = '改了'
    expect(sent[0]).toMatchObject({ target: 'quick-add', event: 'quick-add-tag-result', payload: { tags: [{ name: '工作' }] } })
    fake.fail('plugin:event|emit_to', '窗口不存在')
    await expect(replyTo('quick-add', 'quick-add-tag-result', live)).resolves.toBeUndefined()
  })
})
