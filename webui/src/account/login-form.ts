// The rules of the sign-in screen that need no page: its modes, the checks of its fields before
// anything is sent, where a refusal of the service is shown, and what a failed code request means
// for the cooldown.

import { AuthApiError } from './errors'
import { hasWhiteSpace, isValidPhone, isValidSmsCode, passwordLength } from './rules'

export type LoginMode = 'password' | 'sms' | 'register' | 'forgot'
export type LoginField = 'phone' | 'code' | 'password' | 'confirm'
export type FieldErrors = Partial<Record<LoginField, string>>

export interface LoginFields {
  phone: string
  code: string
  password: string
  confirm: string
}

export const emptyFields = (): LoginFields => ({ phone: '', code: '', password: '', confirm: '' })

export function isSetupMode(mode: LoginMode): mode is 'register' | 'forgot' {
  return mode === 'register' || mode === 'forgot'
}

export function usesCode(mode: LoginMode): boolean {
  return mode !== 'password'
}

export function usesPassword(mode: LoginMode): boolean {
  return mode !== 'sms'
}

export function phoneError(phone: string, askingForCode = false): string | null {
  if (phone === '') return '请输入手机号'
  if (!isValidPhone(phone)) return askingForCode ? '请输入正确的 11 位中国大陆手机号' : '手机号格式不正确，请检查后重试'
  return null
}

export function codeError(code: string): string | null {
  if (code === '') return '请输入短信验证码'
  return isValidSmsCode(code) ? null : '请输入正确的短信验证码'
}

export function passwordError(password: string): string | null {
  if (password === '') return '请输入密码'
  const length = passwordLength(password)
  if (length < 8) return '密码至少需要 8 个字符'
  if (length > 16) return '密码最多 16 个字符'
  return hasWhiteSpace(password) ? '密码不能包含空格' : null
}

export function confirmError(password: string, confirm: string): string | null {
  if (confirm === '') return '请再次输入密码'
  return confirm === password ? null : '两次输入的密码不一致'
}

/** Every field's complaint for signing in with `mode`; empty when the form may be sent. */
export function checkLoginFields(mode: LoginMode, fields: LoginFields): FieldErrors {
  const errors: FieldErrors = {}
  const add = (field: LoginField, error: string | null) => {
    if (error !== null) errors[field] = error
  }
  add('phone', phoneError(fields.phone))
  if (usesCode(mode)) add('code', codeError(fields.code))
  if (usesPassword(mode)) add('password', passwordError(fields.password))
  if (isSetupMode(mode)) add('confirm', confirmError(fields.password, fields.confirm))
  return errors
}

const UNDER_CODE = new Set(['INVALID_CODE', 'CODE_EXPIRED', 'SMS_CODE_EXPIRED', 'INVALID_CODE_FORMAT'])
const UNDER_PASSWORD = new Set(['INVALID_CREDENTIALS', 'INVALID_PASSWORD_FORMAT', 'INVALID_PASSWORD'])
const UNDER_PHONE = new Set(['INVALID_PHONE', 'ACCOUNT_NOT_REGISTERED', 'ACCOUNT_EXISTS'])

/** Texts of our own for refusals whose service wording users should not depend on. */
const OWN_TEXTS: Record<string, string> = {
  INVALID_CREDENTIALS: '密码错误，请重新输入',
  ACCOUNT_NOT_REGISTERED: '该手机号尚未注册',
  ACCOUNT_EXISTS: '该手机号已注册',
}

export type ErrorPlace = { field: LoginField; message: string } | { field: null; message: string }

/** Where a failure is shown: under the field it is about, or in the banner (field null). */
export function placeError(error: unknown): ErrorPlace {
  const message = error instanceof Error ? error.message : String(error)
  if (!(error instanceof AuthApiError)) return { field: null, message }
  const text = OWN_TEXTS[error.code] ?? message
  if (UNDER_CODE.has(error.code)) return { field: 'code', message: text }
  if (UNDER_PASSWORD.has(error.code)) return { field: 'password', message: text }
  if (UNDER_PHONE.has(error.code)) return { field: 'phone', message: text }
  return { field: null, message }
}

export const DEFAULT_CODE_COOLDOWN_SECONDS = 60
export const CODE_SENT_MESSAGE = '验证码已发送，请留意短信'
export const CODE_UNCONFIRMED_MESSAGE =
  '暂未收到验证码发送确认。如已收到短信，可直接填写；未收到请等待倒计时结束后重试。可点击“反馈此问题”提交连接诊断。'

const UNCONFIRMED_CODES = new Set(['TIMEOUT', 'RESPONSE_READ_ERROR', 'NETWORK_ERROR'])

/**
 * What a failed code request does to the number's cooldown: a rate limit waits as long as the
 * service says (60 s when it does not), a request whose sending is unconfirmed waits 60 s, since
 * the message may be on its way; anything else starts no cooldown.
 */
export function cooldownAfterFailure(error: unknown): { seconds: number; unconfirmed: boolean } | null {
  if (!(error instanceof AuthApiError)) return null
  if (error.code === 'RATE_LIMITED' || error.status === 429) {
    return { seconds: error.retryAfterSeconds ?? DEFAULT_CODE_COOLDOWN_SECONDS, unconfirmed: false }
  }
  if (UNCONFIRMED_CODES.has(error.code)) return { seconds: DEFAULT_CODE_COOLDOWN_SECONDS, unconfirmed: true }
  return null
}

/** The code button's text: "获取验证码", the seconds left followed by "s", or "发送中…". */
export function codeButtonText(sending: boolean, secondsLeft: number): string {
  if (sending) return '发送中…'
  return secondsLeft > 0 ? `${secondsLeft}s` : '获取验证码'
}

/** Whether the sign-in keeps the session across restarts: always, but for a password sign-in without "自动登录". */
export function persistsSession(mode: LoginMode, autoLogin: boolean): boolean {
  return mode === 'password' ? autoLogin : true
}
