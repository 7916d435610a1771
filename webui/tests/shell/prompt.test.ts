// The app-wide prompt: one at a time, never queued, progress only removed by hideProgress.
import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import PromptDialog from '../../src/shell/PromptDialog.vue'
import { answerPrompt, appPrompt, confirmAction, hideProgress, showNotice, showProgress } from '../../src/shell/prompt'

afterEach(() => {
  hideProgress()
  answerPrompt(false)
  document.body.innerHTML = ''
})

describe('prompt', () => {
  it('answers the pending confirm with the given value, with its defaults', async () => {
    const answer = confirmAction('删除这条待办？', undefined, undefined, ['附件也会删除'])
    expect(appPrompt.value).toEqual({ message: '删除这条待办？', accept: '确定', title: '确认操作', kind: 'confirm', details: ['附件也会删除'] })
    answerPrompt(true)
    await expect(answer).resolves.toBe(true)
    expect(appPrompt.value).toBeNull()
  })

  it('does not queue: a confirm asked while a notice waits answers false and shows nothing new', async () => {
    const notice = showNotice('已保存')
    expect(appPrompt.value).toMatchObject({ kind: 'notice', accept: '知道了', title: '提示' })
    await expect(confirmAction('继续？')).resolves.toBe(false)
    await expect(showNotice('第二条')).resolves.toBeUndefined()
    expect(appPrompt.value?.message).toBe('已保存')
    answerPrompt(true)
    await expect(notice).resolves.toBeUndefined()
  })

  it('keeps a progress prompt until hideProgress; a confirm it replaces counts as declined', async () => {
    const confirm = confirmAction('导出？')
    showProgress('正在导出')
    await expect(confirm).resolves.toBe(false)
    answerPrompt(true)
    expect(appPrompt.value).toEqual({ message: '正在导出', accept: '', title: '请稍候', kind: 'progress' })
    // While progress shows, a confirm may be asked and replaces it; hideProgress then leaves the confirm.
    const next = confirmAction('覆盖文件？')
    hideProgress()
    expect(appPrompt.value?.kind).toBe('confirm')
    answerPrompt(true)
    await expect(next).resolves.toBe(true)
  })

  it('renders the dialog: buttons answer, Escape declines a confirm, progress has no button', async () => {
    const wrapper = mount(PromptDialog, { attachTo: document.body })
    const answer = confirmAction('清空回收站？', '清空', '回收站')
    await flushPromises()
    expect(wrapper.find('.app-prompt-title').text()).toBe('回收站')
    expect(document.activeElement?.textContent).toBe('清空')
    await wrapper.find('.app-prompt').trigger('keydown', { key: 'Escape' })
    await expect(answer).resolves.toBe(false)
    showProgress('正在清空')
    await flushPromises()
    expect(wrapper.findAll('button')).toHaveLength(0)
    wrapper.unmount()
  })
})
