// The account request on its two roads: how answers and failures become data or an AuthApiError,
// which outcome is logged beside the native trace, and when the web view's road is taken.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AuthApiError } from '../../src/account/errors'
import { createAccountRequest, NATIVE_TIMEOUT_MS, WEB_EVENTS_TIMEOUT_MS, WEB_TIMEOUT_MS, type AccountRequest } from '../../src/account/request'
import { serviceBaseUrl } from '../../src/account/service-base'
import { createServiceClock } from '../../src/account/service-clock'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const TRACE = 'a'.repeat(32)
const BASE = 'https://service.test'

let fake: FakeBridge
let fetchMock: ReturnType<typeof vi.fn>
let request: AccountRequest
let clockNow: number

function makeRequest(): AccountRequest {
  clockNow = 0
  const clock = createServiceClock({ wallNow: () => 1_000, monotonicNow: () => clockNow })
  return createAccountRequest({ clock, baseUrl: async () => BASE, fetch: fetchMock as unknown as typeof fetch })
}

function nativeAnswer(status: number, body: string): void {
  fake.answer('auth_http_request', { status, body, traceId: TRACE })
}

function nativeFailure(code: string, safeToFallback: boolean, cmd = 'auth_http_request'): void {
  fake.answer(cmd, () => Promise.reject({ code, traceId: TRACE, safeToFallback }))
}

function outcomes(): unknown[] {
  return fake.calls.filter((call) => call.cmd === 'record_auth_result').map((call) => call.args)
}

async function failureOf(promise: Promise<unknown>): Promise<AuthApiError> {
  const error = await promise.then(
    () => null,
    (reason: unknown) => reason,
  )
  expect(error).toBeInstanceOf(AuthApiError)
  return error as AuthApiError
}

