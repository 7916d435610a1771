// Reminders delivered from a loaded account through the fake desktop: what the notification says,
// the messages recorded, the immediate save, and that a reminder already delivered is only marked.

import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, ref } from 'vue'
import { createToasts } from '../../../src/panel/toasts'
import { reminderCenterHighlight } from '../../../src/panel/reminders/center-state'
import { useReminders, type Reminders } from '../../../src/panel/reminders/use-reminders'
import { settle, type StoreFixture } from '../../stores/app-store-fixture'
import { pinia, readyPanel, resetPanel, todo, TODAY } from '../panel-fixture'

let fixture: StoreFixture
let reminders: Reminders
let unmount: () => void
const collapsed = ref(false)
/** The panel's expansion: immediate unless a test holds it. */
let expand: () => Promise<void> = async () => {}
const toasts = createToasts(() => !collapsed.value)

/** A ready account at 12:00 with the wiring of the main window around it. */
async function start(account: Parameters<typeof readyPanel>[0], ready: boolean | string = true): Promise<void> {
  fixture = await readyPanel(account)
  const { fake } = fixture
  if (typeof ready === 'string') fake.fail('reminder_desktop_ready', ready)
  else fake.answer('reminder_desktop_ready', ready)
  fake.answer('show_os_notification', null)
  fake.answer('set_tray_attention', null)
  const host = mount(
    defineComponent({
      setup() {
        reminders = useReminders({
          active: () => true,
          collapsed,
          toasts,
          overdueReviewOpen: ref(false),
          runDayKeeper: () => {},
          expandPanel: () => expand(),
          confirmSaved: async () => true,
        })
        return () => null
      },
    }),
    { global: { plugins: [pinia()] } },
  )
  unmount = () => host.unmount()
}

function calls(cmd: string) {
  return fixture.fake.calls.filter((call) => call.cmd === cmd).map((call) => call.args)
}

afterEach(() => {
  expand = async () => {}
  unmount()
  toasts.dismissAll()
  collapsed.value = false
  resetPanel()
})

const noon = (minutes: number) => `${TODAY}T12:${String(minutes).padStart(2, '0')}:00`

