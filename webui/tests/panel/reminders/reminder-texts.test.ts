// What a delivered reminder says and where it shows: the notification texts for each kind of
// reminder, protected notes, feedback replies, and whether the toast shows, waits, or the tray flashes.

import { describe, expect, it } from 'vitest'
import type { DueReminder } from '../../../src/model/reminders'
import { createReminderDelivery, type DeliveryHost } from '../../../src/panel/reminders/delivery'
import {
  feedbackReplyNotification,
  protectedNoteNotification,
  reminderNotification,
  type DeliveryRequest,
} from '../../../src/panel/reminders/notification'
import type { ToastInput } from '../../../src/panel/toasts'

const todo = { id: 't1', title: '写周报' }
const step = { id: 's1', title: '整理数据' }
const timeline = { categoryId: 'n1', entryId: 'e1', noteTitle: '工作日志', text: '提交发布说明' }

function dueOf(fields: Partial<DueReminder>): DueReminder {
  return { todo: null, step: null, reminderId: null, label: '到点提醒', remindAt: '2025-03-10T09:00:00', timeline: null, ...fields }
}

describe('the notification of the reminders fired in one check', () => {
  it.each<[string, Partial<DueReminder>, Partial<DeliveryRequest>]>([
    ['a to-do at its time', { todo, label: '到点提醒' }, { title: '写周报', body: '', todoIdForToast: 't1', reminderMessageId: 'm1', target: { kind: 'todo', id: 't1', key: 'todo:t1' } }],
    ['a to-do ahead of time', { todo, reminderId: 'r1', label: '提前提醒' }, { title: '写周报', body: '提前提醒', todoIdForToast: 't1' }],
    ['a sub-task', { todo, step, label: '子任务提醒' }, { title: '整理数据', body: '来自待办：写周报', taskReminder: true, todoIdForToast: null, target: { kind: 'todo', id: 't1', key: 'todo:t1' } }],
    ['a sub-task snoozed', { todo, step, reminderId: 'r2', label: '稍后处理' }, { title: '整理数据', body: '来自待办：写周报 · 稍后处理' }],
    ['a timeline entry', { timeline, label: '时间轴提醒' }, { title: '工作日志', body: '提交发布说明', privacyNoteId: 'n1', target: { kind: 'batch', key: 'batch' } }],
    ['a timeline entry ahead', { timeline, reminderId: 'r3', label: '时间轴高级提醒' }, { title: '工作日志', body: '提交发布说明 · 时间轴高级提醒' }],
    ['an untitled, empty timeline entry', { timeline: { ...timeline, noteTitle: '', text: '' }, label: '时间轴提醒' }, { title: '时间轴提醒', body: '时间轴提醒' }],
    ['an empty timeline entry ahead', { timeline: { ...timeline, text: '' }, reminderId: 'r3', label: '提前提醒' }, { body: '时间轴记录 · 提前提醒' }],
  ])('%s', (_case, due, expected) => {
    expect(reminderNotification([{ due: dueOf(due), messageId: due.timeline ? null : 'm1' }])).toMatchObject({ scheduledReminder: true, ...expected })
  })

  it('several are one batch that counts them, and none is nothing', () => {
    const fired = [dueOf({ todo }), dueOf({ timeline })].map((due) => ({ due, messageId: null }))
    expect(reminderNotification(fired)).toMatchObject({
      title: 'Pemblor提醒',
      body: '有 2 条提醒待处理，可在消息中心统一查看',
      target: { kind: 'batch' },
      todoIdForToast: null,
    })
    expect(reminderNotification([])).toBeNull()
  })

  it('feedback replies are not scheduled reminders; their body is the reply, the title or a fallback', () => {
    const item = (id: string, fields: Record<string, unknown>) =>
      ({ feedbackId: id, title: '', kind: 'problem', status: 'new', statusLabel: '', createdAt: '', updatedAt: '', ...fields }) as never
    expect(feedbackReplyNotification([item('f1', { reply: '已修复' })])).toMatchObject({
      title: '反馈有回复',
      body: '已修复',
      scheduledReminder: false,
      target: { kind: 'feedback', id: 'f1', key: 'feedback:f1' },
    })
    expect(feedbackReplyNotification([item('f1', { title: '同步失败', messages: [{ id: 'a', role: 'admin', content: ' ', createdAt: '', attachments: [{ id: 'x' }] }] })])!.body).toBe('同步失败')
    expect(feedbackReplyNotification([item('f1', { reply: '' })])!.body).toBe('客服发送了新回复')
    expect(feedbackReplyNotification([item('f1', {}), item('f2', {})])!.body).toBe('有 2 条反馈有新回复')
    expect(feedbackReplyNotification([])).toBeNull()
  })

  it('a locked protected note says how many reminders wait', () => {
    expect(protectedNoteNotification(3)).toMatchObject({ title: '便签提醒', body: '受保护便签有3条提醒，请解锁后查看', scheduledReminder: true })
  })
})

