// The account client's session: completing a login, what is kept where, the seven-day expiry by
// the service's clock, the single refresh and its 401, the password-setup fallback, signing out.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createAccountClient, type AccountClient } from '../../src/account/client'
import { AuthApiError } from '../../src/account/errors'
import { LOGIN_HISTORY_KEY } from '../../src/account/local-keys'
import { SESSION_LIFETIME_MS, withPhones, type AccountSession } from '../../src/account/session-record'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const TRACE = 'b'.repeat(32)
const PHONE = '13800000000'
const SERVER_TIME = '2026-12-01T00:00:00.000Z'
const SERVER_MS = Date.parse(SERVER_TIME)

type Route = (args: { body: unknown; authorization: string | null }) => { status: number; data?: unknown; error?: unknown }

let fake: FakeBridge
let keychain: Map<string, string>
let routes: Map<string, Route>
let wallNow: number
let monotonic: number
let client: AccountClient

function answerWith(status: number, payload: object) {
  return { status, body: JSON.stringify(payload), traceId: TRACE }
}

function route(path: string, handler: Route): void {
  routes.set(path, handler)
}

function installKeychain(): void {
  const item = (name: string) => ({
    store: (args: Record<string, unknown>) => void keychain.set(name, String(args.token ?? args.session)),
    load: () => keychain.get(name) ?? null,
    remove: () => void keychain.delete(name),
  })
  const refresh = item('refresh-token')
  const session = item('account-session')
  fake.answer('secure_store_refresh_token', refresh.store)
  fake.answer('secure_load_refresh_token', refresh.load)
  fake.answer('secure_delete_refresh_token', refresh.remove)
  fake.answer('secure_store_account_session', session.store)
  fake.answer('secure_load_account_session', session.load)
  fake.answer('secure_delete_account_session', session.remove)
  fake.answer('secure_delete_login_password', (args: Record<string, unknown>) => void keychain.delete(`phone-${String(args.phone)}`))
}

function loginAnswer(extra: object = {}) {
  return { userId: 'user-1', accessToken: 'access-1', refreshToken: 'r'.repeat(40), phone: '138****0000', serverTime: SERVER_TIME, ...extra }
}

function calledPaths(): string[] {
  return fake.calls.filter((call) => call.cmd === 'auth_http_request').map((call) => String(call.args.path))
}

beforeEach(() => {
  fake = installFakeBridge()
  keychain = new Map()
  routes = new Map()
  wallNow = SERVER_MS
  monotonic = 0
  installKeychain()
  fake.answer('record_auth_result', null)
  fake.answer('auth_http_request', (args: Record<string, unknown>) => {
    const handler = routes.get(String(args.path))
    if (!handler) return answerWith(404, { error: { code: 'NOT_FOUND', message: 'no route' } })
    const body = args.body === null ? null : JSON.parse(String(args.body))
    const { status, data, error } = handler({ body, authorization: (args.authorization as string | null) ?? null })
    return answerWith(status, error === undefined ? { data } : { error })
  })
  client = createAccountClient({ clock: { wallNow: () => wallNow, monotonicNow: () => monotonic } })
})

afterEach(() => {
  removeFakeBridge()
  localStorage.clear()
})

