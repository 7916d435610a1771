// The main window's calendar host and feed against the real store and a fake bridge.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SENDER_FIELD } from '../../src/window-requests'
import { createCalendarFeed } from '../../src/window-requests/main/calendar-feed'
import { installCalendarHost, type CalendarEditorLink } from '../../src/window-requests/main/calendar-commands'
import type { TodoDraft } from '../../src/model/todo-draft'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, type StoreFixture } from '../stores/app-store-fixture'
import { recordSentEvents, type SentEvent } from './sent-events'

let fixture: StoreFixture
let sent: SentEvent[]
let stop: () => void
let ready: boolean
const opened: unknown[] = []

beforeEach(async () => {
  fixture = createFixture()
  sent = recordSentEvents(fixture.fake)
  await fixture.app.initialize()
  ready = true
  opened.length = 0
  const gate = { scope: () => 'user-1', accountDataReady: () => ready && fixture.app.ready }
  const app = fixture.app
  const feed = createCalendarFeed({
    ...gate,
    snapshot: () => app.snapshot,
    effectiveThemeId: () => app.effectiveThemeId,
    todosRevision: () => app.todosRevision,
  })
  const editor: CalendarEditorLink = {
    open: (todoId, stepId) => void opened.push({ todoId, stepId }),
    openDraft: (draft: TodoDraft) => void opened.push(draft),
    dismissFromCalendar: () => void opened.push('dismissed'),
  }
  stop = installCalendarHost({ ...gate, app, feed, editor })
})

afterEach(() => {
  stop()
  removeFakeBridge()
  vi.useRealTimers()
})

async function command(payload: Record<string, unknown>, sender = 'calendar'): Promise<void> {
  fixture.fake.emit('calendar-command', { scope: 'user-1', ...payload, [SENDER_FIELD]: sender })
  await settle()
}

const snapshots = () => sent.filter((entry) => entry.event === 'calendar-snapshot').map((entry) => entry.payload.snapshot as Record<string, any> | null)
const messages = () => sent.filter((entry) => entry.event === 'calendar-message').map((entry) => entry.payload)
const todo = (id: string) => fixture.app.snapshot.todos.find((entry) => entry.id === id)!

describe('calendar commands', () => {
  it('answers refresh with the calendar view of the store: no note texts, only to-do categories, the theme', async () => {
    await command({ kind: 'refresh' })
    const [shown] = snapshots()
    expect(sent[0]!.target).toBe('calendar')
    expect(shown!.notes).toStrictEqual([])
    expect(shown!.categories.map((category: { id: string }) => category.id)).toStrictEqual(['list'])
    expect(shown!.settings.themeId).toBe(fixture.app.effectiveThemeId)
    expect(shown!.todos.map((entry: { id: string }) => entry.id)).toStrictEqual(['t1', 't2'])
  })

  it('applies a data command and sends fresh data, and a returned text as a message', async () => {
    await command({ kind: 'toggle', todoId: 't1' })
    expect(todo('t1').isDone).toBe(true)
    expect(snapshots()[0]!.todos.find((entry: { id: string }) => entry.id === 't1').isDone).toBe(true)

    await command({ kind: 'set-progress', todoId: 't2', percent: 'abc' })
    expect(messages()).toHaveLength(1)
    expect(typeof messages()[0]).toBe('string')
    expect(snapshots()).toHaveLength(2)
  })

  it('moves once for a resent move between days', async () => {
    const move = { kind: 'move', todoId: 't2', day: '2026-03-05', targetId: null, placement: 'after', carryPast: false, fromDay: '2026-03-01', shiftReminders: false, requestId: 'm1' }
    await command(move)
    const after = todo('t2').dueDate
    expect(after).toMatch(/^2026-03-05/)
    await command({ ...move, day: '2026-03-09' })
    expect(todo('t2').dueDate).toBe(after)
    expect(messages()).toHaveLength(1)
  })

  it('only sends the empty snapshot while no account data is loaded, and changes nothing', async () => {
    ready = false
    await command({ kind: 'toggle', todoId: 't1' })
    expect(todo('t1').isDone).toBe(false)
    expect(snapshots()).toStrictEqual([null])
  })

  it.each([
    ['another account', 'user-2'],
    ['no account', undefined],
  ])('changes nothing for a command made on the data of %s, and sends the current data', async (_case, scope) => {
    await command({ kind: 'toggle', todoId: 't1', scope })
    await command({ kind: 'autostart-enabled', scope })
    expect(todo('t1').isDone).toBe(false)
    expect(fixture.app.snapshot.settings.autoStart).toBe(false)
    expect(sent.map((entry) => [entry.event, entry.payload.scope])).toStrictEqual([['calendar-snapshot', 'user-1']])
  })

  it('ignores every command during a data transfer, but a refresh still starts the feed', async () => {
    fixture.app.dataTransferBusy = true
    await command({ kind: 'toggle', todoId: 't1' })
    await command({ kind: 'refresh' })
    expect(todo('t1').isDone).toBe(false)
    expect(sent).toStrictEqual([])
    fixture.app.dataTransferBusy = false
    fixture.app.toggleTodo('t2')
    await vi.advanceTimersByTimeAsync(100)
    expect(snapshots()).toHaveLength(1)
  })

  it('hears the calendar window only', async () => {
    await command({ kind: 'toggle', todoId: 't1' }, 'quick-add')
    expect(todo('t1').isDone).toBe(false)
    expect(sent).toStrictEqual([])
  })

  it.each([
    ['a real day and the to-do category', { day: '2026-03-10', categoryId: 'list' }, true],
    ['a day that does not exist', { day: '2026-02-30', categoryId: 'list' }, false],
    ['a note category', { day: '2026-03-10', categoryId: 'n1' }, false],
  ])('creates a draft on %s', async (_case, args, created) => {
    await command({ kind: 'create', ...args })
    if (!created) return expect(opened).toStrictEqual([])
    expect(opened).toHaveLength(1)
    const draft = opened[0] as TodoDraft
    expect(draft).toMatchObject({ title: '', dueDate: '2026-03-10T00:00:00', priority: 0, tagIds: [], listId: '__default__', categoryId: 'list', steps: [] })
    expect(draft.sortOrder).toBe(-1)
  })

  it('turns on auto start without sending data, and dismisses the editor only through its link', async () => {
    await command({ kind: 'autostart-enabled' })
    await command({ kind: 'dismiss-editor' })
    expect(fixture.app.snapshot.settings.autoStart).toBe(true)
    expect(opened).toStrictEqual(['dismissed'])
    expect(snapshots()).toStrictEqual([])
  })
})

describe('the calendar feed', () => {
  it('pushes 100 ms after the last change once started, and stops when the calendar window is gone', async () => {
    fixture.app.toggleTodo('t1')
    await vi.advanceTimersByTimeAsync(500)
    expect(snapshots()).toHaveLength(0)

    await command({ kind: 'refresh' })
    fixture.app.toggleTodo('t1')
    await vi.advanceTimersByTimeAsync(60)
    fixture.app.createTag('新标签')
    await vi.advanceTimersByTimeAsync(99)
    expect(snapshots()).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(snapshots()).toHaveLength(2)

    fixture.fake.emit('calendar-window-destroyed', null)
    fixture.app.toggleTodo('t2')
    await vi.advanceTimersByTimeAsync(500)
    expect(snapshots()).toHaveLength(2)
  })
})