interface Situation {
  collapsed?: boolean
  focused?: boolean
  visible?: boolean
  overdue?: boolean
  quiet?: boolean
  settings?: Record<string, unknown>
}

function deliver(situation: Situation, request: DeliveryRequest) {
  const seen = { notifications: [] as string[][], rings: 0, tray: [] as boolean[], shown: [] as ToastInput[], held: [] as ToastInput[] }
  const host: DeliveryHost = {
    quietNow: () => situation.quiet === true,
    isProtectedNote: (id) => id === 'locked',
    settings: () => situation.settings ?? {},
    showNotification: (title, body) => seen.notifications.push([title, body]),
    ring: () => (seen.rings += 1),
    setTrayAttention: (on) => seen.tray.push(on),
    windowFocused: () => situation.focused !== false,
    windowVisible: () => situation.visible !== false,
    panelCollapsed: () => situation.collapsed === true,
    overdueReviewOpen: () => situation.overdue === true,
    showToast: (toast) => seen.shown.push(toast),
    holdToast: (toast) => seen.held.push(toast),
  }
  const delivery = createReminderDelivery(host)
  delivery.deliverReminder(request)
  return { ...seen, target: delivery.lastTarget() }
}

describe('delivering', () => {
  const reminder = reminderNotification([{ due: dueOf({ todo }), messageId: 'm1' }])!
  const reply = feedbackReplyNotification([{ feedbackId: 'f1', title: 't', reply: '好的' } as never])!

  it.each<[string, Situation, DeliveryRequest, { toast: 'shown' | 'held'; tray: boolean }]>([
    ['expanded and focused', {}, reminder, { toast: 'shown', tray: false }],
    ['collapsed', { collapsed: true }, reminder, { toast: 'held', tray: true }],
    ['expanded, unfocused but visible: a reminder still shows', { focused: false }, reminder, { toast: 'shown', tray: true }],
    ['expanded, unfocused and hidden', { focused: false, visible: false }, reminder, { toast: 'held', tray: true }],
    ['unfocused feedback reply', { focused: false }, reply, { toast: 'held', tray: true }],
    ['the overdue review is open', { overdue: true }, reminder, { toast: 'held', tray: false }],
    ['tray flashing switched off', { collapsed: true, settings: { trayFlashEnabled: false } }, reminder, { toast: 'held', tray: false }],
  ])('%s', (_case, situation, request, expected) => {
    const seen = deliver(situation, request)
    expect(seen.shown.length > 0 ? 'shown' : 'held').toBe(expected.toast)
    expect(seen.shown.length + seen.held.length).toBe(1)
    expect(seen.tray).toEqual(expected.tray ? [true] : [])
    expect(seen.rings).toBe(1)
  })

  it('the system notification is for scheduled reminders only, and only when switched on', () => {
    expect(deliver({}, reminder).notifications).toEqual([['写周报', '']])
    expect(deliver({ settings: { systemNotificationEnabled: false } }, reminder).notifications).toEqual([])
    expect(deliver({}, reply).notifications).toEqual([])
  })

  it('quiet hours deliver nothing but remember where the centre should point', () => {
    const seen = deliver({ quiet: true, collapsed: true }, reminder)
    expect([seen.notifications, seen.rings, seen.tray, seen.shown, seen.held]).toEqual([[], 0, [], [], []])
    expect(seen.target).toEqual({ kind: 'todo', id: 't1', key: 'todo:t1' })
  })

  it('a reminder of a protected note never shows its texts', () => {
    const request = reminderNotification([{ due: dueOf({ timeline: { ...timeline, categoryId: 'locked' } }), messageId: null }])!
    const seen = deliver({}, request)
    expect(seen.notifications).toEqual([['便签提醒', '受保护便签有一条提醒，请解锁后查看']])
    expect(seen.shown[0]).toMatchObject({ title: '便签提醒', message: '受保护便签有一条提醒，请解锁后查看' })
    expect(deliver({}, reminderNotification([{ due: dueOf({ timeline }), messageId: null }])!).notifications).toEqual([['工作日志', '提交发布说明']])
  })
})
