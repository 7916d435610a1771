// Wrappers of the commands around the account service: the two request engines (account and
// feedback), the request diagnostics, the feedback environment, and the clean-up after an account
// closure. The data-space claims live in account-data.ts beside activation.
//
// Outside the shell nobody answers: the request wrappers reject with a failure that lets the account
// client take the web view's own road, and the others answer neutral values.

import { errorText, inShellOr, invoke, invokeKeepingReason, isInsideShell } from './native'

/** The HTTP answer of a native request; every status is an answer, failures are `NativeRequestFailure`. */
export interface AuthResponse {
  status: number
  body: string
  traceId: string
}

export type NetworkErrorCode =
  | 'INVALID_REQUEST'
  | 'CLIENT_ERROR'
  | 'TIMEOUT'
  | 'TLS_ERROR'
  | 'DNS_ERROR'
  | 'PROXY_ERROR'
  | 'CONNECT_ERROR'
  | 'RESPONSE_READ_ERROR'
  | 'NETWORK_ERROR'
  | 'RESPONSE_TOO_LARGE'
  | 'INVALID_RESPONSE'

/** The account engine's classified failure. `safeToFallback`: the request surely never reached the service. */
export interface AuthFailure {
  code: string
  traceId: string
  safeToFallback: boolean
}

/**
 * Why a native request failed: the engine's classified failure, or a plain text (the feedback
 * engine's refusals, the command interface's own refusals, a command this build does not have).
 */
export type NativeRequestFailure = { failure: AuthFailure; text: null } | { failure: null; text: string }

export type HttpMethod = 'GET' | 'POST'

export interface AuthHttpRequest {
  path: string
  method: HttpMethod
  /** JSON text, or null for no body. */
  body: string | null
  /** The whole `Authorization` value ("Bearer …"), or null. */
  authorization: string | null
}

/** One element of a multipart feedback body: a text field, or a file when `filename` is given. */
export interface FeedbackPart {
  name: string
  /** The text of a field, or the standard Base64 of a file's bytes. */
  value: string
  filename?: string
  mime?: string
}

export interface FeedbackHttpRequest {
  path: string
  method: HttpMethod
  body?: string | null
  parts?: FeedbackPart[] | null
  authorization: string
  idempotencyKey?: string | null
}

export type AuthOutcome =
  | 'success'
  | 'http_error'
  | 'invalid_json'
  | 'invalid_envelope'
  | 'aborted'
  | 'webview_started'
  | 'webview_success'
  | 'webview_network_error'

export interface LogEvent {
  at: string
  event: string
  context: Record<string, unknown>
}

export type ConnectivityCheck =
  | { path: string; transport: 'system-proxy' | 'direct'; status: number; elapsedMs: number }
  | { path: string; transport: 'system-proxy' | 'direct'; code: NetworkErrorCode; osError: number | null; elapsedMs: number }

export interface AuthDiagnostics {
  version: string
  os: string
  arch: string
  exportedAt: string
  connectivityChecks: ConnectivityCheck[]
  events: LogEvent[]
}

export interface AccountVerificationReport {
  appVersion: string
  os: string
  arch: string
  exportedAt: string
  events: LogEvent[]
}

export interface FeedbackEnvironment {
  os: string
  arch: string
  osVersion: string
  webviewSource: string
}

/** What a page outside the shell gets: the native road is absent, so the client takes its own. */
const NO_NATIVE_ROAD: AuthFailure = { code: 'CLIENT_ERROR', traceId: '', safeToFallback: true }

function isAuthFailure(value: unknown): value is AuthFailure {
  if (typeof value !== 'object' || value === null) return false
  const v = value as Record<string, unknown>
  return typeof v.code === 'string' && typeof v.traceId === 'string'
}

/** Reads a native request's rejection: the engine's failure object (or its JSON text), else a text. */
export function readNativeRequestFailure(reason: unknown): NativeRequestFailure {
  let candidate: unknown = reason
  if (typeof reason === 'string' && reason.trimStart().startsWith('{')) {
    try {
      candidate = JSON.parse(reason)
    } catch {
      candidate = reason
    }
  }
  if (isAuthFailure(candidate)) {
    const failure = candidate as AuthFailure & { safeToFallback?: unknown }
    return { failure: { code: failure.code, traceId: failure.traceId, safeToFallback: failure.safeToFallback === true }, text: null }
  }
  return { failure: null, text: errorText(reason) }
}

async function nativeRequest(cmd: string, args: Record<string, unknown>): Promise<AuthResponse> {
  if (!isInsideShell()) throw { failure: NO_NATIVE_ROAD, text: null } satisfies NativeRequestFailure
  try {
    return await invokeKeepingReason<AuthResponse>(cmd, args)
  } catch (reason) {
    throw readNativeRequestFailure(reason)
  }
}

/** Sends one account request through the native engine. Rejects with a `NativeRequestFailure`. */
export function authHttpRequest(request: AuthHttpRequest): Promise<AuthResponse> {
  const { path, method, body, authorization } = request
  return nativeRequest('auth_http_request', { path, method, body, authorization })
}

/** Sends one feedback request through the native engine (main window only). Rejects with a `NativeRequestFailure`. */
export function feedbackHttpRequest(request: FeedbackHttpRequest): Promise<AuthResponse> {
  const args: Record<string, unknown> = { path: request.path, method: request.method, authorization: request.authorization }
  if (request.body != null) args.body = request.body
  if (request.parts != null) args.parts = request.parts
  if (request.idempotencyKey != null) args.idempotencyKey = request.idempotencyKey
  return nativeRequest('feedback_http_request', args)
}

/** Logs the page's verdict on one answer; trace ids the native side does not accept are ignored there. */
export async function recordAuthResult(traceId: string, outcome: AuthOutcome, status: number | null): Promise<void> {
  await inShellOr(
    () => null,
    () => invoke<null>('record_auth_result', status === null ? { traceId, outcome } : { traceId, outcome, status }),
  )
}

export function getAuthDiagnostics(): Promise<AuthDiagnostics> {
  return inShellOr(
    () => ({ version: '', os: '', arch: '', exportedAt: new Date().toISOString(), connectivityChecks: [], events: [] }),
    () => invoke<AuthDiagnostics>('get_auth_diagnostics'),
  )
}

/** The account events of one request (its trace id's first 8 or all 32 digits), or of all requests. */
export function getAccountVerificationDiagnostics(tracePrefix?: string): Promise<AccountVerificationReport> {
  return inShellOr(
    () => ({ appVersion: '', os: '', arch: '', exportedAt: new Date().toISOString(), events: [] }),
    () => invoke<AccountVerificationReport>('get_account_verification_diagnostics', tracePrefix === undefined ? {} : { tracePrefix }),
  )
}

export async function exportAuthDiagnostics(path: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('export_auth_diagnostics', { path }))
}

/** Writes the support bundle; answers its path (null outside the shell). */
export function exportDiagnostics(): Promise<string | null> {
  return inShellOr(() => null, () => invoke<string>('export_diagnostics'))
}

/** The environment facts attached to feedback (main and settings windows); null outside the shell. */
export function getFeedbackEnvironment(): Promise<FeedbackEnvironment | null> {
  return inShellOr(() => null, () => invoke<FeedbackEnvironment>('get_feedback_environment'))
}

/** Removes the local data space of the account whose closure the service just confirmed. */
export async function clearClosedAccountProfile(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('clear_closed_account_profile'))
}

export async function launchInstalledUninstaller(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('launch_installed_uninstaller'))
}
