// Checks around closing the account: the confirmation's answer, the code the user typed, and the
// countdown text. The closure code's answer is checked by the account client.

export const CLOSURE_NOT_CONFIRMED = '账号服务尚未确认注销，请稍后核对'
export const CLOSURE_CODE_MISSING = '请重新获取注销验证码'
export const CLOSURE_SIGNED_OUT = '请重新登录后操作'
export const CLOSURE_SAVE_FAILED = '请保存当前内容后重试'
export const CLOSED_WARNING_TITLE = '账号已注销'

function record(answer: unknown): Record<string, unknown> {
  return typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {}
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
