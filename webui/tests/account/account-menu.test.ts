// The account menu against a fake account service: the nickname's sources and edits, and its entries.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import AccountMenu from '../../src/account/AccountMenu.vue'
import { hasRegionClearingOverlay } from '../../src/shell/overlays'
import { onSettingsPageRequested } from '../../src/shell/settings-page-request'
import { removeFakeBridge } from '../fake-bridge'
import { installFakeAccountService, type FakeAccountService } from './fake-account-service'

let service: FakeAccountService
let wrapper: VueWrapper | null = null

beforeEach(() => {
  localStorage.clear()
  service = installFakeAccountService()
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  removeFakeBridge()
})

async function openMenu(): Promise<VueWrapper> {
  wrapper = mount(AccountMenu, { global: { plugins: [service.pinia] }, attachTo: document.body })
  await flushPromises()
  await wrapper.get('.account-menu-trigger').trigger('click')
  await flushPromises()
  return wrapper
}

async function editNickname(menu: VueWrapper, text: string): Promise<void> {
  await menu.get('.account-nickname').trigger('dblclick')
  await menu.get('.account-nickname-input').setValue(text)
  await menu.get('.account-nickname-input').trigger('keydown', { key: 'Enter' })
  await flushPromises()
}

describe('AccountMenu', () => {
  it('counts as a menu over the panel only while it is open', async () => {
    wrapper = mount(AccountMenu, { global: { plugins: [service.pinia] }, attachTo: document.body })
    await flushPromises()
    expect(hasRegionClearingOverlay()).toBe(false)
    await wrapper.get('.account-menu-trigger').trigger('click')
    expect(hasRegionClearingOverlay()).toBe(true)
    await wrapper.get('.account-menu-trigger').trigger('click')
    expect(hasRegionClearingOverlay()).toBe(false)
  })

  it('signed out: shows "未登录", no "退出登录", and refuses a nickname edit', async () => {
    const menu = await openMenu()
    expect(menu.get('.account-menu-name').text()).toBe('未登录')
    expect(menu.findAll('[role="menuitem"]').map((item) => item.text())).toEqual(['设置', '关闭应用'])
    await editNickname(menu, '小明')
    expect(menu.get('.account-menu-error').text()).toBe('请登录后修改昵称')
    expect(service.requests).toEqual([])
  })

  it.each([
    ['the service\'s nickname replaces the local one', { userId: 'u1', nickname: '远程' }, '本地', '远程', []],
    ['an empty profile takes the local nickname by saving it', { userId: 'u1', nickname: '' }, '本地', '本地', [{ nickname: '本地', expectedUserId: 'u1' }]],
    ['an answer for another account changes nothing', { userId: 'u2', nickname: '别人' }, '本地', '本地', []],
  ])('%s', async (_name, profile, local, shown, saves) => {
    localStorage.setItem('pemblor-nickname:u1', local)
    let stored = profile
    service.on('GET /v1/account/profile', () => ({ data: stored }))
    service.on('POST /v1/account/profile', (body) => {
      stored = { userId: String(body!.expectedUserId), nickname: String(body!.nickname) }
      return { data: stored }
    })
    await service.signIn('u1')
    const menu = await openMenu()
    expect(menu.get('.account-menu-name').text()).toBe(shown)
    expect(localStorage.getItem('pemblor-nickname:u1')).toBe(shown)
    expect(service.bodies('POST /v1/account/profile')).toEqual(saves)
    expect(menu.findAll('[role="menuitem"]').map((item) => item.text())).toEqual(['设置', '退出登录', '关闭应用'])
    expect(menu.get('.account-identifier').text()).toBe('138****0000')
  })

  it.each([
    ['a valid edit is saved and kept', '  新昵称 ', { data: { userId: 'u1', nickname: '新昵称' } }, '新昵称', ''],
    ['an answer that does not echo it fails', '新昵称', { data: { userId: 'u1', nickname: '旧' } }, '手机用户', '昵称保存失败，请重试'],
    ['an eleven-character name is refused before sending', '一二三四五六七八九十一', null, '手机用户', '昵称需为 1–10 个字符，不能包含换行'],
  ])('%s', async (_name, text, answer, shown, error) => {
    service.on('GET /v1/account/profile', { data: { userId: 'u1', nickname: null } })
    if (answer) service.on('POST /v1/account/profile', answer)
    await service.signIn('u1')
    const menu = await openMenu()
    await editNickname(menu, text)
    expect(menu.find('.account-menu-error').exists() ? menu.get('.account-menu-error').text() : '').toBe(error)
    if (!error) expect(menu.get('.account-nickname').text()).toBe(shown)
    expect(menu.get('.account-menu-name').text()).toBe(shown)
    expect(service.bodies('POST /v1/account/profile')).toEqual(answer ? [{ nickname: text.trim(), expectedUserId: 'u1' }] : [])
    expect(localStorage.getItem('pemblor-nickname:u1')).toBe(error ? null : shown)
  })

  it('ignores a profile answer overtaken by an edit', async () => {
    let answerProfile: (answer: { data: unknown }) => void = () => {}
    service.on('GET /v1/account/profile', () => new Promise((resolve) => (answerProfile = resolve)))
    service.on('POST /v1/account/profile', { data: { userId: 'u1', nickname: '我的' } })
    await service.signIn('u1')
    const menu = await openMenu()
    await editNickname(menu, '我的')
    answerProfile({ data: { userId: 'u1', nickname: '旧的' } })
    await flushPromises()
    expect(menu.get('.account-menu-name').text()).toBe('我的')
    expect(localStorage.getItem('pemblor-nickname:u1')).toBe('我的')
  })

  it('asks the panel for the settings page and the host to sign out or quit', async () => {
    service.on('GET /v1/account/profile', { data: { userId: 'u1', nickname: '' } })
    await service.signIn('u1')
    const menu = await openMenu()
    const pages: string[] = []
    const stop = onSettingsPageRequested((page) => pages.push(page))
    await menu.get('.account-menu-settings').trigger('click')
    stop()
    // The panel's settings launch opens the window (and reports a refusal), never the menu itself.
    expect(pages).toStrictEqual(['account'])
    expect(service.fake.calls.some((call) => call.cmd === 'show_settings_window')).toBe(false)
    expect(menu.find('[role="menu"]').exists()).toBe(false)
    await menu.get('.account-menu-trigger').trigger('click')
    await menu.get('.account-menu-sign-out').trigger('click')
    expect(menu.emitted('sign-out')).toHaveLength(1)
    expect(menu.find('[role="menu"]').exists()).toBe(false)
    await menu.get('.account-menu-trigger').trigger('click')
    await menu.get('.account-menu-quit').trigger('click')
    expect(menu.emitted('quit')).toHaveLength(1)
  })
})
