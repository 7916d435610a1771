// The sign-in form's rules: field checks per mode, where a refusal is shown, and what a failed code
// request does to the cooldown.
import { describe, expect, it } from 'vitest'
import { AuthApiError } from '../../src/account/errors'
import { checkLoginFields, codeButtonText, cooldownAfterFailure, persistsSession, phoneError, placeError, type LoginMode } from '../../src/account/login-form'

const good = { phone: '13800000000', code: '123456', password: 'secret12', confirm: 'secret12' }

describe('field checks', () => {
  it.each<[LoginMode, Partial<typeof good>, Record<string, string>]>([
    ['password', {}, {}],
    ['password', { phone: '' }, { phone: '请输入手机号' }],
    ['password', { phone: '1380000000' }, { phone: '手机号格式不正确，请检查后重试' }],
    ['password', { password: '' }, { password: '请输入密码' }],
    ['password', { password: 'short' }, { password: '密码至少需要 8 个字符' }],
    ['password', { password: 'a'.repeat(17) }, { password: '密码最多 16 个字符' }],
    ['password', { password: 'with space' }, { password: '密码不能包含空格' }],
    ['password', { code: '' }, {}],
    ['sms', { code: '', password: '' }, { code: '请输入短信验证码' }],
    ['sms', { code: '123' }, { code: '请输入正确的短信验证码' }],
    ['sms', { code: '123456789' }, { code: '请输入正确的短信验证码' }],
    ['sms', { code: '12a4' }, { code: '请输入正确的短信验证码' }],
    ['sms', { code: '1234' }, {}],
    ['register', { confirm: '' }, { confirm: '请再次输入密码' }],
    ['forgot', { confirm: 'secret13' }, { confirm: '两次输入的密码不一致' }],
    ['register', { phone: '', code: '', password: '', confirm: '' }, { phone: '请输入手机号', code: '请输入短信验证码', password: '请输入密码', confirm: '请再次输入密码' }],
  ])('%s with %o', (mode, change, errors) => {
    expect(checkLoginFields(mode, { ...good, ...change })).toStrictEqual(errors)
  })

  it('asks for a full mainland number before sending a code', () => {
    expect(phoneError('', true)).toBe('请输入手机号')
    expect(phoneError('12345678901', true)).toBe('请输入正确的 11 位中国大陆手机号')
  })
})

describe('where a refusal is shown', () => {
  it.each([
    ['INVALID_CODE', '验证码错误', 'code', '验证码错误'],
    ['CODE_EXPIRED', '验证码已过期', 'code', '验证码已过期'],
    ['SMS_CODE_EXPIRED', '过期', 'code', '过期'],
    ['INVALID_CODE_FORMAT', '格式', 'code', '格式'],
    ['INVALID_CREDENTIALS', 'wrong', 'password', '密码错误，请重新输入'],
    ['INVALID_PASSWORD_FORMAT', '密码格式', 'password', '密码格式'],
    ['INVALID_PASSWORD', '密码不对', 'password', '密码不对'],
    ['INVALID_PHONE', '手机号无效', 'phone', '手机号无效'],
    ['ACCOUNT_NOT_REGISTERED', 'x', 'phone', '该手机号尚未注册'],
    ['ACCOUNT_EXISTS', 'x', 'phone', '该手机号已注册'],
    ['SERVER_ERROR', '登录服务暂时异常', null, '登录服务暂时异常'],
  ])('%s goes under %s', (code, message, field, shown) => {
    expect(placeError(new AuthApiError(code, message, 400))).toStrictEqual({ field, message: shown })
  })
})

describe('the code cooldown', () => {
  it.each([
    ['a rate limit with its wait', new AuthApiError('RATE_LIMITED', 'x', 429, '', 45), { seconds: 45, unconfirmed: false }],
    ['a 429 without one', new AuthApiError('SLOW_DOWN', 'x', 429), { seconds: 60, unconfirmed: false }],
    ['a time-out', new AuthApiError('TIMEOUT', 'x'), { seconds: 60, unconfirmed: true }],
    ['a broken answer', new AuthApiError('RESPONSE_READ_ERROR', 'x'), { seconds: 60, unconfirmed: true }],
    ['a network failure', new AuthApiError('NETWORK_ERROR', 'x'), { seconds: 60, unconfirmed: true }],
    ['a refused number', new AuthApiError('INVALID_PHONE', 'x', 400), null],
  ])('after %s', (_case, error, cooldown) => expect(cooldownAfterFailure(error)).toStrictEqual(cooldown))

  it.each([
    [false, 0, '获取验证码'],
    [false, 42, '42s'],
    [true, 42, '发送中…'],
  ])('button while sending %s with %i s left reads %s', (sending, left, text) => expect(codeButtonText(sending, left)).toBe(text))

  it.each<[LoginMode, boolean, boolean]>([
    ['password', false, false],
    ['password', true, true],
    ['sms', false, true],
    ['register', false, true],
    ['forgot', false, true],
  ])('%s sign-in with auto-login %s keeps the session: %s', (mode, auto, kept) => expect(persistsSession(mode, auto)).toBe(kept))
})
