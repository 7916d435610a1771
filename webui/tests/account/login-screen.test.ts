// The sign-in screen against a fake native side: what it fills in on opening, what a sign-in keeps,
// where a wrong code is shown, the per-number cooldown across a restart, and the setup fallbacks.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createAccountClient, type LoginResult } from '../../src/account/client'
import { installAccountClient } from '../../src/account/default-client'
import { AUTO_LOGIN_KEY, LEGAL_ACCEPTED_KEY, LOGIN_HISTORY_KEY } from '../../src/account/local-keys'
import LoginScreen from '../../src/account/LoginScreen.vue'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const PHONE = '13800000000'
const TRACE = 'c'.repeat(32)

type Handler = (body: Record<string, unknown>) => { status: number; payload: object }

let fake: FakeBridge
let keychain: Map<string, string>
let routes: Map<string, Handler>
let complete: ReturnType<typeof vi.fn<(result: LoginResult) => Promise<void>>>
let wrapper: VueWrapper | null = null

const session = (phone = '138****0000') => ({ userId: 'user-1', accessToken: 'a1', refreshToken: 'r'.repeat(40), phone, serverTime: new Date().toISOString() })

function route(path: string, handler: Handler): void {
  routes.set(path, handler)
}

function paths(): string[] {
  return fake.calls.filter((call) => call.cmd === 'auth_http_request').map((call) => String(call.args.path))
}

async function open(): Promise<VueWrapper> {
  wrapper = mount(LoginScreen, {
    props: { complete },
    slots: { feedback: `<template #feedback="{ context }"><pre data-feedback-context>{{ JSON.stringify(context) }}</pre></template>` },
    attachTo: document.body,
  })
  await flushPromises()
  return wrapper
}

async function fill(w: VueWrapper, values: Record<string, string>): Promise<void> {
  for (const [field, value] of Object.entries(values)) await w.get(`[data-field="${field}"]`).setValue(value)
}

async function submit(w: VueWrapper): Promise<void> {
  await w.get('form').trigger('submit')
  await flushPromises()
}

beforeEach(() => {
  fake = installFakeBridge()
  keychain = new Map()
  routes = new Map()
  complete = vi.fn<(result: LoginResult) => Promise<void>>().mockResolvedValue(undefined)
  installAccountClient(createAccountClient())
  fake.answer('record_auth_result', null)
  for (const [item, key] of [['refresh_token', 'token'], ['account_session', 'session']] as const) {
    fake.answer(`secure_store_${item}`, (args: Record<string, unknown>) => void keychain.set(item, String(args[key])))
    fake.answer(`secure_load_${item}`, () => keychain.get(item) ?? null)
    fake.answer(`secure_delete_${item}`, () => void keychain.delete(item))
  }
  fake.answer('secure_store_login_password', (args: Record<string, unknown>) => void keychain.set(`phone-${String(args.phone)}`, String(args.password)))
  fake.answer('secure_load_login_password', (args: Record<string, unknown>) => keychain.get(`phone-${String(args.phone)}`) ?? null)
  fake.answer('secure_delete_login_password', (args: Record<string, unknown>) => void keychain.delete(`phone-${String(args.phone)}`))
  fake.answer('auth_http_request', (args: Record<string, unknown>) => {
    const handler = routes.get(String(args.path))
    const { status, payload } = handler ? handler(JSON.parse(String(args.body ?? '{}'))) : { status: 404, payload: { error: { code: 'NOT_FOUND', message: '无' } } }
    return { status, body: JSON.stringify(payload), traceId: TRACE }
  })
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  removeFakeBridge()
  localStorage.clear()
  vi.useRealTimers()
})

