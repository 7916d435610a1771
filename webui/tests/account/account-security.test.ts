// The account security page against a fake account service: phone change and password change.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import AccountSecurityDialog from '../../src/account/AccountSecurityDialog.vue'
import type { ClosureHost } from '../../src/account/closure-flow'
import { useAccountSessionStore } from '../../src/account'
import { removeFakeBridge } from '../fake-bridge'
import { installFakeAccountService, type FakeAccountService } from './fake-account-service'

let service: FakeAccountService
let wrapper: VueWrapper | null = null

const idleHost: ClosureHost = {
  send: () => new Promise(() => {}),
  confirm: () => new Promise(() => {}),
  exportBackup: () => new Promise(() => {}),
}

beforeEach(async () => {
  localStorage.clear()
  service = installFakeAccountService()
  await service.signIn('u1', '13800000000')
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
  removeFakeBridge()
})

function page(): VueWrapper {
  wrapper = mount(AccountSecurityDialog, { props: { closureHost: idleHost }, global: { plugins: [service.pinia] } })
  return wrapper
}

const text = (w: VueWrapper, selector: string) => (w.find(selector).exists() ? w.get(selector).text() : '')

describe('phone change', () => {
  it.each([
    ['', '', '请输入新手机号'],
    ['1380000', '', '请输入正确的 11 位手机号'],
    ['13900000000', '12', '验证码错误或格式不正确'],
  ])('%j / %j: "%s" and nothing is sent', async (phone, code, error) => {
    const w = page()
    await w.get('.security-new-phone').setValue(phone)
    await w.get('.security-phone-code').setValue(code)
    await w.get('.security-change-phone').trigger('click')
    expect(text(w, '.security-phone-error')).toBe(error)
    expect(service.requests).toEqual([])
  })

  it('sends the code, counts down the wait, and takes the new number', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] })
    service.on('POST /v1/account/phone/send', { data: { retryAfterSeconds: 45 } })
    service.on('POST /v1/account/phone/change', { data: { changed: true, phone: '13900000000' } })
    const w = page()
    await w.get('.security-new-phone').setValue('13900000000')
    await w.get('.security-send-code').trigger('click')
    await flushPromises()
    expect(service.bodies('POST /v1/account/phone/send')).toEqual([{ phone: '13900000000', deviceId: expect.any(String) }])
    expect(service.requests[0]!.authorization).toBe('Bearer access-1')
    expect(text(w, '.security-phone-message')).toBe('验证码已发送到新手机号')
    expect(text(w, '.security-send-code')).toBe('45s')
    vi.advanceTimersByTime(5000)
    await flushPromises()
    expect(text(w, '.security-send-code')).toBe('40s')

    await w.get('.security-phone-code').setValue('2468')
    await w.get('.security-change-phone').trigger('click')
    await flushPromises()
    expect(service.bodies('POST /v1/account/phone/change')).toEqual([{ phone: '13900000000', code: '2468', deviceId: expect.any(String) }])
    expect(text(w, '.security-phone-message')).toBe('手机号换绑成功，账号数据保持不变')
    expect(useAccountSessionStore().accountIdentifier).toBe('139****0000')
    expect(w.emitted('phone-changed')).toEqual([['13900000000']])
  })

  it('shows the service\'s refusal and waits as long as it asks when rate limited', async () => {
    service.on('POST /v1/account/phone/send', { status: 429, error: { code: 'RATE_LIMITED', message: '发送过于频繁' }, })
    const w = page()
    await w.get('.security-new-phone').setValue('13900000000')
    await w.get('.security-send-code').trigger('click')
    await flushPromises()
    expect(text(w, '.security-phone-error')).toBe('发送过于频繁')
    expect(text(w, '.security-send-code')).toBe('60s')
  })
})

describe('password change', () => {
  async function submit(w: VueWrapper, current: string, next: string, confirmation: string): Promise<void> {
    await w.get('.security-current-password').setValue(current)
    await w.get('.security-new-password').setValue(next)
    await w.get('.security-confirm-password').setValue(confirmation)
    await w.get('.security-change-password').trigger('click')
    await flushPromises()
  }

  it.each([
    ['1234567', 'newpass12', 'newpass12', '当前密码应为 8–16 个字符'],
    ['oldpass12', 'short', 'short', '新密码需要 8–16 个字符'],
    ['oldpass12', 'newpass12', 'newpass21', '两次输入的新密码不一致'],
  ])('%j %j %j: "%s" and nothing is sent', async (current, next, confirmation, error) => {
    const w = page()
    await submit(w, current, next, confirmation)
    expect(text(w, '.security-password-error')).toBe(error)
    expect(service.requests).toEqual([])
  })

  it.each([
    ['success', { data: { changed: true } }, '', '密码已修改，其他设备需要重新登录'],
    ['a wrong current password', { status: 400, error: { code: 'INVALID_CURRENT_PASSWORD', message: 'wrong' } }, '当前密码不正确', ''],
    ['another refusal', { status: 400, error: { code: 'WEAK_PASSWORD', message: '密码过于简单' } }, '密码过于简单', ''],
  ])('%s', async (_name, answer, error, message) => {
    service.on('POST /v1/account/password/change', answer)
    const w = page()
    await submit(w, 'oldpass12', 'newpass12', 'newpass12')
    expect(service.bodies('POST /v1/account/password/change')).toEqual([{ currentPassword: 'oldpass12', newPassword: 'newpass12' }])
    expect(text(w, '.security-password-error')).toBe(error)
    expect(text(w, '.security-password-message')).toBe(message)
    expect((w.get('.security-current-password').element as HTMLInputElement).value).toBe(message ? '' : 'oldpass12')
  })
})

it('signed out: the forms are disabled and the page says to sign in again', async () => {
  await useAccountSessionStore().logout(false)
  const w = page()
  await flushPromises()
  expect(text(w, '.security-identifier')).toBe('请重新登录后操作')
  expect(w.get('.security-phone').attributes('disabled')).toBeDefined()
  expect(w.get('.security-open-closure').attributes('disabled')).toBeDefined()
})
