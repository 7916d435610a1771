// The main window's settings host: trusted sender, scope, kinds, and one request after another.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installSettingsHost, SENDER_FIELD, type SettingsHost } from '../../src/window-requests'
import type { AppSnapshot } from '../../src/model/records'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents, type SentEvent } from './sent-events'

let fake: FakeBridge
let sent: SentEvent[]
let stop: () => void

const snapshot = {
  todos: [{ id: 't', notes: '备注', steps: [] }],
  notes: [],
  categories: [{ id: 'c', content: '便签正文' }],
  settings: {},
} as unknown as AppSnapshot

function host(overrides: Partial<SettingsHost> = {}): SettingsHost {
  return {
    scope: () => 'user-1',
    state: () => ({ snapshot, scope: 'user-1', accountIdentifier: '138****0000', updates: null, recordingActive: false }),
    save: vi.fn(() => undefined),
    flush: vi.fn(() => true),
    action: vi.fn(() => undefined),
    native: vi.fn((command: string) => `ran ${command}`),
    ...overrides,
  }
}

function request(id: string, kind: string, value: unknown = null, scope = 'user-1', sender = 'settings'): void {
  fake.emit('settings-request', { id, kind, value, scope, [SENDER_FIELD]: sender })
}

async function replies(count: number): Promise<Record<string, unknown>[]> {
  await vi.waitFor(() => expect(sent.length).toBeGreaterThanOrEqual(count))
  return sent.map((entry) => {
    const { senderLabel: _sender, ...reply } = entry.payload
    return reply
  })
}

beforeEach(() => {
  fake = installFakeBridge()
  sent = recordSentEvents(fake)
})

afterEach(() => {
  stop?.()
  removeFakeBridge()
})

describe('installSettingsHost', () => {
  it.each([
    ['load', null, { value: { snapshot, scope: 'user-1', accountIdentifier: '138****0000', updates: null, recordingActive: false } }],
    ['flush', null, { value: true }],
    ['save', { autoStart: false }, { value: null }],
    ['cloud-sync', true, { error: '云同步暂未开放' }],
    ['account-closure', { operation: 'start' }, { error: '注销功能暂不可用' }],
    ['invoke', { command: 'data_directory', args: {} }, { value: 'ran data_directory' }],
    ['invoke', { command: 'load_snapshot', args: {} }, { error: '不支持的设置操作' }],
    ['invoke', { command: 'save_snapshot', args: {} }, { error: '不支持的设置操作' }],
    ['reboot', null, { error: '不支持的设置请求' }],
  ])('answers %s %j with %j', async (kind, value, reply) => {
    stop = installSettingsHost(host())
    request('r1', kind, value)
    expect(await replies(1)).toStrictEqual([{ id: 'r1', ...reply }])
    expect(sent[0]!.target).toBe('settings')
  })

  it('bootstraps without any note or remark text', async () => {
    stop = installSettingsHost(host())
    request('r1', 'bootstrap')
    const [reply] = await replies(1)
    expect(JSON.stringify(reply)).not.toMatch(/备注|便签正文/)
  })

  it('refuses every kind but the loads under another account, and changes nothing', async () => {
    const h = host()
    stop = installSettingsHost(h)
    request('r1', 'save', { autoStart: false }, 'user-2')
    request('r2', 'load', null, 'user-2')
    const answered = await replies(2)
    expect(answered[0]).toStrictEqual({ id: 'r1', error: '账号已切换，请重新打开设置' })
    expect(answered[1]).toMatchObject({ id: 'r2', value: { scope: 'user-1' } })
    expect(h.save).not.toHaveBeenCalled()
  })

  it('hears the settings window only', async () => {
    const h = host()
    stop = installSettingsHost(h)
    request('r1', 'save', { autoStart: false }, 'user-1', 'quick-add')
    request('r2', 'flush')
    expect(await replies(1)).toStrictEqual([{ id: 'r2', value: true }])
    expect(h.save).not.toHaveBeenCalled()
  })

  it('answers in arrival order, one at a time, and goes on after a failure', async () => {
    const order: string[] = []
    let releaseSave!: () => void
    stop = installSettingsHost(
      host({
        save: () =>
          new Promise<void>((resolve) => {
            order.push('save started')
            releaseSave = () => {
              order.push('save done')
              resolve()
            }
          }),
        flush: () => {
          order.push('flush')
          throw new Error('主面板尚未保存')
        },
        action: () => void order.push('action'),
      }),
    )
    request('r1', 'save', {})
    request('r2', 'flush')
    request('r3', 'action', { name: 'dock', value: 'rail' })
    await vi.waitFor(() => expect(order).toStrictEqual(['save started']))
    releaseSave()
    const answered = await replies(3)
    expect(order).toStrictEqual(['save started', 'save done', 'flush', 'action'])
    expect(answered.map((reply) => reply.id)).toStrictEqual(['r1', 'r2', 'r3'])
    expect(answered[1]).toStrictEqual({ id: 'r2', error: '主面板尚未保存' })
  })
})
