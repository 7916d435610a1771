// The `account-session` store as the pages read it: how it shows the account, and what an expired
// or unreachable session does to it.
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createAccountClient } from '../../src/account/client'
import { installAccountClient } from '../../src/account/default-client'
import { useAccountSessionStore } from '../../src/account/session-store'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const EXPIRED = '登录状态已过期，请联网后重新登录。本机内容已保留。'
let fake: FakeBridge
let keychain: Map<string, string>

function keep(serverTime: string): void {
  keychain.set('account_session', JSON.stringify({ userId: 'user-1', phone: '13800000000', serverTime }))
  keychain.set('refresh_token', 'r'.repeat(40))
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
})

afterEach(() => removeFakeBridge())

describe('the account as shown', () => {
  it('signed out, then signed in with a masked phone', () => {
    const store = useAccountSessionStore()
    expect([store.requiresLogin, store.accountDisplayName, store.accountDataScope]).toStrictEqual([true, '未登录', 'signed-out'])
    store.completeServerLogin({ userId: 'user-1', phone: '138****0000' }, '13800000000')
    expect([store.requiresLogin, store.accountDisplayName, store.accountIdentifier, store.accountDataScope]).toStrictEqual([
      false,
      '手机用户',
      '138****0000',
      'user-1',
    ])
    store.completeServerLogin({ userId: 'user-2' })
    expect(store.accountIdentifier).toBe('已安全登录')
  })
})

describe('initialize', () => {
  it('expires a session older than seven days: the keychain items go and the store says why', async () => {
    keep(new Date(Date.now() - 8 * 86_400_000).toISOString())
    const store = useAccountSessionStore()
    await store.initialize()
    expect([store.authenticated, store.sessionExpired, store.error, store.ready]).toStrictEqual([false, true, EXPIRED, true])
    expect(keychain.size).toBe(0)
  })

  it('shows other failures and stays signed out', async () => {
    keychain.set('refresh_token', 'r'.repeat(40))
    fake.answer('auth_http_request', () => Promise.reject({ code: 'DNS_ERROR', traceId: 'e'.repeat(32), safeToFallback: false }))
    const store = useAccountSessionStore()
    await store.initialize()
    expect(store.authenticated).toBe(false)
    expect(store.error).toBe('无法解析登录服务地址，请检查网络或 DNS 设置（DNS_ERROR）')
  })

  it('stays signed in through an unreachable service and says so on refresh', async () => {
    keep(new Date().toISOString())
    fake.answer('auth_http_request', () => Promise.reject({ code: 'CONNECT_ERROR', traceId: 'e'.repeat(32), safeToFallback: false }))
    const store = useAccountSessionStore()
    await store.initialize()
    expect(store.authenticated).toBe(true)
    keychain.delete('account_session')
    installAccountClient(createAccountClient())
    await store.refreshSession()
    expect([store.authenticated, store.error]).toStrictEqual([true, '账号状态暂时连不上，待办仍会保存在本机；恢复后将自动重试'])
  })
})

describe('expireSession', () => {
  it('names a failure to clear the kept items', async () => {
    fake.fail('secure_delete_refresh_token', '本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码')
    const store = useAccountSessionStore()
    store.completeServerLogin({ userId: 'user-1' })
    await store.expireSession()
    expect(store.error).toBe(`${EXPIRED}（登录凭据清理失败：本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码）`)
    expect(store.requiresLogin).toBe(true)
  })
})
