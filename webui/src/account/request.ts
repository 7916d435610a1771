// One request to the account service, on one of two roads. Inside the shell the account and
// feedback paths go through the native engines, which the page cannot bypass for its secrets; when
// the native attempt surely never reached the service, the web view's own fetch tries once more.
// Outside the shell only the web view's road exists. Every answer becomes the `data` object of the
// service's envelope or an `AuthApiError`, and the verdict is logged beside the native trace.

import {
  authHttpRequest,
  feedbackHttpRequest,
  isInsideShell,
  recordAuthResult,
  type AuthOutcome,
  type AuthResponse,
  type FeedbackPart,
  type HttpMethod,
  type NativeRequestFailure,
} from '../bridge'
import {
  AuthApiError,
  INVALID_ENVELOPE_MESSAGE,
  MISSING_DATA_MESSAGE,
  fallbackFailure,
  isFeedbackPath,
  networkFailure,
  reworded,
  statusFailure,
  timeoutFailure,
} from './errors'
import type { ServiceClock } from './service-clock'

export const CLIENT_VERSION = '1.0.33'
export const NATIVE_TIMEOUT_MS = 35_000
export const WEB_TIMEOUT_MS = 10_000
export const WEB_EVENTS_TIMEOUT_MS = 32_000
export const ATTACHMENT_LIMIT_BYTES = 2_097_152
export const ATTACHMENT_TOO_LARGE_MESSAGE = '单张附件不能超过 2 MB'

/** The account paths the native engine accepts (feedback paths go to the feedback engine). */
export const NATIVE_ACCOUNT_PATHS: ReadonlySet<string> = new Set([
  '/v1/account/session',
  '/v1/account/profile',
  '/v1/client/usage',
  '/v1/auth/sms/send',
  '/v1/auth/sms/verify',
  '/v1/auth/password/login',
  '/v1/auth/password/set',
  '/v1/auth/token/refresh',
  '/v1/auth/logout',
  '/v1/account/phone/send',
  '/v1/account/phone/change',
  '/v1/account/password/change',
  '/v1/account/closure/send',
  '/v1/account/closure/confirm',
  '/v1/auth/diagnostics/feedback',
])

export type AccountData = Record<string, unknown>

export interface AccountRequestOptions {
  method?: HttpMethod
  /** JSON text as is, a form (feedback with attachments), or a value sent as JSON. */
  body?: unknown
  headers?: Record<string, string>
}

export type AccountRequest = (path: string, options?: AccountRequestOptions) => Promise<AccountData>

export interface RequesterDeps {
  clock: ServiceClock
  baseUrl: () => Promise<string>
  /** The web view's fetch; replaced in tests. */
  fetch?: typeof fetch
}

/** A settled answer of either road. */
interface RawAnswer {
  status: number
  body: string
  traceId: string
}

class RoadTimeout {}

function withDeadline<T>(promise: Promise<T>, ms: number, onTimeout?: () => void): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      onTimeout?.()
      reject(new RoadTimeout())
    }, ms)
    promise.then(
      (value) => {
        clearTimeout(timer)
        resolve(value)
      },
      (reason: unknown) => {
        clearTimeout(timer)
        reject(reason)
      },
    )
  })
}

function headerOf(headers: Record<string, string> | undefined, name: string): string | null {
  if (!headers) return null
  const wanted = name.toLowerCase()
  for (const [key, value] of Object.entries(headers)) if (key.toLowerCase() === wanted) return value
  return null
}

function bodyText(body: unknown): string | null {
  if (body === undefined || body === null) return null
  if (typeof body === 'string') return body
  return JSON.stringify(body)
}

function isForm(body: unknown): body is FormData {
  return typeof FormData !== 'undefined' && body instanceof FormData
}

function base64Of(bytes: Uint8Array): string {
  let binary = ''
  const chunk = 0x8000
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk))
  return btoa(binary)
}

/** The native feedback engine's parts of a form: fields as text, files as Base64. */
export async function formParts(form: FormData): Promise<FeedbackPart[]> {
  const parts: FeedbackPart[] = []
  for (const [name, value] of form.entries()) {
    if (typeof value === 'string') {
      parts.push({ name, value })
      continue
    }
    if (value.size > ATTACHMENT_LIMIT_BYTES) throw new AuthApiError('INVALID_REQUEST', ATTACHMENT_TOO_LARGE_MESSAGE)
    const bytes = new Uint8Array(await value.arrayBuffer())
    parts.push({ name, value: base64Of(bytes), filename: value.name, mime: value.type })
  }
  return parts
}

function webTimeoutOf(path: string): number {
  return path.startsWith('/v1/feedback/events?') ? WEB_EVENTS_TIMEOUT_MS : WEB_TIMEOUT_MS
}

function retryAfterOf(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 86_400 ? value : undefined
}