describe('opening', () => {
  it('fills the last number and its saved password, ticking the boxes by the stored choices', async () => {
    localStorage.setItem(LOGIN_HISTORY_KEY, JSON.stringify([PHONE, '13900000000']))
    localStorage.setItem(AUTO_LOGIN_KEY, '1')
    keychain.set(`phone-${PHONE}`, 'secret12')
    const w = await open()
    expect((w.get('[data-field="phone"]').element as HTMLInputElement).value).toBe(PHONE)
    expect((w.get('[data-field="password"]').element as HTMLInputElement).value).toBe('secret12')
    expect((w.get('[data-field="remember-password"]').element as HTMLInputElement).checked).toBe(true)
    expect((w.get('[data-field="auto-login"]').element as HTMLInputElement).checked).toBe(true)

    await w.get('[data-field="remember-password"]').setValue(false)
    expect((w.get('[data-field="auto-login"]').element as HTMLInputElement).checked).toBe(false)
    await w.get('[data-field="auto-login"]').setValue(true)
    expect((w.get('[data-field="remember-password"]').element as HTMLInputElement).checked).toBe(true)
  })

  it('switching modes clears the fields and messages', async () => {
    const w = await open()
    await fill(w, { phone: '123' })
    await submit(w)
    expect(w.find('[data-for="phone"]').exists()).toBe(true)
    await w.get('[data-mode="sms"]').trigger('click')
    expect((w.get('[data-field="phone"]').element as HTMLInputElement).value).toBe('')
    expect(w.find('[data-for="phone"]').exists()).toBe(false)
  })
})

describe('signing in', () => {
  it('with a code keeps the session, remembers the number, accepts the legal texts and hands the session over', async () => {
    route('/v1/auth/sms/verify', () => ({ status: 200, payload: { data: session() } }))
    const w = await open()
    await w.get('[data-mode="sms"]').trigger('click')
    await fill(w, { phone: PHONE, code: '123456' })
    await submit(w)
    expect(complete).toHaveBeenCalledTimes(1)
    expect(complete.mock.calls[0][0]).toMatchObject({ phone: PHONE, session: { userId: 'user-1', recordingPhone: PHONE } })
    expect(keychain.has('refresh_token')).toBe(true)
    expect(localStorage.getItem(LOGIN_HISTORY_KEY)).toBe(JSON.stringify([PHONE]))
    expect(localStorage.getItem(AUTO_LOGIN_KEY)).toBe('1')
    expect(localStorage.getItem(LEGAL_ACCEPTED_KEY)).toBe('2026-09-06')
  })

  it.each([
    [false, false, false, false],
    [true, false, false, true],
    [true, true, true, true],
  ])('with a password, remember %s and auto %s: session kept %s, password kept %s', async (remember, auto, sessionKept, passwordKept) => {
    keychain.set(`phone-${PHONE}`, 'old-password')
    route('/v1/auth/password/login', () => ({ status: 200, payload: { data: session() } }))
    const w = await open()
    await fill(w, { phone: PHONE, password: 'secret12' })
    await w.get('[data-field="remember-password"]').setValue(remember)
    await w.get('[data-field="auto-login"]').setValue(auto)
    await submit(w)
    expect(complete).toHaveBeenCalledTimes(1)
    expect(keychain.has('refresh_token')).toBe(sessionKept)
    expect(keychain.get(`phone-${PHONE}`)).toBe(passwordKept ? 'secret12' : undefined)
    expect(localStorage.getItem(AUTO_LOGIN_KEY)).toBe(auto ? '1' : '0')
  })

  it('shows a wrong code under the code field and sends nothing for invalid fields', async () => {
    route('/v1/auth/sms/verify', () => ({ status: 400, payload: { error: { code: 'INVALID_CODE', message: '验证码错误，请重新输入' } } }))
    const w = await open()
    await w.get('[data-mode="sms"]').trigger('click')
    await fill(w, { phone: PHONE, code: '12' })
    await submit(w)
    expect(w.get('[data-for="code"]').text()).toBe('请输入正确的短信验证码')
    expect(paths()).toStrictEqual([])
    await fill(w, { code: '000000' })
    await submit(w)
    expect(w.get('[data-for="code"]').text()).toBe('验证码错误，请重新输入')
    expect(w.find('.login-banner').exists()).toBe(false)
    expect(complete).not.toHaveBeenCalled()
  })

  it('shows other failures in the banner, whose "反馈问题" opens the login feedback for that error', async () => {
    route('/v1/auth/password/login', () => ({ status: 503, payload: { error: { code: 'SERVER_ERROR', message: '登录服务暂时异常' } } }))
    const w = await open()
    await fill(w, { phone: PHONE, password: 'secret12' })
    await submit(w)
    expect(w.get('.login-banner-text').text()).toBe('登录服务暂时异常')
    await w.get('[data-action="report-problem"]').trigger('click')
    expect(JSON.parse(w.get('[data-feedback-context]').text())).toStrictEqual({
      scene: 'login',
      method: 'password',
      code: 'SERVER_ERROR',
      message: '登录服务暂时异常',
      traceId: TRACE,
    })
  })
})

