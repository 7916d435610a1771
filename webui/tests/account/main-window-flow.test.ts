// The main window's way from start to the panel against a fake native side: a kept session opens
// the data space and loads the store; a decision or a failure waits in the ownership question; an
// account switch over unsaved edits is refused; signing out brings the sign-in screen back.
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { createAccountClient, type LoginResult } from '../../src/account/client'
import { installAccountClient } from '../../src/account/default-client'
import { LOAD_FAILED_MESSAGE, UNSAVED_SWITCH_MESSAGE, useMainWindowFlow } from '../../src/account/main-window-flow'
import { useAccountSessionStore } from '../../src/account/session-store'
import type { AccountDataActivation } from '../../src/bridge'
import { useAppStore } from '../../src/stores/app'
import { storedDocument } from '../stores/app-store-fixture'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const TRACE = 'd'.repeat(32)
const now = () => new Date().toISOString()

let fake: FakeBridge
let keychain: Map<string, string>

function activation(status: AccountDataActivation['status']): AccountDataActivation {
  return { status, todoCount: 3, noteCount: 1, attachmentCount: 0 }
}

function keepSession(userId = 'user-1'): void {
  keychain.set('account_session', JSON.stringify({ userId, phone: '138****0000', serverTime: now() }))
  keychain.set('refresh_token', 'r'.repeat(40))
}

function loginResult(userId: string): LoginResult {
  return { phone: '13900000000', session: { userId, phone: '139****0000', serverTime: now() } }
}

function commands(): string[] {
  return fake.calls.map((call) => (call.cmd === 'auth_http_request' ? String(call.args.path) : call.cmd))
}

beforeEach(() => {
  setActivePinia(createPinia())
  fake = installFakeBridge()
  keychain = new Map()
  installAccountClient(createAccountClient())
  for (const [item, key] of [['refresh_token', 'token'], ['account_session', 'session']] as const) {
    fake.answer(`secure_store_${item}`, (args: Record<string, unknown>) => void keychain.set(item, String(args[key])))
    fake.answer(`secure_load_${item}`, () => keychain.get(item) ?? null)
    fake.answer(`secure_delete_${item}`, () => void keychain.delete(item))
  }
  fake.answer('record_auth_result', null)
  fake.answer('auth_http_request', (args: Record<string, unknown>) => {
    const data =
      args.path === '/v1/auth/token/refresh'
        ? { accessToken: 'a2', refreshToken: 'n'.repeat(40) }
        : args.path === '/v1/account/session'
          ? { userId: 'user-1', phone: '138****0000', serverTime: now() }
          : { loggedOut: true }
    return { status: 200, body: JSON.stringify({ data }), traceId: TRACE }
  })
  fake.answer('activate_account_data', activation('ready'))
  fake.answer('load_snapshot', JSON.stringify(storedDocument()))
  fake.answer('set_autostart', null)
  fake.answer('plugin:event|emit', null)
})

afterEach(() => {
  removeFakeBridge()
  localStorage.clear()
})

describe('at start', () => {
  it('opens on the sign-in screen when nothing is kept', async () => {
    const flow = useMainWindowFlow()
    await flow.start()
    expect(flow.phase.value).toBe('signed-out')
    expect(commands()).not.toContain('activate_account_data')
  })

  it('restores a kept session, opens its data space and loads the store', async () => {
    keepSession()
    const flow = useMainWindowFlow()
    await flow.start()
    expect(flow.phase.value).toBe('ready')
    expect(useAccountSessionStore().accountDataScope).toBe('user-1')
    expect(useAppStore().snapshot.todos.map((todo) => todo.title)).toStrictEqual(['买牛奶', '写周报'])
    expect(commands()).toEqual(expect.arrayContaining(['/v1/auth/token/refresh', '/v1/account/session', 'activate_account_data', 'load_snapshot']))
  })

  it.each([
    ['local data waiting for a decision', () => fake.answer('activate_account_data', activation('claim_required')), activation('claim_required'), ''],
    ['a data space that will not open', () => fake.fail('activate_account_data', '账号数据空间已损坏'), null, '账号数据空间已损坏'],
    ['data that will not load', () => fake.fail('load_snapshot', 'database is locked'), null, LOAD_FAILED_MESSAGE],
  ])('asks the ownership question for %s', async (_case, arrange, summary, error) => {
    keepSession()
    arrange()
    const flow = useMainWindowFlow()
    await flow.start()
    expect(flow.phase.value).toBe('ownership')
    expect(flow.ownership.value).toStrictEqual({ summary, error })
  })
})

describe('after the ownership question', () => {
  it('loads the data once the claim leaves a ready space, and signs out when declined', async () => {
    keepSession()
    fake.answer('activate_account_data', activation('claim_required'))
    const flow = useMainWindowFlow()
    await flow.start()
    await flow.ownershipResolved(activation('ready'))
    expect(flow.phase.value).toBe('ready')

    const other = useMainWindowFlow()
    await other.ownershipDeclined()
    await nextTick()
    expect(useAccountSessionStore().authenticated).toBe(false)
    expect(keychain.size).toBe(0)
  })
})

describe('signing in', () => {
  it('opens the new account', async () => {
    const flow = useMainWindowFlow()
    await flow.start()
    await flow.completeLogin(loginResult('user-2'))
    expect(flow.phase.value).toBe('ready')
    expect(useAccountSessionStore().accountIdentifier).toBe('139****0000')
  })

  it('refuses another account while the previous one has unsaved edits, and signs the new one out', async () => {
    keepSession()
    const flow = useMainWindowFlow()
    await flow.start()
    const app = useAppStore()
    vi.useFakeTimers()
    try {
      expect(app.addTodoWithDetails({ title: '没保存的' })).toBeTruthy()
      // The session ends before the edit is written.
      await useAccountSessionStore().expireSession()
      await nextTick()
      expect(flow.phase.value).toBe('signed-out')
      expect(app.hasUnsavedChanges()).toBe(true)

      await expect(flow.completeLogin(loginResult('user-2'))).rejects.toBe(UNSAVED_SWITCH_MESSAGE)
      expect(useAccountSessionStore().authenticated).toBe(false)
      expect(flow.phase.value).toBe('signed-out')

      // The same account may come back and keeps its edit.
      await flow.completeLogin(loginResult('user-1'))
      expect(flow.phase.value).toBe('ready')
      expect(app.snapshot.todos.map((todo) => todo.title)).toContain('没保存的')
    } finally {
      vi.useRealTimers()
    }
  })
})
