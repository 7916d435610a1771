// Closing the account: the closure dialog against a scripted host, and the closing sequence against
// scripted steps.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import AccountClosureDialog from '../../src/account/AccountClosureDialog.vue'
import { AuthApiError } from '../../src/account'
import { closeAccount, sendAccountClosureCode, type ClosureHost, type ClosureRequest, type ClosureSteps } from '../../src/account/closure-flow'
import { appPrompt, answerPrompt } from '../../src/shell/prompt'

const challenge = '0123456789abcdef0123456789abcdef'

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  if (appPrompt.value) answerPrompt(true)
  vi.useRealTimers()
})

function host(overrides: Partial<ClosureHost> = {}): ClosureHost {
  return {
    send: vi.fn().mockResolvedValue({ challenge, retryAfterSeconds: 60 }),
    confirm: vi.fn().mockResolvedValue({ closed: true, warnings: [] }),
    exportBackup: vi.fn().mockResolvedValue('备份已保存，包含完整备份。'),
    ...overrides,
  }
}

function dialog(closureHost: ClosureHost): VueWrapper {
  wrapper = mount(AccountClosureDialog, { props: { host: closureHost }, attachTo: document.body })
  return wrapper
}

const text = (w: VueWrapper, selector: string) => (w.find(selector).exists() ? w.get(selector).text() : '')

describe('AccountClosureDialog', () => {
  it('gets a code, counts down " 秒后重试", and confirms with the choices made', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] })
    const h = host()
    const w = dialog(h)
    expect(w.get('.closure-confirm').attributes('disabled')).toBeDefined()
    await w.get('.closure-send').trigger('click')
    await flushPromises()
    expect(text(w, '.closure-send')).toBe('60 秒后重试')
    vi.advanceTimersByTime(59_000)
    await flushPromises()
    expect(text(w, '.closure-send')).toBe('1 秒后重试')
    vi.advanceTimersByTime(1000)
    await flushPromises()
    expect(text(w, '.closure-send')).toBe('获取验证码')

    await w.get('.closure-code').setValue('12345')
    expect(w.get('.closure-confirm').attributes('disabled')).toBeDefined()
    await w.get('.closure-code').setValue('123456')
    await w.get('.closure-clear').setValue(true)
    await w.get('.closure-uninstall').trigger('click')
    await flushPromises()
    expect(h.confirm).toHaveBeenCalledWith({ challenge, code: '123456', clearLocalData: true, uninstall: true } satisfies ClosureRequest)
    expect(w.emitted('closed')).toEqual([[{ closed: true, warnings: [] }]])
    expect(appPrompt.value).toBeNull()
  })

  it('collects the problems after a confirmed closure under "账号已注销"', async () => {
    const w = dialog(host({ confirm: vi.fn().mockResolvedValue({ closed: true, warnings: ['本机数据处理未完成：磁盘已满', '无法找到安装目录'] }) }))
    await w.get('.closure-send').trigger('click')
    await flushPromises()
    await w.get('.closure-code').setValue('123456')
    await w.get('.closure-confirm').trigger('click')
    await flushPromises()
    expect(appPrompt.value).toMatchObject({ title: '账号已注销', message: '本机数据处理未完成：磁盘已满\n无法找到安装目录', kind: 'notice' })
  })

  it.each([
    ['a 404 of the closure service', new AuthApiError('ENDPOINT_UNAVAILABLE', '账号服务接口暂不可用（HTTP 404），请稍后重试或反馈此问题', 404), /暂不支持在应用内自助注销账号，请发送邮件至 \S+@\S+ 联系客服办理。/],
    ['an incomplete answer', new AuthApiError('INVALID_RESPONSE', '注销验证码服务返回内容不完整，请稍后重试'), /^注销验证码服务返回内容不完整，请稍后重试$/],
    ['a signed-out window', '请重新登录后操作', /^请重新登录后操作$/],
  ])('sending: %s', async (_name, failure, shown) => {
    const w = dialog(host({ send: vi.fn().mockRejectedValue(failure) }))
    await w.get('.closure-send').trigger('click')
    await flushPromises()
    expect(text(w, '.closure-error')).toMatch(shown)
    expect(text(w, '.closure-send')).toBe('获取验证码')
  })

  it('offers the backup and shows its refusal or its result', async () => {
    const refused = dialog(host({ exportBackup: vi.fn().mockRejectedValue('Command migration_backup_info not found') }))
    await refused.get('.closure-backup').trigger('click')
    await flushPromises()
    expect(text(refused, '.closure-error')).toBe('Command migration_backup_info not found')
    refused.unmount()
    const done = dialog(host())
    await done.get('.closure-backup').trigger('click')
    await flushPromises()
    expect(text(done, '.closure-message')).toBe('备份已保存，包含完整备份。')
  })
})

