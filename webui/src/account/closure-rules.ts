// Checks around closing the account: the closure code's answer, the confirmation's answer, the code
// the user typed, and the countdown text.

export const CLOSURE_CODE_INCOMPLETE = '注销验证码服务返回内容不完整，请稍后重试'
export const CLOSURE_NOT_CONFIRMED = '账号服务尚未确认注销，请稍后核对'
export const CLOSURE_CODE_MISSING = '请重新获取注销验证码'
export const CLOSURE_SIGNED_OUT = '请重新登录后操作'
export const CLOSURE_SAVE_FAILED = '请保存当前内容后重试'
export const CLOSED_WARNING_TITLE = '账号已注销'

export interface ClosureCode {
  challenge: string
  retryAfterSeconds: number
}

function record(answer: unknown): Record<string, unknown> {
  return typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {}
}

/** The challenge and the wait of a closure-code answer; anything else is refused with the service's text. */
export function readClosureCode(answer: unknown): ClosureCode {
  const { challenge, retryAfterSeconds } = record(answer)
  if (typeof challenge !== 'string' || !/^[0-9a-f]{32}$/.test(challenge)) throw CLOSURE_CODE_INCOMPLETE
  if (typeof retryAfterSeconds !== 'number' || !Number.isFinite(retryAfterSeconds) || retryAfterSeconds < 1) throw CLOSURE_CODE_INCOMPLETE
  return { challenge, retryAfterSeconds: Math.ceil(retryAfterSeconds) }
}

export function isClosureCode(code: string): boolean {
  return /^\d{6}$/.test(code)
}

/** The service confirmed the closure of exactly this account, or the refusal is thrown. */
export function requireClosureConfirmed(answer: unknown, userId: string): void {
  const { closed, userId: closedUser } = record(answer)
  if (closed !== true || closedUser !== userId) throw CLOSURE_NOT_CONFIRMED
}

export function retryCountdownText(seconds: number): string {
  return `${seconds} 秒后重试`
}
