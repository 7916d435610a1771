// The outbox keeps every report until the service confirms it: storage in the browser database or
// the local-storage fallback, the retry schedule, the flush window and the ticks that drive it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeIndexedDB, type FakeIndexedDB } from '../fake-indexeddb'
import { entry, pngBlob } from './entries'
import type { FeedbackEntry } from '../../src/feedback/types'

const submit = vi.fn<(entry: FeedbackEntry) => Promise<Record<string, unknown>>>()
vi.mock('../../src/feedback/client', () => ({ submit: (e: FeedbackEntry) => submit(e) }))

const { enqueueFeedback, markFeedbackFailed, sendQueuedFeedbackNow, flushFeedbackOutbox, countQueuedFeedback, startFeedbackOutbox } =
  await import('../../src/feedback/outbox')
const { readOutboxEntries, resetOutboxDatabase } = await import('../../src/feedback/outbox-storage')

const SCOPE = 'user-1'
const NOW = Date.parse('2026-12-17T10:00:00.000Z')
let db: FakeIndexedDB

function setOnline(online: boolean): void {
  vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online)
}

beforeEach(() => {
  db = installFakeIndexedDB()
  resetOutboxDatabase()
  localStorage.clear()
  submit.mockReset()
  vi.useFakeTimers({ now: NOW })
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('storage', () => {
  it('keeps a queued report with its image bytes and outbox fields, replacing one with the same id', async () => {
    await enqueueFeedback(entry('A', { attachments: [{ id: 'i1', name: 'a.png', type: 'image/png', size: 4, blob: pngBlob() }] }), SCOPE)
    await enqueueFeedback(entry('A', { title: '改过的标题' }), SCOPE)
    await enqueueFeedback(entry('B'), 'user-2')
    const [stored] = await readOutboxEntries(SCOPE)
    expect(stored).toMatchObject({ id: 'A', title: '改过的标题', accountScope: SCOPE, attemptCount: 0, lastError: '' })
    expect(stored.nextAttemptAt).toBe(new Date(NOW).toISOString())
    expect(await countQueuedFeedback(SCOPE)).toBe(1)

    await enqueueFeedback(entry('C', { attachments: [{ id: 'i1', name: 'a.png', type: 'image/png', size: 4, blob: pngBlob() }] }), SCOPE)
    const image = (await readOutboxEntries(SCOPE))[1].attachments[0]
    expect(image.blob).toBeUndefined()
    expect(new Uint8Array(image.bytes!)).toEqual(new Uint8Array(4).fill(7))
  })

  it('falls back to local storage without images, keeping the last 20 of the scope', async () => {
    db.broken = true
    for (let n = 0; n < 22; n += 1) {
      await enqueueFeedback(entry(`E${String(n).padStart(2, '0')}`, { attachments: [{ id: 'i', name: 'a.png', type: 'image/png', size: 4, blob: pngBlob() }] }), SCOPE)
    }
    await enqueueFeedback(entry('E05', { title: '重新排队' }), SCOPE)
    const stored = JSON.parse(localStorage.getItem('velmora-feedback-outbox:user-1')!) as FeedbackEntry[]
    expect(stored).toHaveLength(20)
    expect(stored.map((e) => e.id).slice(0, 2)).toEqual(['E02', 'E03'])
    expect(stored.at(-1)).toMatchObject({ id: 'E05', title: '重新排队', attachments: [] })
    expect(await readOutboxEntries(SCOPE)).toEqual(stored)

    submit.mockResolvedValue({ feedbackId: 'F1' })
    await sendQueuedFeedbackNow('E05', SCOPE)
    expect(await countQueuedFeedback(SCOPE)).toBe(19)
    localStorage.setItem('velmora-feedback-outbox:user-1', '{not json')
    expect(await countQueuedFeedback(SCOPE)).toBe(0)
  })

  it('encodes the scope in the fallback key', async () => {
    db.broken = true
    await enqueueFeedback(entry('A'), 'a b/c')
    expect(localStorage.getItem('velmora-feedback-outbox:a%20b%2Fc')).not.toBeNull()
  })
})

describe('retry schedule', () => {
  it.each([
    [0, 15_000],
    [1, 60_000],
    [2, 300_000],
    [3, 1_200_000],
    [4, 3_600_000],
    [5, 21_600_000],
    [9, 21_600_000],
  ])('after %i earlier failures the next attempt waits %i ms', async (earlier, delay) => {
    const failing = entry('A', { attemptCount: earlier, accountScope: SCOPE })
    await markFeedbackFailed(failing, new Error('暂时无法连接反馈服务'))
    const [stored] = await readOutboxEntries(SCOPE)
    expect(stored).toMatchObject({ status: 'failed', attemptCount: earlier + 1, lastError: '暂时无法连接反馈服务' })
    expect(Date.parse(stored.nextAttemptAt!) - NOW).toBe(delay)
  })
})

describe('sending one report now', () => {
  it('sends the given entry, removes the stored copy and answers the service', async () => {
    const image = { id: 'i1', name: 'a.png', type: 'image/png', size: 4, blob: pngBlob() }
    const report = entry('A', { attachments: [image] })
    await enqueueFeedback(report, SCOPE)
    submit.mockResolvedValue({ feedbackId: 'FB-1' })
    await expect(sendQueuedFeedbackNow('A', SCOPE, report)).resolves.toEqual({ feedbackId: 'FB-1' })
    expect(submit.mock.calls[0][0]).toMatchObject({ id: 'A', status: 'sending', attachments: [image] })
    expect(await countQueuedFeedback(SCOPE)).toBe(0)
  })

  it('sends the stored copy with its bytes as blobs of their type, dropping images without content', async () => {
    await enqueueFeedback(entry('A', { attachments: [{ id: 'i1', name: 'a.webp', type: 'image/webp', size: 4, blob: pngBlob() }, { id: 'i2', name: 'gone.png', type: 'image/png', size: 4 }] }), SCOPE)
    submit.mockResolvedValue({})
    await sendQueuedFeedbackNow('A', SCOPE)
    const sent = submit.mock.calls[0][0].attachments
    expect(sent).toHaveLength(1)
    expect(sent[0].blob?.type).toBe('image/webp')
    expect(sent[0].blob?.size).toBe(4)
  })

  it('marks the stored entry failed, or keeps an unstored one as failed, and rethrows', async () => {
    submit.mockRejectedValue(new Error('反馈网络连接失败，请稍后重试；待发送内容会保留'))
    await enqueueFeedback(entry('A'), SCOPE)
    await expect(sendQueuedFeedbackNow('A', SCOPE)).rejects.toThrow('反馈网络连接失败')
    await expect(sendQueuedFeedbackNow('B', SCOPE, entry('B'))).rejects.toThrow('反馈网络连接失败')
    const stored = await readOutboxEntries(SCOPE)
    expect(stored.map((e) => [e.id, e.status, e.attemptCount])).toEqual([
      ['A', 'failed', 1],
      ['B', 'failed', 0],
    ])
  })

  it('refuses an id that is neither stored nor given', async () => {
    await expect(sendQueuedFeedbackNow('X', SCOPE, entry('Y'))).rejects.toThrow('待提交反馈不存在')
    expect(submit).not.toHaveBeenCalled()
  })
})

describe('flushing a scope', () => {
  async function queue(ids: string[], future: string[] = []): Promise<void> {
    for (const id of ids) await enqueueFeedback(entry(id), SCOPE)
    for (const id of future) {
      const [stored] = (await readOutboxEntries(SCOPE)).filter((e) => e.id === id)
      await markFeedbackFailed({ ...stored, attemptCount: 0 }, new Error('earlier'))
    }
  }

  it('looks at the first 5 entries only and skips those not yet due without counting a failure', async () => {
    await queue(['A', 'B', 'C', 'D', 'E', 'F', 'G'], ['B'])
    submit.mockImplementation(async (e) => {
      if (e.id === 'D') throw new Error('暂时无法连接反馈服务')
      return {}
    })
    expect(await flushFeedbackOutbox(SCOPE)).toBe(3)
    expect(submit.mock.calls.map(([e]) => e.id)).toEqual(['A', 'C', 'D', 'E'])
    const left = await readOutboxEntries(SCOPE)
    expect(left.map((e) => [e.id, e.attemptCount])).toEqual([
      ['B', 1],
      ['D', 1],
      ['F', 0],
      ['G', 0],
    ])
  })

  it('ends at the first failure while the browser is offline', async () => {
    await queue(['A', 'B', 'C'])
    setOnline(false)
    submit.mockRejectedValue(new Error('offline'))
    expect(await flushFeedbackOutbox(SCOPE)).toBe(0)
    expect(submit).toHaveBeenCalledTimes(1)
  })

  it('runs one flush per scope at a time', async () => {
    await queue(['A'])
    let release!: () => void
    submit.mockImplementation(() => new Promise((resolve) => (release = () => resolve({}))))
    const first = flushFeedbackOutbox(SCOPE)
    const second = flushFeedbackOutbox(SCOPE)
    expect(second).toBe(first)
    await vi.waitFor(() => expect(submit).toHaveBeenCalledTimes(1))
    release()
    expect(await first).toBe(1)
  })
})

describe('the outbox ticks', () => {
  it('flush the account and the login screen 4 s after the start, every 120 s and when back online, until stopped', async () => {
    let scope = 'signed-out'
    await enqueueFeedback(entry('L1'), 'login-diagnostics')
    submit.mockRejectedValue(new Error('down'))
    const stop = startFeedbackOutbox(() => scope)
    await vi.advanceTimersByTimeAsync(3_999)
    expect(submit).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    await vi.waitFor(() => expect(submit).toHaveBeenCalledTimes(1))

    scope = SCOPE
    await enqueueFeedback(entry('P1'), SCOPE)
    window.dispatchEvent(new Event('online'))
    await vi.waitFor(() => expect(submit.mock.calls.map(([e]) => e.id)).toContain('P1'))

    // Both are now waiting for their retry time; a tick after that sends them again.
    submit.mockClear()
    await vi.advanceTimersByTimeAsync(120_000)
    await vi.waitFor(() => expect(submit.mock.calls.map(([e]) => e.id).sort()).toEqual(['L1', 'P1']))

    stop()
    submit.mockClear()
    window.dispatchEvent(new Event('online'))
    await vi.advanceTimersByTimeAsync(240_000)
    expect(submit).not.toHaveBeenCalled()
  })
})