describe('closing the account', () => {
  function steps(overrides: Partial<ClosureSteps> = {}): ClosureSteps & { log: string[] } {
    const log: string[] = []
    const step = (name: string) => async () => void log.push(name)
    return {
      log,
      signedInUserId: () => 'u1',
      deviceId: () => 'device-1',
      sendClosureCode: async () => ({ challenge, retryAfterSeconds: 60 }),
      confirmClosure: async (...args) => (log.push(`confirm ${args.join(' ')}`), { closed: true, userId: 'u1' }),
      saveEverything: async () => (log.push('save'), true),
      forbidEdits: () => void log.push('forbid edits'),
      clearClosedAccountProfile: step('clear'),
      deactivateAccountData: step('unmount'),
      unloadProfile: () => void log.push('unload'),
      signOutForgettingPassword: step('sign out'),
      launchUninstaller: step('uninstall'),
      ...overrides,
    }
  }
  const request = (changes: Partial<ClosureRequest> = {}): ClosureRequest => ({ challenge, code: '123456', clearLocalData: false, uninstall: false, ...changes })

  it.each([
    [request(), ['unmount']],
    [request({ clearLocalData: true }), ['clear']],
    [request({ clearLocalData: true, uninstall: true }), ['clear', 'uninstall']],
  ])('%j runs the steps in order', async (req, local) => {
    const s = steps()
    expect(await closeAccount(s, req)).toEqual({ closed: true, warnings: [] })
    const [first, ...rest] = local
    expect(s.log).toEqual(['save', `confirm device-1 ${challenge} 123456 u1`, 'forbid edits', first, 'unload', 'sign out', ...rest.filter((x) => x === 'uninstall')])
  })

  it.each([
    ['signed out', steps({ signedInUserId: () => null }), request(), '请重新登录后操作'],
    ['no challenge', steps(), request({ challenge: '' }), '请重新获取注销验证码'],
    ['a five-digit code', steps(), request({ code: '12345' }), '请重新获取注销验证码'],
    ['edits that cannot be saved', steps({ saveEverything: async () => false }), request(), '请保存当前内容后重试'],
    ['a failing save', steps({ saveEverything: () => Promise.reject('磁盘已满') }), request(), '请保存当前内容后重试'],
    ['a closure for another account', steps({ confirmClosure: async () => ({ closed: true, userId: 'u2' }) }), request(), '账号服务尚未确认注销，请稍后核对'],
    ['an unconfirmed closure', steps({ confirmClosure: async () => ({ closed: false, userId: 'u1' }) }), request(), '账号服务尚未确认注销，请稍后核对'],
  ])('refuses with %s and touches nothing local', async (_name, s, req, error) => {
    await expect(closeAccount(s, req)).rejects.toBe(error)
    expect(s.log.filter((entry) => ['forbid edits', 'clear', 'unmount', 'unload', 'sign out', 'uninstall'].includes(entry))).toEqual([])
  })

  it('goes through every local step and gathers their problems', async () => {
    const s = steps({
      clearClosedAccountProfile: () => Promise.reject('账号服务尚未确认注销'),
      signOutForgettingPassword: () => Promise.reject('钥匙串不可用'),
      launchUninstaller: () => Promise.reject('无法找到安装目录'),
    })
    const result = await closeAccount(s, request({ clearLocalData: true, uninstall: true }))
    expect(result.warnings).toEqual(['本机数据处理未完成：账号服务尚未确认注销', '本机登录凭据清理未完成：钥匙串不可用', '无法找到安装目录'])
    expect(s.log).toEqual(['save', `confirm device-1 ${challenge} 123456 u1`, 'forbid edits', 'unmount', 'unload'])
  })

  it('sends the code only while signed in, for the signed-in account', async () => {
    const send = vi.fn().mockResolvedValue({ challenge, retryAfterSeconds: 60 })
    await expect(sendAccountClosureCode(steps({ sendClosureCode: send }))).resolves.toEqual({ challenge, retryAfterSeconds: 60 })
    expect(send).toHaveBeenCalledWith('device-1', 'u1')
    await expect(sendAccountClosureCode(steps({ signedInUserId: () => null }))).rejects.toBe('请重新登录后操作')
  })
})