describe('the code button', () => {
  it('counts down per number, and the countdown survives a restart of the screen', async () => {
    route('/v1/auth/sms/send', () => ({ status: 200, payload: { data: { sent: true, retryAfterSeconds: 59.2 } } }))
    const w = await open()
    await w.get('[data-mode="sms"]').trigger('click')
    await fill(w, { phone: PHONE })
    await w.get('[data-action="send-code"]').trigger('click')
    await vi.waitFor(() => expect(w.get('.login-info').text()).toBe('验证码已发送，请留意短信'))
    expect(w.get('[data-action="send-code"]').text()).toBe('60s')
    await fill(w, { phone: '13900000000' })
    await vi.waitFor(() => expect(w.get('[data-action="send-code"]').text()).toBe('获取验证码'))
    w.unmount()

    const again = await open()
    await again.get('[data-mode="sms"]').trigger('click')
    await fill(again, { phone: PHONE })
    await vi.waitFor(() => expect(again.get('[data-action="send-code"]').text()).toMatch(/^(60|59)s$/))
    expect(again.get('[data-action="send-code"]').attributes('disabled')).toBeDefined()
  })

  it('checks the number first and waits 60 s when the sending is unconfirmed', async () => {
    fake.answer('auth_http_request', () => Promise.reject({ code: 'TIMEOUT', traceId: TRACE, safeToFallback: false }))
    const w = await open()
    await w.get('[data-mode="sms"]').trigger('click')
    await fill(w, { phone: '23800000000' })
    await w.get('[data-action="send-code"]').trigger('click')
    expect(w.get('[data-for="phone"]').text()).toBe('请输入正确的 11 位中国大陆手机号')
    await fill(w, { phone: PHONE })
    await w.get('[data-action="send-code"]').trigger('click')
    await vi.waitFor(() => expect(w.get('.login-banner-text').text()).toContain('暂未收到验证码发送确认'))
    expect(w.get('[data-action="send-code"]').text()).toBe('60s')
  })
})

describe('registration', () => {
  async function register(w: VueWrapper): Promise<void> {
    await w.get('[data-action="register"]').trigger('click')
    await fill(w, { phone: PHONE, code: '123456', password: 'secret12', confirm: 'secret12' })
    await submit(w)
  }

  it('keeps a successful answer the window refused, so "继续登录" needs no new code', async () => {
    route('/v1/auth/password/set', () => ({ status: 200, payload: { data: session() } }))
    complete.mockRejectedValueOnce('上次编辑尚未保存，请先使用原账号重新登录完成保存，再切换账号。')
    const w = await open()
    await register(w)
    expect(w.get('.login-banner-text').text()).toBe('上次编辑尚未保存，请先使用原账号重新登录完成保存，再切换账号。')
    expect(w.get('[data-action="submit"]').text()).toBe('继续登录')
    await submit(w)
    expect(complete).toHaveBeenCalledTimes(2)
    expect(paths()).toStrictEqual(['/v1/auth/password/set'])
  })

  it('offers the new password when the outcome is unknown', async () => {
    let loginWorks = false
    route('/v1/auth/password/set', () => ({ status: 502, payload: { error: { code: 'BAD_GATEWAY', message: 'x' } } }))
    route('/v1/auth/password/login', () =>
      loginWorks ? { status: 200, payload: { data: session() } } : { status: 503, payload: { error: { code: 'SERVER_ERROR', message: '登录服务暂时异常' } } })
    const w = await open()
    await register(w)
    expect(w.get('[data-action="submit"]').text()).toBe('使用刚设置的密码登录')
    expect(w.get('.login-banner-text').text()).toContain('注册结果暂未确认')
    loginWorks = true
    await submit(w)
    expect(complete).toHaveBeenCalledTimes(1)
    expect(localStorage.getItem(AUTO_LOGIN_KEY)).toBe('1')
  })
})
