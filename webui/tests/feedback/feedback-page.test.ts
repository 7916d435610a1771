// The feedback page's logic: drafts, submitting through the outbox, follow-ups and the account
// changing under it. The service is a mocked feedback client; the outbox is real, on a fake database.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { installFakeIndexedDB } from '../fake-indexeddb'
import { pngBlob } from './entries'
import type { FeedbackAttachment, FeedbackEntry, FeedbackItem } from '../../src/feedback/types'

const service = {
  submit: vi.fn<(entry: FeedbackEntry) => Promise<Record<string, unknown>>>(),
  listFeedback: vi.fn<() => Promise<FeedbackItem[]>>(),
  postFeedbackMessage: vi.fn<(id: string, content: string, key: string, images: FeedbackAttachment[]) => Promise<void>>(),
  setFeedbackStatus: vi.fn<(id: string, status: string) => Promise<void>>(),
}
vi.mock('../../src/feedback/client', () => ({
  submit: (e: FeedbackEntry) => service.submit(e),
  listFeedback: () => service.listFeedback(),
  postFeedbackMessage: (id: string, content: string, key: string, images: FeedbackAttachment[]) => service.postFeedbackMessage(id, content, key, images),
  setFeedbackStatus: (id: string, status: string) => service.setFeedbackStatus(id, status),
}))

const { useFeedbackPage } = await import('../../src/feedback/feedback-page')
const { resetOutboxDatabase } = await import('../../src/feedback/outbox-storage')

const DRAFT_KEY = 'velmora-feedback-draft-v1:user-1'
const item = (feedbackId: string): FeedbackItem => ({ feedbackId, title: feedbackId, kind: 'problem', status: 'new', statusLabel: '未解决', createdAt: '', updatedAt: '' })

function mountPage(scopeName = 'user-1') {
  const scope = ref(scopeName)
  const accepted: FeedbackItem[][] = []
  const effects = effectScope()
  const page = effects.run(() => useFeedbackPage({ scope, diagnostics: () => ({ appVersion: '1.0.33' }), acceptItems: (items) => accepted.push(items) }))!
  return { page, scope, accepted, stop: () => effects.stop() }
}

beforeEach(() => {
  installFakeIndexedDB()
  resetOutboxDatabase()
  localStorage.clear()
  for (const fn of Object.values(service)) fn.mockReset()
  service.listFeedback.mockResolvedValue([])
})

afterEach(() => vi.restoreAllMocks())

describe('drafts', () => {
  it('restores the scope draft on opening and saves every change', async () => {
    localStorage.setItem(DRAFT_KEY, JSON.stringify({ kind: 'suggestion', title: '旧标题', impact: '锦上添花' }))
    const { page } = mountPage()
    await page.open()
    expect(page.form).toMatchObject({ kind: 'suggestion', title: '旧标题', impact: '锦上添花', description: '' })
    page.form.description = '新的描述'
    page.setKind('problem')
    expect(JSON.parse(localStorage.getItem(DRAFT_KEY)!)).toMatchObject({ kind: 'problem', description: '新的描述', impact: '' })
  })

  it('removes an unreadable draft', async () => {
    localStorage.setItem(DRAFT_KEY, '{broken')
    const { page } = mountPage()
    await page.open()
    expect(page.form.title).toBe('')
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull()
  })
})

