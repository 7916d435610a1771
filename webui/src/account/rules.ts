// The account's pure rules: phone numbers and their masked form, passwords, SMS codes, device ids.

const PHONE = /^1[3-9]\d{9}$/
const SMS_CODE = /^\d{4,8}$/
const WHITE_SPACE = /\s/u

/** Exactly 11 digits, the first "1", the second 3 to 9. */
export function isValidPhone(phone: unknown): phone is string {
  return typeof phone === 'string' && PHONE.test(phone)
}

/** Three digits, "****" and the last four: how the service shows a number. */
export function maskPhone(phone: string): string {
  return isValidPhone(phone) ? `${phone.slice(0, 3)}****${phone.slice(7)}` : phone
}

/** Whether the full number `full` is the number shown as `shown` (equal, or equal once masked). */
export function phoneMatches(full: string, shown: string): boolean {
  return isValidPhone(full) && (full === shown || maskPhone(full) === shown)
}

/** 8 to 16 characters counted as code points, no white space. */
export function isValidPassword(password: string): boolean {
  const length = [...password].length
  return length >= 8 && length <= 16 && !WHITE_SPACE.test(password)
}

export function passwordLength(password: string): number {
  return [...password].length
}

export function hasWhiteSpace(text: string): boolean {
  return WHITE_SPACE.test(text)
}

export function isValidSmsCode(code: string): boolean {
  return SMS_CODE.test(code)
}

/** A stored device id is used when it has 16 to 128 characters. */
export function isValidDeviceId(id: unknown): id is string {
  return typeof id === 'string' && id.length >= 16 && id.length <= 128
}
