// The one error of the account client and the texts it carries: per failure code, per HTTP status
// of an answer that is not JSON, and the wording of the feedback and nickname services.

export class AuthApiError extends Error {
  readonly code: string
  /** The HTTP status, 0 when there was none. */
  readonly status: number
  /** The trace id of the native request, '' when none is known. */
  readonly traceId: string
  /** 1 to 86,400 when the service said how long to wait. */
  readonly retryAfterSeconds: number | undefined

  constructor(code: string, message: string, status = 0, traceId = '', retryAfterSeconds?: number) {
    super(message)
    this.name = 'AuthApiError'
    this.code = code
    this.status = status
    this.traceId = traceId
    this.retryAfterSeconds = retryAfterSeconds
  }

  withMessage(message: string): AuthApiError {
    return new AuthApiError(this.code, message, this.status, this.traceId, this.retryAfterSeconds)
  }
}

export function isAuthApiError(error: unknown): error is AuthApiError {
  return error instanceof AuthApiError
}

export const FEEDBACK_HINT = '可点击“反馈此问题”'

export const TIMEOUT_MESSAGE = '登录服务响应超时；若正在获取验证码，请先留意短信，稍后再试'
export const PROFILE_TIMEOUT_MESSAGE = '昵称请求超时，请稍后重试；重新打开账户菜单可确认是否已保存'
export const INVALID_ENVELOPE_MESSAGE = `登录服务返回格式异常，${FEEDBACK_HINT}`
export const MISSING_DATA_MESSAGE = `登录服务返回数据不完整，${FEEDBACK_HINT}`

const NETWORK_MESSAGES: Record<string, string> = {
  TIMEOUT: TIMEOUT_MESSAGE,
  DNS_ERROR: '无法解析登录服务地址，请检查网络或 DNS 设置',
  TLS_ERROR: '登录服务的安全证书验证未通过；请检查系统日期或 HTTPS 代理，不能跳过安全验证',
  PROXY_ERROR: '无法通过当前代理连接登录服务，请检查代理设置',
  CONNECT_ERROR: '未能建立到登录服务的连接；可能涉及网络线路、代理或服务访问限制，请稍后重试',
  RESPONSE_READ_ERROR: '读取登录服务响应时连接中断，请稍后重试',
  RESPONSE_TOO_LARGE: `登录服务返回内容异常，${FEEDBACK_HINT}`,
  CLIENT_ERROR: '登录网络组件初始化失败，请重启应用后重试',
  NETWORK_ERROR: `登录请求未能完成，${FEEDBACK_HINT}`,
}

const FALLBACK_FAILED_MESSAGES: Record<string, string> = {
  DNS_ERROR: '原生连接无法解析服务地址，备用连接也未成功',
  TLS_ERROR: '原生连接的安全证书验证失败，备用连接也未成功',
  PROXY_ERROR: '原生连接无法通过代理，备用连接也未成功',
  CONNECT_ERROR: '登录服务连接未建立，备用连接也未成功',
}

/**
 * A failure of the road itself. Codes without a text of their own become CLIENT_ERROR when the
 * native engine gave them and NETWORK_ERROR otherwise; the code follows the text.
 */
export function networkFailure(code: string, nativeRoad: boolean, traceId: string): AuthApiError {
  const known = Object.hasOwn(NETWORK_MESSAGES, code) ? code : nativeRoad ? 'CLIENT_ERROR' : 'NETWORK_ERROR'
  return new AuthApiError(known, `${NETWORK_MESSAGES[known]}（${known}）`, 0, traceId)
}

/** Both the native road and the web view's own road failed; `code` is the native one. */
export function fallbackFailure(code: string, traceId: string): AuthApiError {
  const lead = FALLBACK_FAILED_MESSAGES[code] ?? '原生连接和备用连接均未成功'
  return new AuthApiError(code, `${lead}。请稍后重试，或点击“反馈此问题”`, 0, traceId)
}

export function timeoutFailure(path: string, traceId: string): AuthApiError {
  return new AuthApiError('TIMEOUT', path === PROFILE_PATH ? PROFILE_TIMEOUT_MESSAGE : TIMEOUT_MESSAGE, 0, traceId)
}

/** The failure of an answer whose body is not JSON, by its status. */
export function statusFailure(status: number, traceId: string): AuthApiError {
  const [code, message] =
    status === 403
      ? ['ACCESS_BLOCKED', '登录请求被访问策略拦截（HTTP 403），请稍后重试或反馈此问题']
      : status === 429
        ? ['RATE_LIMITED', '请求过于频繁（HTTP 429），请稍候再试']
        : status === 404
          ? ['ENDPOINT_UNAVAILABLE', '账号服务接口暂不可用（HTTP 404），请稍后重试或反馈此问题']
          : status >= 300 && status <= 399
            ? ['UNEXPECTED_REDIRECT', '账号服务返回了异常跳转，已停止发送登录信息，请反馈此问题']
            : status >= 500
              ? ['SERVER_ERROR', `登录服务暂时异常（HTTP ${status}），请稍后重试`]
              : ['INVALID_RESPONSE', `登录服务返回内容异常（HTTP ${status}），${FEEDBACK_HINT}`]
  return new AuthApiError(code, message, status, traceId)
}

export const PROFILE_PATH = '/v1/account/profile'

export function isFeedbackPath(path: string): boolean {
  return path === '/v1/feedback' || path.startsWith('/v1/feedback/') || path.startsWith('/v1/feedback?')
}

/** The service's name in a message as the user knows it on that path. */
export function reworded(path: string, message: string): string {
  if (isFeedbackPath(path)) return message.replaceAll('登录服务', '反馈服务').replaceAll('登录请求', '反馈请求')
  if (path === PROFILE_PATH) {
    return message.replaceAll('登录服务', '昵称服务').replaceAll('登录请求', '昵称请求').replaceAll('登录网络组件', '网络组件')
  }
  return message
}
