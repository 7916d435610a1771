// The main window's feedback wiring follows the account: the inbox watches the signed-in account
// only, and a sign-in sends what waits in the outbox for that account.
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { defineComponent, h, nextTick } from 'vue'
import { installFakeIndexedDB } from '../fake-indexeddb'
import { entry } from './entries'
import type { FeedbackEntry } from '../../src/feedback/types'

const service = {
  submit: vi.fn<(e: FeedbackEntry) => Promise<Record<string, unknown>>>(async () => ({})),
  listFeedback: vi.fn(async () => []),
  waitFeedbackEvents: vi.fn(() => new Promise<string>(() => {})),
}
vi.mock('../../src/feedback/client', () => ({
  submit: (e: FeedbackEntry) => service.submit(e),
  listFeedback: () => service.listFeedback(),
  waitFeedbackEvents: () => service.waitFeedbackEvents(),
}))

const { useFeedbackWiring } = await import('../../src/feedback/use-feedback-wiring')
const { enqueueFeedback } = await import('../../src/feedback/outbox')
const { resetOutboxDatabase } = await import('../../src/feedback/outbox-storage')
const { useAccountSessionStore } = await import('../../src/account')

beforeEach(() => {
  setActivePinia(createPinia())
  installFakeIndexedDB()
  resetOutboxDatabase()
  localStorage.clear()
  for (const fn of Object.values(service)) fn.mockClear()
})

afterEach(() => vi.useRealTimers())

it('watches nothing while signed out, then the account and its outbox once signed in, and stops with the window', async () => {
  const session = useAccountSessionStore()
  await enqueueFeedback(entry('WAITING'), 'user-7')
  const host = mount(defineComponent({ setup: () => (useFeedbackWiring(), () => h('div')) }))
  await nextTick()
  expect(service.waitFeedbackEvents).not.toHaveBeenCalled()
  expect(service.listFeedback).not.toHaveBeenCalled()

  session.completeServerLogin({ userId: 'user-7', phone: '13800008000', serverTime: new Date().toISOString() })
  await vi.waitFor(() => expect(service.submit.mock.calls.map(([e]) => e.id)).toEqual(['WAITING']))
  expect(service.listFeedback).toHaveBeenCalled()
  expect(service.waitFeedbackEvents).toHaveBeenCalledTimes(1)

  host.unmount()
  vi.useFakeTimers()
  window.dispatchEvent(new Event('online'))
  await vi.advanceTimersByTimeAsync(240_000)
  expect(service.waitFeedbackEvents).toHaveBeenCalledTimes(1)
  expect(service.submit).toHaveBeenCalledTimes(1)
})