describe('submitting', () => {
  it.each([
    ['an empty title', { title: '  ', description: '有描述' }, 0, 'title', '请填写一个便于辨认的标题'],
    ['no description and no image', { title: '标题', description: ' ' }, 0, 'description', '请填写问题描述或粘贴图片'],
  ])('stops at %s and names the field to focus', async (_case, fields, _images, field, message) => {
    const { page } = mountPage()
    await page.open()
    Object.assign(page.form, fields)
    expect(await page.submitReport()).toBe(field)
    expect(page.fieldErrors[field as 'title' | 'description']).toBe(message)
    expect(service.submit).not.toHaveBeenCalled()
  })

  it('sends a report with only an image, takes the service id and reloads the list', async () => {
    const { page, accepted } = mountPage()
    await page.open()
    page.form.title = '  截图问题 '
    page.pasteReportImages([new File([pngBlob()], '', { type: 'image/png' })])
    service.submit.mockResolvedValue({ feedbackId: 'FB-1' })
    service.listFeedback.mockResolvedValue([item('FB-1')])
    expect(await page.submitReport()).toBeNull()
    const sent = service.submit.mock.calls[0][0]
    expect(sent).toMatchObject({ title: '截图问题', status: 'sending', diagnostics: { appVersion: '1.0.33' } })
    expect(sent.id).toMatch(/^LOCAL-\d{14}-[0-9A-F]{4}$/)
    expect(sent.diagnostics.environment).toMatchObject({ devicePixelRatio: expect.any(Number) })
    expect(sent.attachments.map((image) => image.name)).toEqual(['截图.png'])
    expect(page.result.value).toMatchObject({ sent: true, message: '反馈已发送成功', entry: { id: 'FB-1', status: 'sent' } })
    expect(page.queuedCount.value).toBe(0)
    expect(accepted.at(-1)).toEqual([item('FB-1')])
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull()
  })

  it('keeps a report that cannot be sent: counted, draft removed, and no new draft until the user goes on', async () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false)
    const { page } = mountPage()
    await page.open()
    Object.assign(page.form, { title: '离线', description: '断网时写的' })
    service.submit.mockRejectedValue(new Error(''))
    await page.submitReport()
    expect(page.result.value).toMatchObject({ sent: false, message: '暂时无法连接反馈服务；反馈已保存在本机，将在联网或重新登录后自动重试' })
    expect(page.queuedCount.value).toBe(1)
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull()
    page.form.contact = 'a@b.cn'
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull()

    page.continueFeedback()
    expect(page.form.title).toBe('')
    expect(page.result.value).toBeNull()
    page.form.title = '下一条'
    expect(JSON.parse(localStorage.getItem(DRAFT_KEY)!).title).toBe('下一条')
  })

  it('tries the queued reports again when the page opens', async () => {
    const first = mountPage()
    await first.page.open()
    Object.assign(first.page.form, { title: '稍后发送', description: '描述' })
    service.submit.mockRejectedValueOnce(new Error('反馈网络连接失败，请稍后重试；待发送内容会保留'))
    await first.page.submitReport()
    expect(first.page.result.value?.message).toBe('反馈网络连接失败，请稍后重试；待发送内容会保留；反馈已保存在本机，将在联网或重新登录后自动重试')
    first.stop()

    // The retry time has come.
    vi.useFakeTimers({ now: Date.now() + 16_000, toFake: ['Date'] })
    service.submit.mockResolvedValue({ feedbackId: 'FB-2' })
    const second = mountPage()
    await second.page.open()
    vi.useRealTimers()
    expect(service.submit).toHaveBeenCalledTimes(2)
    expect(second.page.queuedCount.value).toBe(0)
  })
})

describe('follow-ups and status', () => {
  it('refuses one character without an image and sends it with one', async () => {
    const { page } = mountPage()
    await page.open()
    const draft = page.followUpOf('FB-1')
    draft.text = '好'
    await page.sendFollowUp('FB-1')
    expect(draft.error).toBe('请输入 2–1000 字的补充内容，或添加截图')
    expect(service.postFeedbackMessage).not.toHaveBeenCalled()

    page.pasteFollowUpImages('FB-1', [new File([pngBlob()], 'x.png', { type: 'image/png' })])
    service.postFeedbackMessage.mockResolvedValue()
    await page.sendFollowUp('FB-1')
    expect(service.postFeedbackMessage).toHaveBeenCalledWith('FB-1', '好', expect.any(String), [expect.objectContaining({ name: 'x.png' })])
    expect(page.followUpOf('FB-1')).toMatchObject({ text: '', images: [], key: null })
  })

  it('retries a failed follow-up under the same key and keeps the words', async () => {
    const { page } = mountPage()
    await page.open()
    const draft = page.followUpOf('FB-1')
    draft.text = '补充一些信息'
    service.postFeedbackMessage.mockRejectedValueOnce(new Error('')).mockResolvedValueOnce()
    await page.sendFollowUp('FB-1')
    expect(draft.error).toBe('发送失败，内容已保留，请重试')
    expect(draft.text).toBe('补充一些信息')
    await page.sendFollowUp('FB-1')
    const [first, second] = service.postFeedbackMessage.mock.calls
    expect(second[2]).toBe(first[2])
  })

  it('shows a failed status change with its text', async () => {
    const { page } = mountPage()
    await page.open()
    service.setFeedbackStatus.mockRejectedValueOnce(new Error(''))
    await page.changeStatus('FB-1', 'resolved')
    expect(page.statusError.value).toBe('状态保存失败，请稍后重试')
    service.setFeedbackStatus.mockResolvedValueOnce()
    await page.changeStatus('FB-1', 'resolved')
    expect(page.statusError.value).toBe('')
    expect(service.listFeedback).toHaveBeenCalledTimes(2)
  })
})

describe('the account changing', () => {
  it('empties the page, drops the previous account list and reads the new one', async () => {
    const { page, scope } = mountPage()
    let answerOld!: (items: FeedbackItem[]) => void
    service.listFeedback.mockReturnValueOnce(new Promise((resolve) => (answerOld = resolve))).mockResolvedValueOnce([item('NEW')])
    void page.open()
    await vi.waitFor(() => expect(service.listFeedback).toHaveBeenCalledTimes(1))
    page.openThread('OLD')
    page.followUpOf('OLD').text = '旧账号的补充'
    scope.value = 'user-2'
    await nextTick()
    answerOld([item('OLD')])
    await vi.waitFor(() => expect(page.items.value).toEqual([item('NEW')]))
    expect(page.view.value).toBe('submit')
    expect(page.followUpOf('OLD').text).toBe('')
  })
})
