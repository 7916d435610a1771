// The inbox store: the wait loop with its back-off, coalesced refreshes, generations and read marks.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { FeedbackItem } from '../../src/feedback/types'

const listFeedback = vi.fn<() => Promise<FeedbackItem[]>>()
const waitFeedbackEvents = vi.fn<(cursor: string, signal?: AbortSignal) => Promise<string>>()
vi.mock('../../src/feedback/client', () => ({
  listFeedback: () => listFeedback(),
  waitFeedbackEvents: (cursor: string, signal?: AbortSignal) => waitFeedbackEvents(cursor, signal),
}))

const { useFeedbackInboxStore, inboxBackoffMs } = await import('../../src/feedback/inbox-store')

function item(feedbackId: string, changes: Partial<FeedbackItem> = {}): FeedbackItem {
  return { feedbackId, title: feedbackId, kind: 'problem', status: 'new', statusLabel: '未解决', createdAt: '', updatedAt: '', ...changes }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  listFeedback.mockReset().mockResolvedValue([])
  waitFeedbackEvents.mockReset()
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('the wait loop', () => {
  it.each([
    [1, 15_000],
    [2, 30_000],
    [3, 60_000],
    [4, 120_000],
    [7, 120_000],
  ])('waits %i failures × back-off: %i ms', (failures, delay) => {
    expect(inboxBackoffMs(failures)).toBe(delay)
  })

  it('backs off 15/30/60/120 s, stays at 120 s, and after a success waits again 200 ms later', async () => {
    const store = useFeedbackInboxStore()
    let failing = true
    waitFeedbackEvents.mockImplementation(async () => {
      if (failing) throw new Error('down')
      return 'r1'
    })
    const stop = store.start(() => 'user-1')
    await vi.advanceTimersByTimeAsync(0)
    const gaps = [15_000, 30_000, 60_000, 120_000, 120_000]
    for (const [index, gap] of gaps.entries()) {
      await vi.advanceTimersByTimeAsync(gap - 1)
      expect(waitFeedbackEvents).toHaveBeenCalledTimes(index + 1)
      await vi.advanceTimersByTimeAsync(1)
      expect(waitFeedbackEvents).toHaveBeenCalledTimes(index + 2)
    }
    failing = false
    await vi.advanceTimersByTimeAsync(120_000)
    const calls = waitFeedbackEvents.mock.calls.length
    await vi.advanceTimersByTimeAsync(200)
    expect(waitFeedbackEvents).toHaveBeenCalledTimes(calls + 1)
    expect(waitFeedbackEvents.mock.calls.at(-1)![0]).toBe('r1')
    stop()
  })

  it('refreshes when the revision moves, not when it stays', async () => {
    const store = useFeedbackInboxStore()
    const answers = ['r1', 'r1', 'r2']
    waitFeedbackEvents.mockImplementation(async () => answers.shift() ?? new Promise<string>(() => {}))
    const stop = store.start(() => 'user-1')
    await vi.advanceTimersByTimeAsync(1_000)
    // The start's own refresh, then one for r1 and one for r2.
    expect(listFeedback).toHaveBeenCalledTimes(3)
    expect(waitFeedbackEvents.mock.calls.map(([cursor]) => cursor)).toEqual(['', 'r1', 'r1', 'r2'])
    stop()
  })

  it.each(['signed-out', 'qa:demo'])('does not watch or read the scope %s', async (scope) => {
    const store = useFeedbackInboxStore()
    const stop = store.start(() => scope)
    await store.refresh()
    await vi.advanceTimersByTimeAsync(130_000)
    expect(waitFeedbackEvents).not.toHaveBeenCalled()
    expect(listFeedback).not.toHaveBeenCalled()
    stop()
  })

  it('stops waiting when stopped, and drops the late answer', async () => {
    const store = useFeedbackInboxStore()
    const wait = deferred<string>()
    waitFeedbackEvents.mockReturnValue(wait.promise)
    const stop = store.start(() => 'user-1')
    await vi.advanceTimersByTimeAsync(0)
    const signal = waitFeedbackEvents.mock.calls[0][1]!
    stop()
    expect(signal.aborted).toBe(true)
    listFeedback.mockClear()
    wait.resolve('r9')
    await vi.advanceTimersByTimeAsync(130_000)
    expect(listFeedback).not.toHaveBeenCalled()
    expect(waitFeedbackEvents).toHaveBeenCalledTimes(1)
  })
})

describe('refreshing', () => {
  it('runs one more refresh after the running one, however many were asked for meanwhile', async () => {
    const store = useFeedbackInboxStore()
    waitFeedbackEvents.mockReturnValue(new Promise(() => {}))
    store.setScope('user-1')
    const first = deferred<FeedbackItem[]>()
    listFeedback.mockReturnValueOnce(first.promise).mockResolvedValueOnce([item('F2')])
    const running = store.refresh()
    void store.refresh()
    void store.refresh()
    expect(store.loading).toBe(true)
    first.resolve([item('F1')])
    await running
    expect(listFeedback).toHaveBeenCalledTimes(2)
    expect(store.items.map((i) => i.feedbackId)).toEqual(['F2'])
    expect(store.loading).toBe(false)
  })

  it('drops an answer for the previous scope and shows a failure text', async () => {
    const store = useFeedbackInboxStore()
    waitFeedbackEvents.mockReturnValue(new Promise(() => {}))
    store.setScope('user-1')
    const old = deferred<FeedbackItem[]>()
    listFeedback.mockReturnValueOnce(old.promise)
    void store.refresh()
    store.setScope('user-2')
    old.resolve([item('OLD')])
    await vi.advanceTimersByTimeAsync(0)
    expect(store.items).toEqual([])

    listFeedback.mockRejectedValueOnce(new Error(''))
    await store.refresh()
    expect(store.error).toBe('暂时无法读取回复')
  })
})

describe('replies and read marks', () => {
  const admin = (id: string) => ({ id, role: 'admin', content: '已修复', createdAt: '', attachments: [] })
  const mine = (id: string) => ({ id, role: 'user', content: '补充', createdAt: '', attachments: [] })

  it('counts answered conversations as unread until read, and again when a newer answer comes', async () => {
    const store = useFeedbackInboxStore()
    waitFeedbackEvents.mockReturnValue(new Promise(() => {}))
    store.setScope('user-1')
    store.accept([
      item('MSG', { messages: [admin('m1'), mine('m2')] }),
      item('OLD', { reply: '老回复', repliedAt: '2026-12-01T00:00:00Z' }),
      item('NONE', { messages: [mine('m3')] }),
    ])
    expect(store.replies.map((i) => i.feedbackId)).toEqual(['MSG', 'OLD'])
    expect(store.unread.map((i) => i.feedbackId)).toEqual(['MSG', 'OLD'])

    store.markRead('MSG')
    store.markRead('OLD')
    expect(store.unread).toEqual([])
    expect(JSON.parse(localStorage.getItem('pemblor-feedback-read-v1:user-1')!)).toEqual({ MSG: 'm1', OLD: '2026-12-01T00:00:00Z' })

    store.accept([item('MSG', { messages: [admin('m1'), mine('m2'), admin('m4')] })])
    expect(store.unread.map((i) => i.feedbackId)).toEqual(['MSG'])
  })

  it('reads the marks of the scope it switches to, and none when they are unreadable', () => {
    localStorage.setItem('pemblor-feedback-read-v1:user-2', JSON.stringify({ MSG: 'm1' }))
    localStorage.setItem('pemblor-feedback-read-v1:user-3', '[broken')
    const store = useFeedbackInboxStore()
    waitFeedbackEvents.mockReturnValue(new Promise(() => {}))
    const answered = [item('MSG', { messages: [admin('m1')] })]
    store.setScope('user-2')
    store.accept(answered)
    expect(store.unread).toEqual([])
    store.setScope('user-3')
    store.accept(answered)
    expect(store.unread).toHaveLength(1)
  })
})