describe('completing a login', () => {
  it('keeps the access token in memory only, and the refresh token and session apart in the keychain', async () => {
    route('/v1/auth/sms/verify', () => ({ status: 200, data: loginAnswer() }))
    const { session } = await client.loginWithCode(PHONE, '123456', 'device-0000000001')
    expect(keychain.get('refresh-token')).toBe('r'.repeat(40))
    const stored = JSON.parse(keychain.get('account-session') ?? 'null')
    expect(stored).toStrictEqual({ userId: 'user-1', phone: '138****0000', serverTime: SERVER_TIME, recordingPhone: PHONE, verificationPhone: PHONE })
    expect(session).toStrictEqual(stored)
    expect(JSON.stringify([...keychain.values()])).not.toContain('access-1')
  })

  it.each(['refreshToken', 'accessToken', 'userId'])('refuses an answer without %s and stores nothing', async (missing) => {
    route('/v1/auth/password/login', () => ({ status: 200, data: loginAnswer({ [missing]: '' }) }))
    const error = await client.loginWithPassword(PHONE, 'password1', 'device-0000000001').catch((e: unknown) => e)
    expect(error).toMatchObject({ code: 'INVALID_RESPONSE', message: '账号服务返回的登录凭据不完整，请重试登录' })
    expect(keychain.size).toBe(0)
  })

  it('without persisting deletes the kept items, so a restart finds nobody signed in', async () => {
    keychain.set('refresh-token', 'old'.repeat(12))
    keychain.set('account-session', JSON.stringify({ userId: 'old', serverTime: SERVER_TIME }))
    route('/v1/auth/password/login', () => ({ status: 200, data: loginAnswer() }))
    await client.loginWithPassword(PHONE, 'password1', 'device-0000000001', { persistSession: false })
    expect(keychain.size).toBe(0)
    expect(client.currentSession()?.userId).toBe('user-1')

    const restarted = createAccountClient({ clock: { wallNow: () => wallNow, monotonicNow: () => monotonic } })
    await expect(restarted.refreshSession()).resolves.toBeNull()
  })
})

describe('expiry by the service clock', () => {
  it.each([
    [SESSION_LIFETIME_MS - 1, false],
    [SESSION_LIFETIME_MS, true],
    [SESSION_LIFETIME_MS + 1, true],
  ])('a session read %i ms after its serverTime expired: %s', async (elapsed, expired) => {
    keychain.set('account-session', JSON.stringify({ userId: 'user-1', serverTime: SERVER_TIME }))
    keychain.set('refresh-token', 'r'.repeat(40))
    // The service clock, not the wall clock, decides: the system date here is a year off.
    route('/v1/auth/logout', () => ({ status: 200, data: { serverTime: SERVER_TIME } }))
    await client.accountRequest('/v1/auth/logout', { method: 'POST', body: {} })
    wallNow = SERVER_MS + 365 * 86_400_000
    monotonic = elapsed
    const read = client.storedSession()
    if (expired) {
      await expect(read).rejects.toMatchObject({ code: 'SESSION_EXPIRED', status: 401, message: '登录状态已过期，请联网后重新登录。本机内容已保留。' })
      expect(keychain.size).toBe(0)
    } else {
      await expect(read).resolves.toMatchObject({ userId: 'user-1' })
      expect(keychain.size).toBe(2)
    }
  })
})

describe('refresh', () => {
  beforeEach(() => {
    keychain.set('account-session', JSON.stringify({ userId: 'user-1', phone: '138****0000', recordingPhone: PHONE, serverTime: SERVER_TIME }))
    keychain.set('refresh-token', 'old'.repeat(12))
  })

  it('renews the tokens, reads the session with the new bearer, and keeps the recording phone', async () => {
    route('/v1/auth/token/refresh', () => ({ status: 200, data: { userId: 'user-1', accessToken: 'access-2', refreshToken: 'new'.repeat(12) } }))
    route('/v1/account/session', ({ authorization }) => {
      expect(authorization).toBe('Bearer access-2')
      return { status: 200, data: { userId: 'user-1', phone: '138****0000', serverTime: SERVER_TIME } }
    })
    await expect(client.refreshSession()).resolves.toMatchObject({ userId: 'user-1', recordingPhone: PHONE })
    expect(keychain.get('refresh-token')).toBe('new'.repeat(12))
  })

  it('is shared by concurrent callers', async () => {
    route('/v1/auth/token/refresh', () => ({ status: 200, data: { accessToken: 'access-2', refreshToken: 'new'.repeat(12) } }))
    route('/v1/account/session', () => ({ status: 200, data: { userId: 'user-1', serverTime: SERVER_TIME } }))
    const [a, b] = await Promise.all([client.refreshSession(), client.refreshSession()])
    expect(a).toBe(b)
    expect(calledPaths()).toStrictEqual(['/v1/auth/token/refresh', '/v1/account/session'])
  })

  it('on 401 forgets the dead refresh token and still answers the usable stored session', async () => {
    route('/v1/auth/token/refresh', () => ({ status: 401, error: { code: 'INVALID_REFRESH_TOKEN', message: 'dead' } }))
    await expect(client.refreshSession()).resolves.toMatchObject({ userId: 'user-1' })
    expect(keychain.has('refresh-token')).toBe(false)
    expect(keychain.has('account-session')).toBe(true)
    // Without a token the next refresh asks nobody.
    await client.refreshSession()
    expect(calledPaths()).toStrictEqual(['/v1/auth/token/refresh'])
  })

  it('keeps the stored session through a network failure, and rethrows without one', async () => {
    route('/v1/auth/token/refresh', () => ({ status: 503, error: { code: 'SERVER_ERROR', message: 'down' } }))
    await expect(client.refreshSession()).resolves.toMatchObject({ userId: 'user-1' })
    keychain.delete('account-session')
    const fresh = createAccountClient({ clock: { wallNow: () => wallNow, monotonicNow: () => monotonic } })
    await expect(fresh.refreshSession()).rejects.toMatchObject({ code: 'SERVER_ERROR' })
  })

  it('drops an answer that arrives after a sign-out', async () => {
    let release: () => void = () => {}
    fake.answer('auth_http_request', (args: Record<string, unknown>) => {
      if (args.path === '/v1/auth/token/refresh') {
        return new Promise((resolve) => {
          release = () => resolve(answerWith(200, { data: { accessToken: 'late', refreshToken: 'late'.repeat(10) } }))
        })
      }
      return answerWith(200, { data: {} })
    })
    const refresh = client.refreshSession()
    await vi.waitFor(() => expect(calledPaths()).toContain('/v1/auth/token/refresh'))
    await client.signOut(true)
    release()
    await expect(refresh).resolves.toBeNull()
    expect(keychain.size).toBe(0)
  })
})

