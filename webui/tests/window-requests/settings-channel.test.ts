// The settings window's side of the settings channel, against a fake bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  loadSettingsSnapshot,
  resetSettingsChannel,
  saveSettingsSnapshot,
  settingsContext,
  settingsInvoke,
  settingsRequest,
} from '../../src/bridge'
import type { AppSnapshot } from '../../src/model/records'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents, type SentEvent } from './sent-events'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
  history.replaceState(null, '', '/?settings=1&page=general&attempt=a1')
})

afterEach(() => {
  resetSettingsChannel()
  removeFakeBridge()
  vi.useRealTimers()
  history.replaceState(null, '', '/')
})

function answerWith(reply: (sent: SentEvent) => Record<string, unknown> | null): SentEvent[] {
  return recordSentEvents(fake, (sent) => {
    const answer = reply(sent)
    if (answer) queueMicrotask(() => fake.emit('settings-reply', { id: sent.payload.id, ...answer }))
  })
}

const loaded = {
  snapshot: { settings: { autoStart: true, uiFontSize: 13 } } as unknown as AppSnapshot,
  scope: 'user-1',
  accountIdentifier: '138****0000',
  updates: null,
  recordingActive: false,
}

describe('settingsRequest', () => {
  it('resolves with the value, rejects with an Error of the reply text, and ignores other ids', async () => {
    answerWith((sent) => {
      fake.emit('settings-reply', { id: 'another request', value: 'not this one' })
      return sent.payload.kind === 'flush' ? { error: '主面板尚未保存' } : { value: { ok: sent.payload.kind } }
    })
    await expect(settingsRequest('action', { name: 'dock' })).resolves.toStrictEqual({ ok: 'action' })
    await expect(settingsRequest('flush')).rejects.toThrow(new Error('主面板尚未保存'))
  })

  it('times out only a bootstrap, after 5 s, with the kind in the text', async () => {
    vi.useFakeTimers()
    answerWith(() => null)
    const bootstrap = settingsRequest('bootstrap').catch((error: Error) => error.message)
    let saveSettled = false
    void settingsRequest('save', {}).finally(() => (saveSettled = true))
    await vi.advanceTimersByTimeAsync(5000)
    await expect(bootstrap).resolves.toBe('设置请求超时（bootstrap），主面板未返回结果')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(saveSettled).toBe(false)
  })

  it('rejects at once when the request cannot be sent', async () => {
    fake.fail('plugin:event|emit_to', '窗口不存在：main')
    await expect(settingsRequest('save', {})).rejects.toThrow('窗口不存在：main')
  })
})

describe('loading and saving through the main window', () => {
  it('sends the empty scope before the first load, the loaded scope after it, and saves only what changed since the last save', async () => {
    const sent = answerWith((request) => {
      if (request.payload.kind === 'bootstrap') return { value: loaded }
      return { value: null }
    })
    await expect(loadSettingsSnapshot(true)).resolves.toStrictEqual(loaded.snapshot)
    expect(settingsContext()?.accountIdentifier).toBe('138****0000')

    const snapshot = structuredClone(loaded.snapshot)
    snapshot.settings.autoStart = false
    await saveSettingsSnapshot(snapshot)
    snapshot.settings.uiFontSize = 15
    await saveSettingsSnapshot(snapshot)
    expect(sent.map(({ payload }) => [payload.kind, payload.scope, payload.value])).toStrictEqual([
      ['bootstrap', '', null],
      ['save', 'user-1', { autoStart: false }],
      ['save', 'user-1', { uiFontSize: 15 }],
    ])
  })

  it('keeps the old base after a failed save, so the retry sends the change again', async () => {
    let failNext = true
    const sent = answerWith((request) => {
      if (request.payload.kind === 'load') return { value: loaded }
      if (failNext) {
        failNext = false
        return { error: '主面板尚未保存' }
      }
      return { value: null }
    })
    await loadSettingsSnapshot()
    const snapshot = structuredClone(loaded.snapshot)
    snapshot.settings.autoStart = false
    await expect(saveSettingsSnapshot(snapshot)).rejects.toThrow('主面板尚未保存')
    await saveSettingsSnapshot(snapshot)
    expect(sent.slice(1).map(({ payload }) => payload.value)).toStrictEqual([{ autoStart: false }, { autoStart: false }])
  })
})

describe('settingsInvoke', () => {
  it('asks the main window from the settings window and invokes directly elsewhere', async () => {
    const sent = answerWith(() => ({ value: '/data' }))
    await expect(settingsInvoke('data_directory')).resolves.toBe('/data')
    expect(sent[0]!.payload).toMatchObject({ kind: 'invoke', value: { command: 'data_directory', args: {} } })

    history.replaceState(null, '', '/')
    fake.answer('data_directory', '/direct')
    await expect(settingsInvoke('data_directory')).resolves.toBe('/direct')
  })
})
