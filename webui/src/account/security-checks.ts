// Field checks of the account security page, in the order the page shows them; '' means acceptable.

import { isValidPhone, isValidSmsCode, passwordLength } from './rules'

export function newPhoneError(phone: string): string {
  const value = phone.trim()
  if (value === '') return '请输入新手机号'
  return isValidPhone(value) ? '' : '请输入正确的 11 位手机号'
}

export function phoneChangeCodeError(code: string): string {
  return isValidSmsCode(code.trim()) ? '' : '验证码错误或格式不正确'
}

const withinPasswordLength = (text: string) => passwordLength(text) >= 8 && passwordLength(text) <= 16

export interface PasswordChange {
  current: string
  next: string
  confirmation: string
}

export function passwordChangeError({ current, next, confirmation }: PasswordChange): string {
  if (!withinPasswordLength(current)) return '当前密码应为 8–16 个字符'
  if (!withinPasswordLength(next)) return '新密码需要 8–16 个字符'
  if (/\s/u.test(next)) return '密码不能包含空格'
  if (next !== confirmation) return '两次输入的新密码不一致'
  return ''
}