describe('authenticated requests', () => {
  beforeEach(async () => {
    route('/v1/auth/sms/verify', () => ({ status: 200, data: loginAnswer() }))
    await client.loginWithCode(PHONE, '123456', 'device-0000000001')
  })

  it('refresh once after a 401 and send again with the new token', async () => {
    const seen: (string | null)[] = []
    route('/v1/account/profile', ({ authorization }) => {
      seen.push(authorization)
      return authorization === 'Bearer access-1' ? { status: 401, error: { code: 'UNAUTHORIZED', message: 'x' } } : { status: 200, data: { nickname: 'n' } }
    })
    route('/v1/auth/token/refresh', () => ({ status: 200, data: { accessToken: 'access-2', refreshToken: 'new'.repeat(12) } }))
    route('/v1/account/session', () => ({ status: 200, data: { userId: 'user-1', phone: '138****0000', serverTime: SERVER_TIME } }))
    await expect(client.authenticatedAccountRequest('/v1/account/profile')).resolves.toStrictEqual({ nickname: 'n' })
    expect(seen).toStrictEqual(['Bearer access-1', 'Bearer access-2'])
  })

  it('refuse another account than the expected one before sending', async () => {
    await expect(client.authenticatedAccountRequest('/v1/client/usage', { method: 'POST', body: {} }, 'user-2')).rejects.toMatchObject({
      code: 'ACCOUNT_CHANGED',
      status: 409,
      message: '登录账号已变化',
    })
    expect(calledPaths()).toStrictEqual(['/v1/auth/sms/verify'])
  })

  it('need a sign-in when no token can be had', async () => {
    await client.signOut(true)
    await expect(client.authenticatedAccountRequest('/v1/feedback')).rejects.toMatchObject({ code: 'LOGIN_REQUIRED', status: 401 })
  })
})

