// The account client: the session (who is signed in, the tokens, when it ends), the single refresh,
// signing in and out, and the service calls of the account pages. The access token lives only in
// this page's memory; the refresh token and the session go to the keychain when the user chose to
// stay signed in. A generation counter, raised by every sign-in and sign-out, makes late answers of
// an earlier session harmless. Single script thread: state changes interleave only at awaits.

import {
  secureDeleteAccountSession,
  secureDeleteLoginPassword,
  secureDeleteRefreshToken,
  secureLoadAccountSession,
  secureLoadRefreshToken,
  secureStoreAccountSession,
  secureStoreRefreshToken,
} from '../bridge'
import { AuthApiError } from './errors'
import { forgetLoginPhone, readLoginHistory } from './local-keys'
import { createAccountRequest, type AccountData, type AccountRequest, type AccountRequestOptions } from './request'
import { isValidPhone } from './rules'
import { serviceBaseUrl } from './service-base'
import { createServiceClock, systemClockSources, type ClockSources } from './service-clock'
import { hasAccount, isExpired, parseSession, sessionOfAnswer, withPhones, type AccountSession } from './session-record'

export const SESSION_EXPIRED_MESSAGE = '登录状态已过期，请联网后重新登录。本机内容已保留。'
export const INCOMPLETE_LOGIN_MESSAGE = '账号服务返回的登录凭据不完整，请重试登录'
export const LOGIN_REQUIRED_MESSAGE = '请重新登录后提交反馈'
export const ACCOUNT_CHANGED_MESSAGE = '登录账号已变化'
export const SMS_SEND_INCOMPLETE_MESSAGE = '验证码服务返回内容不完整；如已收到短信可直接填写，否则请稍后重试'
export const CLOSURE_SEND_INCOMPLETE_MESSAGE = '注销验证码服务返回内容不完整，请稍后重试'

export type SetupPurpose = 'register' | 'forgot'

export interface LoginOptions {
  /** Keep the session in the keychain across restarts (default yes). */
  persistSession?: boolean
}

/** What a completed sign-in hands to the pages. */
export interface LoginResult {
  session: AccountSession
  phone: string
}

export interface ClosureCode {
  challenge: string
  retryAfterSeconds: number
}