describe('reminders falling due', () => {
  it('two in the same minute give one notification counting both, two messages and a save at once', async () => {
    await start({ todos: [todo('a', { title: '开会', remindAt: noon(1) }), todo('b', { title: '打电话', remindAt: noon(1) })] })
    await reminders.loop.checkReminders()
    expect(calls('show_os_notification')).toEqual([])

    await vi.advanceTimersByTimeAsync(60_000)
    await settle()
    expect(calls('show_os_notification')).toEqual([{ title: 'Pemblor提醒', body: '有 2 条提醒待处理，可在消息中心统一查看', silent: true }])
    expect(fixture.app.pendingReminderMessages.map((message) => message.id).sort()).toEqual([
      `a|base|${new Date(2025, 2, 10, 12, 1).getTime()}`,
      `b|base|${new Date(2025, 2, 10, 12, 1).getTime()}`,
    ])
    // At once, not after an edit's usual wait.
    await vi.advanceTimersByTimeAsync(50)
    expect(fixture.saves().at(-1)!.todos.map((t: { reminderFired: boolean }) => t.reminderFired)).toEqual([true, true])
    expect(toasts.toast.value).toMatchObject({ title: 'Pemblor提醒', todoId: null })

    // Nothing is due any more: a later check delivers nothing again.
    await reminders.loop.checkReminders()
    await settle()
    expect(calls('show_os_notification')).toHaveLength(1)
  })

  it('a check before the next reminder finds nothing, until a record changes or that reminder is due', async () => {
    await start({ todos: [todo('a', { title: '开会', remindAt: noon(5) }), todo('b', { title: '打电话', remindAt: noon(30) })] })
    await reminders.loop.checkReminders()
    await vi.advanceTimersByTimeAsync(120_000)
    await reminders.loop.checkReminders()
    await settle()
    expect(calls('show_os_notification')).toEqual([])

    fixture.app.mutate('edit', (snapshot) => void (snapshot.todos[1]!.remindAt = noon(1)))
    await reminders.loop.checkReminders()
    await settle()
    expect(calls('show_os_notification').map((call) => call.title)).toEqual(['打电话'])

    await vi.advanceTimersByTimeAsync(180_000)
    await settle()
    expect(calls('show_os_notification').map((call) => call.title)).toEqual(['打电话', '开会'])
  })

  it('one to-do reminder is titled with the to-do and its toast carries the to-do and the message', async () => {
    await start({ todos: [todo('a', { title: '开会', remindAt: noon(0) })] })
    await reminders.loop.checkReminders()
    await settle()
    const id = `a|base|${new Date(2025, 2, 10, 12, 0).getTime()}`
    expect(calls('show_os_notification')).toEqual([{ title: '开会', body: '', silent: true }])
    expect(toasts.toast.value).toMatchObject({ title: '开会', message: '', todoId: 'a', reminderMessageId: id })
    expect(calls('set_tray_attention')).toEqual([])
  })

  it('a reminder whose message exists already (a reload) is marked fired but not delivered again', async () => {
    const id = `a|base|${new Date(2025, 2, 10, 12, 0).getTime()}`
    const message = { id, todoId: 'a', scheduledAt: noon(0), firedAt: noon(0), kind: 'base', status: 'dismissed' }
    await start({ todos: [todo('a', { remindAt: noon(0) })], settings: { reminderMessages: [message] } })
    await reminders.loop.checkReminders()
    await settle()
    expect(calls('show_os_notification')).toEqual([])
    expect(fixture.app.snapshot.todos[0]!.reminderFired).toBe(true)
    expect(fixture.app.pendingReminderMessages).toEqual([])
  })

  it('a desktop that cannot take reminders defers them; nothing is marked until it can', async () => {
    await start({ todos: [todo('a', { remindAt: noon(0) })] }, false)
    await reminders.loop.checkReminders()
    await settle()
    expect(fixture.app.snapshot.todos[0]!.reminderFired).toBe(false)
    expect(reminders.loop.deferred()).toBe(true)

    fixture.fake.answer('reminder_desktop_ready', true)
    await vi.advanceTimersByTimeAsync(5000)
    expect(fixture.app.snapshot.todos[0]!.reminderFired).toBe(true)
    expect(calls('show_os_notification')).toHaveLength(1)
  })

  it('with the panel collapsed the toast is held and the tray flashes; a failed notification changes neither', async () => {
    collapsed.value = true
    await start({ todos: [todo('a', { title: '开会', remindAt: noon(0) })] })
    fixture.fake.fail('show_os_notification', '通知服务不可用')
    await reminders.loop.checkReminders()
    await settle()
    expect(toasts.toast.value).toBeNull()
    expect(toasts.held.value).toMatchObject({ title: '开会', todoId: 'a' })
    expect(calls('set_tray_attention')).toEqual([{ active: true }])
  })

  it('quiet hours deliver nothing and mark nothing', async () => {
    await start({
      todos: [todo('a', { remindAt: noon(0) })],
      settings: { quietHoursEnabled: true, quietHoursStart: '11:00', quietHoursEnd: '13:00' },
    })
    await reminders.loop.checkReminders()
    await settle()
    expect(fixture.app.snapshot.todos[0]!.reminderFired).toBe(false)
    expect(calls('show_os_notification')).toEqual([])

    await vi.advanceTimersByTimeAsync(60 * 60_000 + 1000)
    expect(calls('show_os_notification')).toHaveLength(1)
  })

  it('a new feedback reply is a notice; the replies there at start are not', async () => {
    // (The inbox is filled by its store; here its list arrives directly.)
    await start({})
    const { useFeedbackInboxStore } = await import('../../../src/feedback/inbox-store')
    const inbox = useFeedbackInboxStore()
    const item = (id: string, reply: string) => ({
      feedbackId: id,
      title: `反馈${id}`,
      kind: 'problem',
      status: 'reviewing',
      statusLabel: '处理中',
      createdAt: noon(0),
      updatedAt: noon(0),
      repliedAt: noon(0),
      reply,
    })
    inbox.loading = true
    await settle()
    inbox.accept([item('f1', '已收到')])
    inbox.loading = false
    await settle()
    expect(toasts.toast.value).toBeNull()

    inbox.accept([item('f1', '已收到'), item('f2', '已修复，请更新')])
    await settle()
    expect(toasts.toast.value).toMatchObject({ title: '反馈有回复', message: '已修复，请更新' })
    expect(calls('show_os_notification')).toEqual([])
  })

  it('"更多" opens the centre on the reminder delivered last; a newer opening wins over one still expanding', async () => {
    await start({ todos: [todo('a', { title: '开会', remindAt: noon(0) }), todo('b', { title: '打电话' })] })
    await reminders.loop.checkReminders()
    await settle()
    await reminders.openFromToast()
    expect([fixture.app.reminderCenterOpen, reminderCenterHighlight.value, toasts.toast.value]).toEqual([true, 'todo:a', null])
    expect(calls('set_tray_attention')).toContainEqual({ active: false })

    fixture.app.closePanelPage()
    let release = () => {}
    expand = () => new Promise<void>((resolve) => (release = resolve))
    const older = reminders.openReminderCenter('todo:b')
    expand = async () => {}
    await reminders.openReminderCenter(null)
    release()
    await older
    expect([fixture.app.reminderCenterOpen, reminderCenterHighlight.value]).toEqual([true, null])
  })
})
