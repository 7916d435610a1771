// The data-ownership dialog against a fake shell, and the legal document dialog.
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import DataOwnershipDialog from '../../src/account/DataOwnershipDialog.vue'
import LegalDocumentDialog from '../../src/account/LegalDocumentDialog.vue'
import type { AccountDataActivation } from '../../src/bridge/account-data'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

afterEach(() => removeFakeBridge())

const ready: AccountDataActivation = { status: 'ready', todoCount: 3, noteCount: 1, attachmentCount: 0 }
const summary = (status: string): AccountDataActivation =>
  ({ status, todoCount: 12, noteCount: 4, attachmentCount: 7 }) as AccountDataActivation

function shell(): FakeBridge {
  const fake = installFakeBridge()
  for (const cmd of ['claim_legacy_account_data', 'claim_qa_account_data', 'claim_account_recovery_data', 'dismiss_account_recovery_data']) {
    fake.answer(cmd, ready)
  }
  fake.answer('deactivate_account_data', null)
  return fake
}

describe('DataOwnershipDialog', () => {
  it('shows the title and the three counts', () => {
    shell()
    const wrapper = mount(DataOwnershipDialog, { props: { summary: summary('claim_required') } })
    expect(wrapper.get('h1').text()).toBe('发现这台电脑上的原有内容')
    expect(wrapper.findAll('.ownership-counts li').map((item) => item.text())).toEqual(['12待办', '4便签', '7图片'])
  })

  it.each([
    ['claim_required', 'claim_legacy_account_data', { qaSubject: 'qa-1' }],
    ['qa_migration_required', 'claim_qa_account_data', {}],
    ['account_recovery_required', 'claim_account_recovery_data', {}],
  ])('%s: "恢复到当前账号" calls %s and hands the activation on', async (status, cmd, args) => {
    const fake = shell()
    const wrapper = mount(DataOwnershipDialog, { props: { summary: summary(status), qaSubject: 'qa-1' } })
    await wrapper.get('.ownership-claim').trigger('click')
    await flushPromises()
    expect(fake.calls).toEqual([{ cmd, args }])
    expect(wrapper.emitted('resolved')).toEqual([[ready]])
  })

  it.each([
    ['claim_required', '暂不处理', 'deactivate_account_data', 'declined'],
    ['qa_migration_required', '暂不处理', 'deactivate_account_data', 'declined'],
    ['account_recovery_required', '使用当前数据', 'dismiss_account_recovery_data', 'resolved'],
  ])('%s: "%s" calls %s and emits %s', async (status, label, cmd, event) => {
    const fake = shell()
    const wrapper = mount(DataOwnershipDialog, { props: { summary: summary(status) } })
    const decline = wrapper.get('.ownership-decline')
    expect(decline.text()).toBe(label)
    await decline.trigger('click')
    await flushPromises()
    expect(fake.calls.map((call) => call.cmd)).toEqual([cmd])
    expect(wrapper.emitted(event)).toHaveLength(1)
  })

  it('without a summary offers only "返回登录", and shows the host\'s error', async () => {
    const fake = shell()
    const wrapper = mount(DataOwnershipDialog, { props: { summary: null, error: '账号数据读取失败，已停止加载以保护原数据' } })
    expect(wrapper.get('h1').text()).toBe('暂时无法打开数据空间')
    expect(wrapper.find('.ownership-claim').exists()).toBe(false)
    expect(wrapper.get('[role="alert"]').text()).toBe('账号数据读取失败，已停止加载以保护原数据')
    await wrapper.get('.ownership-decline').trigger('click')
    await flushPromises()
    expect(fake.calls.map((call) => call.cmd)).toEqual(['deactivate_account_data'])
    expect(wrapper.emitted('declined')).toHaveLength(1)
  })

  it('keeps the view with the refusal and takes one answer at a time', async () => {
    const fake = shell()
    let release: (value: unknown) => void = () => {}
    fake.answer('claim_legacy_account_data', () => new Promise((resolve) => (release = resolve)))
    const wrapper = mount(DataOwnershipDialog, { props: { summary: summary('claim_required') } })
    await wrapper.get('.ownership-claim').trigger('click')
    await wrapper.get('.ownership-claim').trigger('click')
    await wrapper.get('.ownership-decline').trigger('click')
    expect(wrapper.get('.ownership-claim').attributes('disabled')).toBeDefined()
    release(Promise.reject('正在录音，请先结束录音'))
    await flushPromises()
    expect(fake.calls.map((call) => call.cmd)).toEqual(['claim_legacy_account_data'])
    expect(wrapper.get('[role="alert"]').text()).toBe('正在录音，请先结束录音')
    expect(wrapper.emitted('resolved')).toBeUndefined()
    expect(wrapper.get('.ownership-claim').attributes('disabled')).toBeUndefined()
  })
})

describe('LegalDocumentDialog', () => {
  it.each([
    ['agreement', '用户协议'],
    ['privacy', '隐私政策'],
  ] as const)('%s: title, effective date, and a marked place for the owner\'s text', async (document, title) => {
    const wrapper = mount(LegalDocumentDialog, { props: { document }, attachTo: globalThis.document.body })
    expect(wrapper.get('h2').text()).toBe(title)
    expect(wrapper.get('.legal-effective').text()).toBe('生效日期：2026-09-06')
    expect(wrapper.find('[data-owner-text="pending"]').exists()).toBe(true)
    await wrapper.get('.legal-close').trigger('click')
    expect(wrapper.emitted('close')).toHaveLength(1)
    wrapper.unmount()
  })
})