export interface AccountClientDeps {
  clock?: ClockSources
  fetch?: typeof fetch
  baseUrl?: () => Promise<string>
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

const SETUP_RETRY_CODES: ReadonlySet<string> = new Set(['TIMEOUT', 'NETWORK_ERROR', 'RESPONSE_READ_ERROR', 'INVALID_RESPONSE'])

/** Whether a failed password setup may have happened all the same, so signing in decides. */
export function setupOutcomeUnknown(error: unknown): boolean {
  if (!(error instanceof AuthApiError)) return false
  if (SETUP_RETRY_CODES.has(error.code)) return true
  return error.status >= 500 && error.code !== 'SMS_UNAVAILABLE'
}

export function createAccountClient(deps: AccountClientDeps = {}) {
  const clock = createServiceClock(deps.clock ?? systemClockSources)
  const accountRequest: AccountRequest = createAccountRequest({ clock, baseUrl: deps.baseUrl ?? serviceBaseUrl, fetch: deps.fetch })

  let accessToken: string | null = null
  let refreshToken: string | null = null
  let sessionText: string | null = null
  // Whether the keychain's session item has been read in this process (it is read once).
  let sessionLoaded = false
  let persisted = false
  let generation = 0
  let refreshRun: Promise<AccountSession | null> | null = null
  let signOutRun: Promise<void> | null = null

  // --- the stored session ----------------------------------------------------------------------

  function memorySession(): AccountSession | null {
    return parseSession(sessionText)
  }

  async function loadSessionOnce(): Promise<void> {
    if (sessionLoaded || sessionText !== null) return
    const started = generation
    const loaded = await secureLoadAccountSession()
    if (started !== generation || sessionText !== null) return
    sessionLoaded = true
    sessionText = loaded
    if (loaded !== null) persisted = true
  }

  async function clearLocalSession(): Promise<void> {
    accessToken = null
    refreshToken = null
    sessionText = null
    sessionLoaded = true
    const results = await Promise.allSettled([secureDeleteRefreshToken(), secureDeleteAccountSession()])
    const failed = results.find((result) => result.status === 'rejected')
    if (failed) throw (failed as PromiseRejectedResult).reason
  }

  /**
   * The stored session, read from the keychain the first time. An expired one is cleared (tokens
   * and keychain items) and reported as SESSION_EXPIRED.
   */
  async function storedSession(): Promise<AccountSession | null> {
    await loadSessionOnce()
    const session = memorySession()
    if (session !== null && isExpired(session, clock.now())) {
      generation += 1
      await clearLocalSession().catch(() => {})
      throw new AuthApiError('SESSION_EXPIRED', SESSION_EXPIRED_MESSAGE, 401)
    }
    return session
  }

  function usable(session: AccountSession | null): AccountSession | null {
    return hasAccount(session) && !isExpired(session, clock.now()) ? session : null
  }

  /** Keeps a session (with its phones maintained) in memory and, when persisting, in the keychain. */
  async function saveSession(next: AccountSession): Promise<AccountSession> {
    const session = withPhones(next, memorySession(), readLoginHistory())
    sessionText = JSON.stringify(session)
    sessionLoaded = true
    try {
      if (persisted) await secureStoreAccountSession(sessionText)
      else await secureDeleteAccountSession()
    } catch {
      // The session in memory still serves this run; the next start asks for a sign-in.
    }
    return session
  }

  // --- signing in ------------------------------------------------------------------------------

  async function completeLogin(answer: AccountData, phone: string, options: LoginOptions): Promise<LoginResult> {
    const userId = text(answer.userId)
    const access = text(answer.accessToken)
    const refresh = text(answer.refreshToken)
    if (userId === '' || access === '' || refresh === '') throw new AuthApiError('INVALID_RESPONSE', INCOMPLETE_LOGIN_MESSAGE)
    if (signOutRun) await signOutRun
    generation += 1
    persisted = options.persistSession ?? true
    accessToken = access
    refreshToken = refresh
    if (persisted) {
      // Without its refresh token a kept session could not be renewed: keep this one in memory only.
      await secureStoreRefreshToken(refresh).catch(() => void (persisted = false))
    }
    if (!persisted) await secureDeleteRefreshToken().catch(() => {})
    const session = await saveSession({
      ...(sessionOfAnswer(answer) as AccountSession),
      userId,
      recordingPhone: phone,
      verificationPhone: phone,
    })
    return { session, phone }
  }

  async function loginWithCode(phone: string, code: string, deviceId: string, options: LoginOptions = {}): Promise<LoginResult> {
    const answer = await accountRequest('/v1/auth/sms/verify', { method: 'POST', body: { phone, code, deviceId } })
    return completeLogin(answer, phone, options)
  }

  async function loginWithPassword(phone: string, password: string, deviceId: string, options: LoginOptions = {}): Promise<LoginResult> {
    const answer = await accountRequest('/v1/auth/password/login', { method: 'POST', body: { phone, password, deviceId } })
    return completeLogin(answer, phone, options)
  }

  /**
   * Registers or resets the password and signs in. When the setup's answer is lost in a way that
   * leaves its outcome open, signing in with the new password decides; if that fails too, the user
   * is told to try the new password before submitting again.
   */
  async function setPassword(
    phone: string,
    code: string,
    password: string,
    deviceId: string,
    purpose: SetupPurpose,
    options: LoginOptions = {},
  ): Promise<LoginResult> {
    let answer: AccountData
    try {
      answer = await accountRequest('/v1/auth/password/set', { method: 'POST', body: { phone, code, password, deviceId, purpose } })
    } catch (first) {
      if (!setupOutcomeUnknown(first)) throw first
      try {
        return await loginWithPassword(phone, password, deviceId, options)
      } catch (second) {
        const what = purpose === 'forgot' ? '密码重置' : '注册'
        const reason = second instanceof Error ? second.message : String(second)
        throw new AuthApiError(
          'SETUP_OUTCOME_UNKNOWN',
          `${what}结果暂未确认，可能已成功。请先用刚设置的密码登录，不要重复提交。确认登录时：${reason}（原请求：${(first as AuthApiError).code}）`,
          (first as AuthApiError).status,
          (first as AuthApiError).traceId,
        )
      }
    }
    return completeLogin(answer, phone, options)
  }

  /** Asks for a login code; answers the seconds to wait before the next one. */
  async function sendLoginCode(phone: string, deviceId: string): Promise<number> {
    const data = await accountRequest('/v1/auth/sms/send', { method: 'POST', body: { phone, deviceId } })
    const wait = data.retryAfterSeconds
    if (typeof wait !== 'number' || !Number.isFinite(wait) || wait < 1 || wait > 3600) {
      throw new AuthApiError('INVALID_RESPONSE', SMS_SEND_INCOMPLETE_MESSAGE)
    }
    return Math.ceil(wait)
  }

  // --- refresh ---------------------------------------------------------------------------------

  async function runRefresh(): Promise<AccountSession | null> {
    const stored = await storedSession()
    let token = refreshToken
    if (token === null) {
      const started = generation
      try {
        token = await secureLoadRefreshToken()
      } catch (error) {
        if (usable(stored)) return stored
        throw error
      }
      if (started !== generation) return usable(memorySession())
      if (token !== null) {
        refreshToken = token
        persisted = true
      }
    }
    if (token === null) return usable(stored)

    const started = generation
    let answer: AccountData
    try {
      answer = await accountRequest('/v1/auth/token/refresh', { method: 'POST', body: { refreshToken: token } })
    } catch (error) {
      if (error instanceof AuthApiError && error.status === 401 && started === generation) {
        if (refreshToken === token) refreshToken = null
        const kept = await secureLoadRefreshToken().catch(() => null)
        if (kept === token) await secureDeleteRefreshToken().catch(() => {})
        return usable(stored)
      }
      if (usable(stored)) return stored
      throw error
    }
    if (started !== generation) return usable(memorySession())

    const nextRefresh = text(answer.refreshToken)
    const nextAccess = text(answer.accessToken)
    if (nextRefresh !== '') {
      refreshToken = nextRefresh
      if (persisted) await secureStoreRefreshToken(nextRefresh).catch(() => {})
    }
    if (nextAccess !== '') accessToken = nextAccess
    if (accessToken === null) return usable(stored)
    try {
      const fresh = await accountRequest('/v1/account/session', { headers: { Authorization: `Bearer ${accessToken}` } })
      if (started !== generation) return usable(memorySession())
      if (!hasAccount(fresh as AccountSession)) return usable(stored)
      return await saveSession(fresh as AccountSession)
    } catch (error) {
      if (usable(stored)) return stored
      throw error
    }
  }

  /** One refresh at a time; concurrent callers share it. Answers the usable session, or null. */
  function refreshSession(): Promise<AccountSession | null> {
    if (refreshRun) return refreshRun
    const run = runRefresh().finally(() => {
      if (refreshRun === run) refreshRun = null
    })
    refreshRun = run
    return run
  }

  // --- requests with the access token -----------------------------------------------------------

  function checkExpectedUser(expectedUserId: string | undefined): void {
    if (expectedUserId === undefined) return
    const session = memorySession()
    if (!session || session.userId !== expectedUserId) throw new AuthApiError('ACCOUNT_CHANGED', ACCOUNT_CHANGED_MESSAGE, 409)
  }

  async function bearer(): Promise<string> {
    if (accessToken === null) await refreshSession()
    if (accessToken === null) throw new AuthApiError('LOGIN_REQUIRED', LOGIN_REQUIRED_MESSAGE, 401)
    return accessToken
  }

  async function authenticatedAccountRequest(path: string, options: AccountRequestOptions = {}, expectedUserId?: string): Promise<AccountData> {
    const send = async (token: string) => {
      checkExpectedUser(expectedUserId)
      return accountRequest(path, { ...options, headers: { ...options.headers, Authorization: `Bearer ${token}` } })
    }
    const token = await bearer()
    try {
      return await send(token)
    } catch (error) {
      if (!(error instanceof AuthApiError) || error.status !== 401) throw error
      if (accessToken === token) accessToken = null
      return send(await bearer())
    }
  }

  // --- signing out -----------------------------------------------------------------------------

  async function runSignOut(forgetPassword: boolean): Promise<void> {
    generation += 1
    const session = memorySession()
    const token = refreshToken
    try {
      if (forgetPassword) {
        const phone = session?.recordingPhone ?? session?.verificationPhone ?? session?.phone
        if (isValidPhone(phone)) {
          forgetLoginPhone(phone)
          await secureDeleteLoginPassword(phone).catch(() => {})
        }
      } else if (token !== null) {
        await accountRequest('/v1/auth/logout', { method: 'POST', body: { refreshToken: token } }).catch(() => {})
      }
    } finally {
      persisted = false
      await clearLocalSession()
    }
  }

  /** Forgets the session here without telling the service; a keychain failure is rethrown. */
  async function clearSession(): Promise<void> {
    generation += 1
    persisted = false
    await clearLocalSession()
  }

  /** Signs out here: the service is told unless the saved password is being forgotten as well. */
  function signOut(forgetPassword = false): Promise<void> {
    const run = runSignOut(forgetPassword).finally(() => {
      if (signOutRun === run) signOutRun = null
    })
    signOutRun = run
    return run
  }

  // --- account pages ---------------------------------------------------------------------------

  function sendPhoneChangeCode(phone: string, deviceId: string): Promise<AccountData> {
    return authenticatedAccountRequest('/v1/account/phone/send', { method: 'POST', body: { phone, deviceId } })
  }

  async function changePhone(phone: string, code: string, deviceId: string): Promise<AccountData> {
    const data = await authenticatedAccountRequest('/v1/account/phone/change', { method: 'POST', body: { phone, code, deviceId } })
    const session = memorySession()
    if (data.changed === true && isValidPhone(data.phone) && session) {
      await saveSession({ ...session, phone: data.phone, recordingPhone: data.phone, verificationPhone: data.phone })
    }
    return data
  }

  function changePassword(currentPassword: string, newPassword: string): Promise<AccountData> {
    return authenticatedAccountRequest('/v1/account/password/change', { method: 'POST', body: { currentPassword, newPassword } })
  }

  async function sendClosureCode(deviceId: string, expectedUserId: string): Promise<ClosureCode> {
    const data = await authenticatedAccountRequest('/v1/account/closure/send', { method: 'POST', body: { deviceId } }, expectedUserId)
    const challenge = text(data.challenge)
    const wait = data.retryAfterSeconds
    if (!/^[0-9a-f]{32}$/.test(challenge) || typeof wait !== 'number' || !(wait >= 1)) {
      throw new AuthApiError('INVALID_RESPONSE', CLOSURE_SEND_INCOMPLETE_MESSAGE)
    }
    return { challenge, retryAfterSeconds: Math.ceil(wait) }
  }

  function confirmClosure(deviceId: string, challenge: string, code: string, expectedUserId: string): Promise<AccountData> {
    return authenticatedAccountRequest('/v1/account/closure/confirm', { method: 'POST', body: { deviceId, challenge, code } }, expectedUserId)
  }

  function sendLoginDiagnostics(report: Record<string, unknown>): Promise<AccountData> {
    return accountRequest('/v1/auth/diagnostics/feedback', { method: 'POST', body: report })
  }

  return {
    accountRequest,
    authenticatedAccountRequest,
    sendLoginCode,
    loginWithCode,
    loginWithPassword,
    setPassword,
    refreshSession,
    signOut,
    clearSession,
    sendPhoneChangeCode,
    changePhone,
    changePassword,
    sendClosureCode,
    confirmClosure,
    sendLoginDiagnostics,
    /** The session in memory (null when signed out or not yet read). */
    currentSession: (): AccountSession | null => memorySession(),
    /** Reads the stored session; an expired one is cleared and reported as SESSION_EXPIRED. */
    storedSession,
    /** The generation of the session: raised by every sign-in and sign-out. */
    generation: (): number => generation,
    isPersisted: (): boolean => persisted,
    /** The service's time now (milliseconds since the epoch). */
    serviceNow: (): number => clock.now(),
    /** Replaces the session's phone after a confirmed change of number. */
    updateSessionPhone: async (phone: string): Promise<void> => {
      const session = memorySession()
      if (session && isValidPhone(phone)) await saveSession({ ...session, phone, recordingPhone: phone, verificationPhone: phone })
    },
  }
}

export type AccountClient = ReturnType<typeof createAccountClient>