describe('setting a password', () => {
  it.each([
    ['a time-out', { status: 0, code: 'TIMEOUT' }, true],
    ['a server error', { status: 502, code: 'BAD_GATEWAY' }, true],
    ['SMS_UNAVAILABLE', { status: 503, code: 'SMS_UNAVAILABLE' }, false],
    ['a refusal', { status: 409, code: 'ACCOUNT_EXISTS' }, false],
  ])('after %s tries the new password: %s', async (_case, failure, tried) => {
    route('/v1/auth/password/set', () => ({ status: failure.status || 500, error: { code: failure.code, message: 'set failed' } }))
    if (failure.code === 'TIMEOUT') fake.answer('auth_http_request', (args: Record<string, unknown>) =>
      args.path === '/v1/auth/password/set'
        ? Promise.reject({ code: 'TIMEOUT', traceId: TRACE, safeToFallback: false })
        : answerWith(200, { data: loginAnswer() }))
    else route('/v1/auth/password/login', () => ({ status: 200, data: loginAnswer() }))
    const result = client.setPassword(PHONE, '123456', 'password1', 'device-0000000001', 'register')
    if (tried) await expect(result).resolves.toMatchObject({ phone: PHONE })
    else await expect(result).rejects.toMatchObject({ code: failure.code })
    expect(calledPaths().includes('/v1/auth/password/login')).toBe(tried)
  })

  it.each([
    ['register', '注册'],
    ['forgot', '密码重置'],
  ] as const)('says the %s outcome is unknown when the sign-in fails too', async (purpose, what) => {
    route('/v1/auth/password/set', () => ({ status: 500, error: { code: 'SERVER_ERROR', message: 'x' } }))
    route('/v1/auth/password/login', () => ({ status: 401, error: { code: 'INVALID_CREDENTIALS', message: '密码错误' } }))
    const error = (await client.setPassword(PHONE, '123456', 'password1', 'device-0000000001', purpose).catch((e: unknown) => e)) as AuthApiError
    expect(error.code).toBe('SETUP_OUTCOME_UNKNOWN')
    expect(error.message).toBe(`${what}结果暂未确认，可能已成功。请先用刚设置的密码登录，不要重复提交。确认登录时：密码错误（原请求：SERVER_ERROR）`)
  })
})

describe('signing out', () => {
  beforeEach(async () => {
    localStorage.setItem(LOGIN_HISTORY_KEY, JSON.stringify([PHONE, '13900000000']))
    keychain.set(`phone-${PHONE}`, 'password1')
    route('/v1/auth/sms/verify', () => ({ status: 200, data: loginAnswer() }))
    route('/v1/auth/logout', () => ({ status: 200, data: { loggedOut: true } }))
    await client.loginWithCode(PHONE, '123456', 'device-0000000001')
  })

  it('tells the service and clears the tokens and session, keeping the saved password', async () => {
    await client.signOut(false)
    expect(calledPaths()).toContain('/v1/auth/logout')
    expect([...keychain.keys()]).toStrictEqual([`phone-${PHONE}`])
    expect(client.currentSession()).toBeNull()
  })

  it('forgetting the password drops it and the history entry without calling the service', async () => {
    await client.signOut(true)
    expect(calledPaths()).not.toContain('/v1/auth/logout')
    expect(keychain.size).toBe(0)
    expect(JSON.parse(localStorage.getItem(LOGIN_HISTORY_KEY) ?? '[]')).toStrictEqual(['13900000000'])
  })
})

describe('the phones of a saved session', () => {
  const masked = '138****0000'
  it.each<[string, AccountSession, AccountSession | null, string[], Partial<AccountSession>]>([
    ['a full phone names itself', { userId: 'u', phone: PHONE }, null, [], { recordingPhone: PHONE }],
    ['its own matching number', { userId: 'u', phone: masked, recordingPhone: PHONE, verificationPhone: PHONE }, null, [], { recordingPhone: PHONE, verificationPhone: PHONE }],
    ['a number that does not match is dropped', { userId: 'u', phone: masked, recordingPhone: '13911112222', verificationPhone: '13911112222' }, null, [], {}],
    ['the previous session of the same account', { userId: 'u', phone: masked }, { userId: 'u', recordingPhone: PHONE }, [], { recordingPhone: PHONE }],
    ['not another account’s', { userId: 'u', phone: masked }, { userId: 'v', recordingPhone: PHONE }, [], {}],
    ['the only match of the history', { userId: 'u', phone: masked }, null, ['13911112222', PHONE], { recordingPhone: PHONE }],
    ['two matches of the history name none', { userId: 'u', phone: masked }, null, [PHONE, '13812340000'], {}],
  ])('%s', (_case, session, previous, history, phones) => {
    const saved = withPhones(session, previous, history)
    expect({ recordingPhone: saved.recordingPhone, verificationPhone: saved.verificationPhone }).toStrictEqual({
      recordingPhone: phones.recordingPhone,
      verificationPhone: phones.verificationPhone,
    })
  })
})