export function createAccountRequest(deps: RequesterDeps): AccountRequest {
  const fetchImpl = deps.fetch ?? ((input, init) => fetch(input, init))

  function report(traceId: string, outcome: AuthOutcome, status: number): void {
    if (traceId === '') return
    recordAuthResult(traceId, outcome, status).catch(() => {})
  }

  async function viaNative(path: string, method: HttpMethod, options: AccountRequestOptions): Promise<AuthResponse> {
    const authorization = headerOf(options.headers, 'Authorization')
    if (isFeedbackPath(path)) {
      const form = isForm(options.body) ? options.body : null
      return feedbackHttpRequest({
        path,
        method,
        body: form ? null : bodyText(options.body),
        parts: form ? await formParts(form) : null,
        authorization: authorization ?? '',
        idempotencyKey: headerOf(options.headers, 'Idempotency-Key'),
      })
    }
    return authHttpRequest({ path, method, body: bodyText(options.body), authorization })
  }

  async function viaWebView(path: string, method: HttpMethod, options: AccountRequestOptions, traceId: string): Promise<RawAnswer> {
    const headers: Record<string, string> = { Accept: 'application/json', 'X-Pemblor-Client-Version': CLIENT_VERSION }
    let body: BodyInit | undefined
    if (isForm(options.body)) body = options.body
    else {
      const text = bodyText(options.body)
      if (text !== null) {
        headers['Content-Type'] = 'application/json'
        body = text
      }
    }
    Object.assign(headers, options.headers)
    const controller = new AbortController()
    const url = (await deps.baseUrl()) + path
    const response = await withDeadline(
      fetchImpl(url, { method, headers, body, cache: 'no-store', signal: controller.signal }).then(async (answer) => ({
        status: answer.status,
        body: await answer.text(),
        traceId,
      })),
      webTimeoutOf(path),
      () => controller.abort(),
    )
    return response
  }

  function interpret(path: string, answer: RawAnswer, fellBack: boolean): AccountData {
    const { status, traceId } = answer
    let parsed: unknown
    try {
      parsed = JSON.parse(answer.body)
    } catch {
      report(traceId, 'invalid_json', status)
      throw statusFailure(status, traceId)
    }
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
      report(traceId, 'invalid_envelope', status)
      throw new AuthApiError('INVALID_RESPONSE', INVALID_ENVELOPE_MESSAGE, status, traceId)
    }
    const envelope = parsed as Record<string, unknown>
    if (status < 200 || status > 299 || envelope.error !== undefined) {
      report(traceId, 'http_error', status)
      const error = typeof envelope.error === 'object' && envelope.error !== null ? (envelope.error as Record<string, unknown>) : {}
      const code = typeof error.code === 'string' && error.code !== '' ? error.code : 'REQUEST_FAILED'
      const message =
        typeof error.message === 'string' && error.message !== '' ? error.message : `登录服务请求失败（HTTP ${status}），请稍后重试`
      throw new AuthApiError(code, message, status, traceId, retryAfterOf(error.retryAfterSeconds))
    }
    const data = envelope.data
    if (typeof data !== 'object' || data === null || Array.isArray(data)) {
      report(traceId, 'invalid_envelope', status)
      throw new AuthApiError('INVALID_RESPONSE', MISSING_DATA_MESSAGE, status, traceId)
    }
    const record = data as AccountData
    deps.clock.observe(record.serverTime)
    report(traceId, fellBack ? 'webview_success' : 'success', status)
    return record
  }

  async function send(path: string, method: HttpMethod, options: AccountRequestOptions): Promise<AccountData> {
    const native = isInsideShell() && (NATIVE_ACCOUNT_PATHS.has(path) || isFeedbackPath(path))
    if (!native) {
      let answer: RawAnswer
      try {
        answer = await viaWebView(path, method, options, '')
      } catch (reason) {
        if (reason instanceof RoadTimeout) throw timeoutFailure(path, '')
        throw networkFailure('NETWORK_ERROR', false, '')
      }
      return interpret(path, answer, false)
    }

    let answer: RawAnswer
    try {
      answer = await withDeadline(viaNative(path, method, options), NATIVE_TIMEOUT_MS)
    } catch (reason) {
      if (reason instanceof AuthApiError) throw reason
      if (reason instanceof RoadTimeout) throw timeoutFailure(path, '')
      const { failure, text } = reason as NativeRequestFailure
      if (failure === null) {
        if (isFeedbackPath(path)) throw new AuthApiError('NETWORK_ERROR', text)
        throw networkFailure('CLIENT_ERROR', true, '')
      }
      if (!failure.safeToFallback || isFeedbackPath(path)) {
        if (failure.code === 'TIMEOUT') report(failure.traceId, 'aborted', 0)
        throw networkFailure(failure.code, true, failure.traceId)
      }
      return fallBack(path, method, options, failure.code, failure.traceId)
    }
    return interpret(path, answer, false)
  }

  async function fallBack(path: string, method: HttpMethod, options: AccountRequestOptions, code: string, traceId: string): Promise<AccountData> {
    report(traceId, 'webview_started', 0)
    let answer: RawAnswer
    try {
      answer = await viaWebView(path, method, options, traceId)
    } catch (reason) {
      if (reason instanceof RoadTimeout) {
        report(traceId, 'aborted', 0)
        throw timeoutFailure(path, traceId)
      }
      report(traceId, 'webview_network_error', 0)
      throw fallbackFailure(code, traceId)
    }
    return interpret(path, answer, true)
  }

  return async function accountRequest(path, options = {}) {
    try {
      return await send(path, options.method ?? 'GET', options)
    } catch (error) {
      if (error instanceof AuthApiError) throw error.withMessage(reworded(path, error.message))
      throw error
    }
  }
}
