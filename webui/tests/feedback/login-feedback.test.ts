// The login screen's feedback dialog: the contact check, the connection report it sends under the
// login scope, its three outcomes, and a screen that changed before sending.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { installFakeIndexedDB, type FakeIndexedDB } from '../fake-indexeddb'
import type { FeedbackEntry } from '../../src/feedback/types'
import type { LoginFeedbackContext } from '../../src/feedback/login-feedback'

const submit = vi.fn<(entry: FeedbackEntry) => Promise<Record<string, unknown>>>()
vi.mock('../../src/feedback/client', () => ({ submit: (e: FeedbackEntry) => submit(e) }))

const { checkContactEmail, resetLoginFeedbackId } = await import('../../src/feedback/login-feedback')
const { readOutboxEntries, resetOutboxDatabase } = await import('../../src/feedback/outbox-storage')
const LoginFeedbackDialog = (await import('../../src/feedback/LoginFeedbackDialog.vue')).default

const TRACE = '0123456789abcdef0123456789abcdef'
const context = (changes: Partial<LoginFeedbackContext> = {}): LoginFeedbackContext => ({
  scene: 'login',
  method: 'password',
  code: 'CONNECT_ERROR',
  message: '未能建立到登录服务的连接',
  traceId: TRACE,
  ...changes,
})

let bridge: FakeBridge
let db: FakeIndexedDB

beforeEach(() => {
  bridge = installFakeBridge()
  bridge.answer('get_account_verification_diagnostics', { appVersion: '1.0.33', events: [{ event: 'auth.request_failed' }] })
  bridge.answer('get_feedback_environment', { os: 'macos', arch: 'x86_64', osVersion: '12', webviewSource: 'system-webkit' })
  db = installFakeIndexedDB()
  resetOutboxDatabase()
  resetLoginFeedbackId()
  localStorage.clear()
  submit.mockReset()
})

afterEach(() => {
  removeFakeBridge()
  vi.restoreAllMocks()
})

async function send(wrapper: ReturnType<typeof mount>, email: string): Promise<string> {
  await wrapper.find('input[name="contact"]').setValue(email)
  await wrapper.find('form').trigger('submit')
  await flushPromises()
  await vi.waitFor(() => expect(wrapper.find('[role="status"], [role="alert"]').exists()).toBe(true))
  return wrapper.find('[role="status"], [role="alert"]').text()
}

describe('the contact e-mail', () => {
  it.each([
    ['', '请填写联系邮箱。'],
    ['   ', '请填写联系邮箱。'],
    ['user', '邮箱格式不正确，请检查后重试。'],
    ['user@host', '邮箱格式不正确，请检查后重试。'],
    ['a b@c.cn', '邮箱格式不正确，请检查后重试。'],
    [`${'a'.repeat(96)}@b.cn`, '邮箱格式不正确，请检查后重试。'],
    [' user@mail.example.cn ', ''],
  ])('%j gives %j', (email, refusal) => {
    expect(checkContactEmail(email)).toBe(refusal)
  })

  it('is checked before anything is collected or sent', async () => {
    const wrapper = mount(LoginFeedbackDialog, { props: { context: context() } })
    expect(await send(wrapper, 'nobody')).toBe('邮箱格式不正确，请检查后重试。')
    expect(bridge.calls).toEqual([])
    expect(submit).not.toHaveBeenCalled()
  })
})

describe('sending', () => {
  it('sends the connection report at once under the login scope', async () => {
    submit.mockResolvedValue({ accepted: true, feedbackId: 'DIAG-1' })
    const wrapper = mount(LoginFeedbackDialog, { props: { context: context({ scene: 'register' }) } })
    expect(await send(wrapper, 'user@mail.cn')).toBe('已反馈，连接诊断已提交。')
    expect(bridge.calls.find((c) => c.cmd === 'get_account_verification_diagnostics')?.args).toEqual({ tracePrefix: TRACE })
    const sent = submit.mock.calls[0][0]
    expect(sent).toMatchObject({
      title: '登录连接诊断',
      description: '登录页面连接异常：CONNECT_ERROR',
      contact: 'user@mail.cn',
      loginDiagnostic: { scene: 'register', installationId: localStorage.getItem('pemblor-diagnostic-installation-id') },
      diagnostics: {
        title: '登录连接诊断',
        description: '登录页面连接异常：CONNECT_ERROR',
        verification: { events: [{ event: 'auth.request_failed' }] },
        environment: { os: 'macos', osVersion: '12' },
      },
    })
    expect(await readOutboxEntries('login-diagnostics')).toEqual([])
  })

  it('keeps a report the service did not take, under the same id while the screen stays the same', async () => {
    submit.mockRejectedValue(new Error('登录服务连接未建立'))
    const first = mount(LoginFeedbackDialog, { props: { context: context({ traceId: 'not-a-trace' }) } })
    expect(await send(first, 'user@mail.cn')).toBe('反馈已保存在本机，联网后自动提交；当前后台尚未收到。')
    expect(bridge.calls.find((c) => c.cmd === 'get_account_verification_diagnostics')?.args).toEqual({})
    const again = mount(LoginFeedbackDialog, { props: { context: context({ traceId: 'not-a-trace' }) } })
    await send(again, 'user@mail.cn')
    const other = mount(LoginFeedbackDialog, { props: { context: context({ code: 'DNS_ERROR' }) } })
    await send(other, 'user@mail.cn')
    const ids = submit.mock.calls.map(([entry]) => entry.id)
    expect(ids[1]).toBe(ids[0])
    expect(ids[2]).not.toBe(ids[0])
    expect((await readOutboxEntries('login-diagnostics')).map((e) => e.id).sort()).toEqual([ids[0], ids[2]].sort())
  })

  it('says the report was not submitted when nothing could keep it', async () => {
    db.broken = true
    vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new Error('quota')
    })
    submit.mockRejectedValue(new Error('offline'))
    const wrapper = mount(LoginFeedbackDialog, { props: { context: context() } })
    expect(await send(wrapper, 'user@mail.cn')).toBe('反馈暂未提交，请稍后重试。')
  })

  it('sends nothing when the login screen changed meanwhile', async () => {
    let answer!: (value: unknown) => void
    bridge.answer('get_account_verification_diagnostics', () => new Promise((resolve) => (answer = resolve)))
    const wrapper = mount(LoginFeedbackDialog, { props: { context: context() } })
    await wrapper.find('input[name="contact"]').setValue('user@mail.cn')
    await wrapper.find('form').trigger('submit')
    await vi.waitFor(() => expect(answer).toBeDefined())
    await wrapper.setProps({ context: context({ code: 'INVALID_CODE', message: '验证码错误' }) })
    answer({ events: [] })
    await flushPromises()
    await vi.waitFor(() => expect(wrapper.find('[role="status"]').text()).toBe('登录页面已变化，未提交反馈'))
    expect(submit).not.toHaveBeenCalled()
  })
})
