// The conversation views as the user sees them: notices, labels, previews and the "新回复" mark.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { effectScope, ref } from 'vue'
import { installFakeIndexedDB } from '../fake-indexeddb'
import type { FeedbackItem } from '../../src/feedback/types'

vi.mock('../../src/feedback/client', () => ({
  submit: vi.fn(),
  listFeedback: vi.fn(async () => []),
  postFeedbackMessage: vi.fn(),
  setFeedbackStatus: vi.fn(),
  loadFeedbackAttachment: vi.fn(() => new Promise(() => {})),
}))

const { useFeedbackPage } = await import('../../src/feedback/feedback-page')
const FeedbackThreadView = (await import('../../src/feedback/FeedbackThreadView.vue')).default
const FeedbackHistoryView = (await import('../../src/feedback/FeedbackHistoryView.vue')).default
const { conversationPreview } = await import('../../src/feedback/conversation')

const message = (id: string, role: string, content: string) => ({ id, role, content, createdAt: '2026-12-17T08:00:00Z', attachments: [] })

function conversation(feedbackId: string, changes: Partial<FeedbackItem> = {}): FeedbackItem {
  return {
    feedbackId,
    title: `标题 ${feedbackId}`,
    kind: 'problem',
    status: 'new',
    statusLabel: '未解决',
    createdAt: '2026-12-17T08:00:00Z',
    updatedAt: '2026-12-17T09:30:00Z',
    description: '第一次的描述',
    ...changes,
  }
}

function page() {
  return effectScope().run(() => useFeedbackPage({ scope: ref('user-1'), diagnostics: () => ({}), acceptItems: () => {} }))!
}

beforeEach(() => {
  installFakeIndexedDB()
  localStorage.clear()
})

describe('a thread', () => {
  it.each([
    ['a notice', 'NOTICE-1', false, '系统通知'],
    ['a conversation', 'FB-1', true, 'Pemblor回复'],
  ])('of %s', (_case, feedbackId, answerable, adminLabel) => {
    const feedbackPage = page()
    feedbackPage.openThread(feedbackId)
    const item = conversation(feedbackId, { messages: [message('m1', 'admin', '已处理'), message('m2', 'user', '谢谢')] })
    const wrapper = mount(FeedbackThreadView, { props: { page: feedbackPage, item } })
    expect(wrapper.findAll('.feedback-status-button').map((b) => b.text())).toEqual(answerable ? ['未解决', '处理中', '已解决'] : [])
    expect(wrapper.find('.feedback-follow-up').exists()).toBe(answerable)
    const labels = wrapper.findAll('.feedback-message-head span').map((s) => s.text())
    expect(labels).toEqual(['我 · 首次反馈', adminLabel, answerable ? '我 · 补充信息' : '系统通知'])
  })

  it.each([
    ['the old single answer', { reply: '老回复' }, 'Pemblor回复'],
    ['nothing yet', {}, '反馈已收到，等待处理。'],
  ])('without messages shows %s', (_case, changes, text) => {
    const feedbackPage = page()
    feedbackPage.openThread('FB-1')
    const wrapper = mount(FeedbackThreadView, { props: { page: feedbackPage, item: conversation('FB-1', changes) } })
    expect(wrapper.find('.feedback-messages').text()).toContain(text)
  })
})

describe('the history', () => {
  it.each([
    ['the last message by the service', { messages: [message('m1', 'user', '补充'), message('m2', 'admin', '已修复')] }, 'Pemblor：已修复'],
    ['the last message by the user', { messages: [message('m1', 'user', '补充')] }, '我：补充'],
    ['the old answer', { reply: '老回复' }, 'Pemblor：老回复'],
    ['the description', {}, '第一次的描述'],
    ['nothing', { description: '' }, '等待处理'],
  ])('previews %s', (_case, changes, preview) => {
    expect(conversationPreview(conversation('F', changes))).toBe(preview)
  })

  it('marks unread conversations "新回复" and names status and kind', () => {
    const feedbackPage = page()
    feedbackPage.items.value = [conversation('A', { kind: 'suggestion', statusLabel: '处理中' }), conversation('B')]
    feedbackPage.listLoaded.value = true
    const wrapper = mount(FeedbackHistoryView, { props: { page: feedbackPage, unreadIds: new Set(['B']), scrollTop: 0 } })
    const rows = wrapper.findAll('.feedback-conversation')
    expect(rows.map((row) => row.find('.feedback-new-badge').exists())).toEqual([false, true])
    expect(rows[0].find('.feedback-conversation-meta').text()).toBe('处理中 · 功能建议')
  })

  it('says so when there is no conversation yet', () => {
    const feedbackPage = page()
    feedbackPage.listLoaded.value = true
    const wrapper = mount(FeedbackHistoryView, { props: { page: feedbackPage, unreadIds: new Set<string>(), scrollTop: 0 } })
    expect(wrapper.text()).toContain('还没有反馈记录，你可以先提交一个问题或建议。')
  })
})