beforeEach(() => {
  fake = installFakeBridge()
  fake.answer('record_auth_result', null)
  fetchMock = vi.fn()
  request = makeRequest()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

describe('answers', () => {
  it('returns the data of a success, sends the native arguments, and logs "success"', async () => {
    nativeAnswer(200, JSON.stringify({ data: { sent: true } }))
    await expect(request('/v1/auth/sms/send', { method: 'POST', body: { phone: '13800000000' } })).resolves.toStrictEqual({ sent: true })
    expect(fake.calls[0]).toStrictEqual({
      cmd: 'auth_http_request',
      args: { path: '/v1/auth/sms/send', method: 'POST', body: '{"phone":"13800000000"}', authorization: null },
    })
    expect(outcomes()).toStrictEqual([{ traceId: TRACE, outcome: 'success', status: 200 }])
  })

  it.each([
    [403, 'ACCESS_BLOCKED', '登录请求被访问策略拦截（HTTP 403），请稍后重试或反馈此问题'],
    [429, 'RATE_LIMITED', '请求过于频繁（HTTP 429），请稍候再试'],
    [404, 'ENDPOINT_UNAVAILABLE', '账号服务接口暂不可用（HTTP 404），请稍后重试或反馈此问题'],
    [302, 'UNEXPECTED_REDIRECT', '账号服务返回了异常跳转，已停止发送登录信息，请反馈此问题'],
    [399, 'UNEXPECTED_REDIRECT', '账号服务返回了异常跳转，已停止发送登录信息，请反馈此问题'],
    [500, 'SERVER_ERROR', '登录服务暂时异常（HTTP 500），请稍后重试'],
    [503, 'SERVER_ERROR', '登录服务暂时异常（HTTP 503），请稍后重试'],
    [200, 'INVALID_RESPONSE', '登录服务返回内容异常（HTTP 200），可点击“反馈此问题”'],
    [400, 'INVALID_RESPONSE', '登录服务返回内容异常（HTTP 400），可点击“反馈此问题”'],
  ])('maps a non-JSON answer with status %i to %s', async (status, code, message) => {
    nativeAnswer(status, '<html>gateway</html>')
    const error = await failureOf(request('/v1/account/session'))
    expect([error.code, error.message, error.status, error.traceId]).toStrictEqual([code, message, status, TRACE])
    expect(outcomes()).toStrictEqual([{ traceId: TRACE, outcome: 'invalid_json', status }])
  })

  it.each([
    ['a JSON array', 200, '[1]', 'INVALID_RESPONSE', '登录服务返回格式异常，可点击“反馈此问题”', 'invalid_envelope'],
    ['no data member', 200, '{"ok":true}', 'INVALID_RESPONSE', '登录服务返回数据不完整，可点击“反馈此问题”', 'invalid_envelope'],
    ['an error member on 200', 200, '{"error":{"code":"INVALID_CODE","message":"验证码错误"}}', 'INVALID_CODE', '验证码错误', 'http_error'],
    ['a bare error status', 502, '{}', 'REQUEST_FAILED', '登录服务请求失败（HTTP 502），请稍后重试', 'http_error'],
  ])('%s', async (_case, status, body, code, message, outcome) => {
    nativeAnswer(status, body)
    const error = await failureOf(request('/v1/auth/sms/verify', { method: 'POST', body: '{}' }))
    expect([error.code, error.message, error.status]).toStrictEqual([code, message, status])
    expect(outcomes()).toStrictEqual([{ traceId: TRACE, outcome, status }])
  })

  it.each([
    [60, 60],
    [86_400, 86_400],
    [0, undefined],
    [86_401, undefined],
    [1.5, undefined],
    ['60', undefined],
  ])('keeps retryAfterSeconds %s as %s', async (given, kept) => {
    nativeAnswer(429, JSON.stringify({ error: { code: 'RATE_LIMITED', message: '稍后', retryAfterSeconds: given } }))
    expect((await failureOf(request('/v1/auth/sms/send', { method: 'POST', body: '{}' }))).retryAfterSeconds).toBe(kept)
  })

  it('takes the service clock from serverTime', async () => {
    const clock = createServiceClock({ wallNow: () => 5, monotonicNow: () => clockNow })
    const timed = createAccountRequest({ clock, baseUrl: async () => BASE })
    nativeAnswer(200, JSON.stringify({ data: { userId: 'u', serverTime: '2026-03-01T00:00:00Z' } }))
    expect(clock.now()).toBe(5)
    clockNow = 100
    await timed('/v1/account/session')
    clockNow = 350
    expect(clock.now()).toBe(Date.parse('2026-03-01T00:00:00Z') + 250)
  })
})

describe('native failures', () => {
  it.each([
    ['TIMEOUT', '登录服务响应超时；若正在获取验证码，请先留意短信，稍后再试（TIMEOUT）'],
    ['DNS_ERROR', '无法解析登录服务地址，请检查网络或 DNS 设置（DNS_ERROR）'],
    ['TLS_ERROR', '登录服务的安全证书验证未通过；请检查系统日期或 HTTPS 代理，不能跳过安全验证（TLS_ERROR）'],
    ['PROXY_ERROR', '无法通过当前代理连接登录服务，请检查代理设置（PROXY_ERROR）'],
    ['CONNECT_ERROR', '未能建立到登录服务的连接；可能涉及网络线路、代理或服务访问限制，请稍后重试（CONNECT_ERROR）'],
    ['RESPONSE_READ_ERROR', '读取登录服务响应时连接中断，请稍后重试（RESPONSE_READ_ERROR）'],
    ['RESPONSE_TOO_LARGE', '登录服务返回内容异常，可点击“反馈此问题”（RESPONSE_TOO_LARGE）'],
    ['CLIENT_ERROR', '登录网络组件初始化失败，请重启应用后重试（CLIENT_ERROR）'],
    ['NETWORK_ERROR', '登录请求未能完成，可点击“反馈此问题”（NETWORK_ERROR）'],
    ['INVALID_REQUEST', '登录网络组件初始化失败，请重启应用后重试（CLIENT_ERROR）'],
  ])('%s reads as its text with the code', async (code, message) => {
    nativeFailure(code, false)
    const error = await failureOf(request('/v1/auth/sms/send', { method: 'POST', body: '{}' }))
    expect([error.message, error.status, error.traceId]).toStrictEqual([message, 0, TRACE])
    expect(fetchMock).not.toHaveBeenCalled()
  })

  it('reads a failure sent as JSON text, and a plain refusal as a client failure', async () => {
    fake.fail('auth_http_request', JSON.stringify({ code: 'DNS_ERROR', traceId: TRACE, safeToFallback: false }))
    expect((await failureOf(request('/v1/account/session'))).code).toBe('DNS_ERROR')
    fake.fail('auth_http_request', 'Command auth_http_request not found')
    expect((await failureOf(request('/v1/account/session'))).code).toBe('CLIENT_ERROR')
  })

  it('gives up on the native road after 35 s', async () => {
    vi.useFakeTimers()
    fake.hang('auth_http_request')
    const pending = failureOf(request('/v1/account/profile'))
    await vi.advanceTimersByTimeAsync(NATIVE_TIMEOUT_MS)
    const error = await pending
    expect([error.code, error.message]).toStrictEqual(['TIMEOUT', '昵称请求超时，请稍后重试；重新打开账户菜单可确认是否已保存'])
  })
})

describe('falling back to the web view', () => {
  it('retries once through fetch after a safe native failure and reports "webview_started" then "webview_success"', async () => {
    nativeFailure('DNS_ERROR', true)
    fetchMock.mockResolvedValue(new Response(JSON.stringify({ data: { loggedOut: true } }), { status: 200 }))
    await expect(
      request('/v1/auth/logout', { method: 'POST', body: '{"refreshToken":"r"}', headers: { 'X-Extra': '1' } }),
    ).resolves.toStrictEqual({ loggedOut: true })
    expect(fetchMock).toHaveBeenCalledTimes(1)
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit]
    expect(url).toBe(`${BASE}/v1/auth/logout`)
    expect(init).toMatchObject({
      method: 'POST',
      body: '{"refreshToken":"r"}',
      cache: 'no-store',
      headers: { Accept: 'application/json', 'X-Pemblor-Client-Version': '1.0.33', 'Content-Type': 'application/json', 'X-Extra': '1' },
    })
    expect(outcomes()).toStrictEqual([
      { traceId: TRACE, outcome: 'webview_started', status: 0 },
      { traceId: TRACE, outcome: 'webview_success', status: 200 },
    ])
  })

  it('goes to the service base URL the shell announces', async () => {
    const bridge = window.__velmora!
    window.__velmora = { ...bridge, serviceBaseUrl: 'https://127.0.0.1:8443/' }
    const announced = createAccountRequest({ clock: createServiceClock(), baseUrl: serviceBaseUrl, fetch: fetchMock as unknown as typeof fetch })
    nativeFailure('CONNECT_ERROR', true)
    fetchMock.mockResolvedValue(new Response('{"data":{}}', { status: 200 }))
    await announced('/v1/account/session')
    expect(fetchMock.mock.calls[0][0]).toBe('https://127.0.0.1:8443/v1/account/session')
  })

  it.each([
    ['DNS_ERROR', '原生连接无法解析服务地址，备用连接也未成功'],
    ['TLS_ERROR', '原生连接的安全证书验证失败，备用连接也未成功'],
    ['PROXY_ERROR', '原生连接无法通过代理，备用连接也未成功'],
    ['CONNECT_ERROR', '登录服务连接未建立，备用连接也未成功'],
    ['NETWORK_ERROR', '原生连接和备用连接均未成功'],
  ])('a failed fallback after %s reads "%s" and reports "webview_network_error"', async (code, lead) => {
    nativeFailure(code, true)
    fetchMock.mockRejectedValue(new TypeError('Load failed'))
    const error = await failureOf(request('/v1/auth/sms/send', { method: 'POST', body: '{}' }))
    expect([error.code, error.message]).toStrictEqual([code, `${lead}。请稍后重试，或点击“反馈此问题”`])
    expect(outcomes()).toStrictEqual([
      { traceId: TRACE, outcome: 'webview_started', status: 0 },
      { traceId: TRACE, outcome: 'webview_network_error', status: 0 },
    ])
  })

  it('never falls back on a feedback path, and a plain feedback refusal keeps its text', async () => {
    nativeFailure('DNS_ERROR', true, 'feedback_http_request')
    const error = await failureOf(request('/v1/feedback', { headers: { Authorization: 'Bearer t' } }))
    expect([error.code, error.message]).toStrictEqual(['DNS_ERROR', '无法解析反馈服务地址，请检查网络或 DNS 设置（DNS_ERROR）'])
    fake.fail('feedback_http_request', '反馈网络连接失败，请稍后重试；待发送内容会保留')
    const refused = await failureOf(request('/v1/feedback', { headers: { Authorization: 'Bearer t' } }))
    expect([refused.code, refused.message]).toStrictEqual(['NETWORK_ERROR', '反馈网络连接失败，请稍后重试；待发送内容会保留'])
    expect(fetchMock).not.toHaveBeenCalled()
  })
})

describe('feedback requests', () => {
  it('turn a form into parts, with the idempotency key and authorization', async () => {
    fake.answer('feedback_http_request', { status: 200, body: '{"data":{"feedbackId":"f1"}}', traceId: TRACE })
    const form = new FormData()
    form.append('metadata', '{"title":"t"}')
    form.append('attachment', new File([new Uint8Array([1, 2, 3])], 'shot.png', { type: 'image/png' }))
    await request('/v1/feedback', { method: 'POST', body: form, headers: { Authorization: 'Bearer t', 'Idempotency-Key': 'k1' } })
    expect(fake.calls[0]).toStrictEqual({
      cmd: 'feedback_http_request',
      args: {
        path: '/v1/feedback',
        method: 'POST',
        authorization: 'Bearer t',
        idempotencyKey: 'k1',
        parts: [
          { name: 'metadata', value: '{"title":"t"}' },
          { name: 'attachment', value: 'AQID', filename: 'shot.png', mime: 'image/png' },
        ],
      },
    })
  })

  it('refuse a file over 2 MB before anything is sent', async () => {
    const form = new FormData()
    form.append('attachment', new File([new Uint8Array(2_097_153)], 'big.png', { type: 'image/png' }))
    const error = await failureOf(request('/v1/feedback', { method: 'POST', body: form, headers: { Authorization: 'Bearer t' } }))
    expect(error.message).toBe('单张附件不能超过 2 MB')
    expect(fake.calls).toStrictEqual([])
  })
})

describe('wording', () => {
  it.each([
    ['/v1/feedback', 'NETWORK_ERROR', '反馈请求未能完成，可点击“反馈此问题”（NETWORK_ERROR）'],
    ['/v1/feedback/events?after=3', 'RESPONSE_READ_ERROR', '读取反馈服务响应时连接中断，请稍后重试（RESPONSE_READ_ERROR）'],
    ['/v1/account/profile', 'CLIENT_ERROR', '网络组件初始化失败，请重启应用后重试（CLIENT_ERROR）'],
    ['/v1/account/profile', 'NETWORK_ERROR', '昵称请求未能完成，可点击“反馈此问题”（NETWORK_ERROR）'],
    ['/v1/account/profile', 'DNS_ERROR', '无法解析昵称服务地址，请检查网络或 DNS 设置（DNS_ERROR）'],
    ['/v1/account/session', 'DNS_ERROR', '无法解析登录服务地址，请检查网络或 DNS 设置（DNS_ERROR）'],
  ])('on %s a %s names its service', async (path, code, message) => {
    nativeFailure(code, false, path.startsWith('/v1/feedback') ? 'feedback_http_request' : 'auth_http_request')
    expect((await failureOf(request(path, { headers: { Authorization: 'Bearer t' } }))).message).toBe(message)
  })
})

describe('outside the shell', () => {
  beforeEach(() => removeFakeBridge())

  it('fetches directly and logs nothing', async () => {
    fetchMock.mockResolvedValue(new Response('{"data":{"userId":"u"}}', { status: 200 }))
    await expect(request('/v1/account/session', { headers: { Authorization: 'Bearer t' } })).resolves.toStrictEqual({ userId: 'u' })
    expect(fetchMock.mock.calls[0][0]).toBe(`${BASE}/v1/account/session`)
    expect(fake.calls).toStrictEqual([])
  })

  it.each([
    ['/v1/auth/sms/send', WEB_TIMEOUT_MS, 'TIMEOUT'],
    ['/v1/feedback/events?after=1', WEB_EVENTS_TIMEOUT_MS, 'TIMEOUT'],
  ])('gives up on %s after %i ms', async (path, limit, code) => {
    vi.useFakeTimers()
    fetchMock.mockImplementation((_url: string, init: RequestInit) => new Promise((_resolve, reject) => {
      init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))
    }))
    const pending = failureOf(request(path))
    await vi.advanceTimersByTimeAsync(limit - 1)
    let settled = false
    void pending.then(() => (settled = true))
    await vi.advanceTimersByTimeAsync(0)
    expect(settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect((await pending).code).toBe(code)
  })

  it('reads a network failure as NETWORK_ERROR', async () => {
    fetchMock.mockRejectedValue(new TypeError('Load failed'))
    const error = await failureOf(request('/v1/auth/sms/send', { method: 'POST', body: '{}' }))
    expect([error.code, error.message]).toStrictEqual(['NETWORK_ERROR', '登录请求未能完成，可点击“反馈此问题”（NETWORK_ERROR）'])
  })
})
