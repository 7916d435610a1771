// The main window's hosts installed together on the real store: each channel answers its own
// window under the signed-in account, and removing them silences every channel.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { AccountSessionStore } from '../../src/account/session-store'
import { SENDER_FIELD } from '../../src/window-requests'
import { installMainHosts } from '../../src/window-requests/main/hosts'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, type StoreFixture } from '../stores/app-store-fixture'
import { recordSentEvents, type SentEvent } from './sent-events'

let fixture: StoreFixture
let sent: SentEvent[]
let stop: () => void
let phase: string

beforeEach(async () => {
  fixture = createFixture()
  sent = recordSentEvents(fixture.fake)
  fixture.fake.answer('calendar_fixed_preference', false)
  await fixture.app.initialize()
  phase = 'ready'
  const session = { accountDataScope: 'user-1', requiresLogin: false, accountIdentifier: '138****0000', updateAccountPhone: () => undefined }
  const nothing = async () => undefined
  stop = installMainHosts({
    app: fixture.app,
    session: session as unknown as AccountSessionStore,
    phase: () => phase,
    panel: {
      expandPanel: nothing,
      settingsActions: { dock: nothing, railWidthMode: nothing, autoCollapse: nothing, toggleAlwaysTop: nothing, resetLayout: nothing },
    },
  })
})

afterEach(() => {
  stop()
  removeFakeBridge()
  vi.useRealTimers()
})

function ask(event: string, payload: Record<string, unknown>, sender: string): void {
  fixture.fake.emit(event, { ...payload, [SENDER_FIELD]: sender })
}

describe('the main window hosts', () => {
  it('answer the settings, calendar and export windows, and nothing once removed', async () => {
    ask('settings-request', { id: 's1', kind: 'load', value: null, scope: '' }, 'settings')
    ask('calendar-command', { kind: 'refresh' }, 'calendar')
    ask('export-flush-request', { id: 'x1' }, 'export')
    await settle()
    const reply = (event: string) => sent.find((entry) => entry.event === event)!
    expect(sent.map((entry) => `${entry.target} ${entry.event}`).sort()).toStrictEqual([
      'calendar calendar-snapshot',
      'export export-flush-ready',
      'settings settings-reply',
    ])
    expect(reply('settings-reply').payload).toMatchObject({ id: 's1', value: { scope: 'user-1', accountIdentifier: '138****0000' } })
    expect(reply('calendar-snapshot').payload).toMatchObject({ scope: 'user-1', snapshot: { todos: [{ id: 't1' }, { id: 't2' }] } })
    expect(reply('export-flush-ready').payload).toMatchObject({ id: 'x1', error: '' })

    stop()
    ask('settings-request', { id: 's2', kind: 'load', value: null, scope: '' }, 'settings')
    ask('calendar-command', { kind: 'refresh' }, 'calendar')
    await settle()
    expect(sent).toHaveLength(3)
  })

  it('treat the account data as not loaded outside the panel phase', async () => {
    phase = 'ownership'
    ask('calendar-command', { kind: 'toggle', todoId: 't1', scope: 'user-1' }, 'calendar')
    await settle()
    expect(fixture.app.snapshot.todos[0]!.isDone).toBe(false)
    expect(sent[0]!.payload).toMatchObject({ snapshot: null })
  })
})
