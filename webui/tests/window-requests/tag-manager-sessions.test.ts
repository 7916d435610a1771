// Tag-manager sessions hosted by the main window, on a fake bridge and a small reactive store.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick, reactive } from 'vue'
import { SENDER_FIELD } from '../../src/window-requests'
import { installTagManagerHost, type TagManagerHostNeeds } from '../../src/window-requests/main/tag-manager-sessions'
import type { TagRecord } from '../../src/model/records'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents, type SentEvent } from './sent-events'

let fake: FakeBridge
let sent: SentEvent[]
let stop: () => void

const state = reactive({ scope: 'user-1', ready: true, open: false, tags: [] as TagRecord[] })
let needs: TagManagerHostNeeds
const openTagManager = vi.fn<() => Promise<void>>()
const saveNow = vi.fn<() => Promise<void>>()
const pruneDraftTags = vi.fn<() => void>()

beforeEach(() => {
  fake = installFakeBridge()
  sent = recordSentEvents(fake)
  Object.assign(state, { scope: 'user-1', ready: true, open: false, tags: [{ id: 'g1', name: '工作', color: '#f00' }] })
  needs = {
    scope: () => state.scope,
    accountDataReady: () => state.ready,
    tags: () => state.tags,
    tagManagerOpen: () => state.open,
    openTagManager,
    saveNow,
    pruneDraftTags,
  }
  openTagManager.mockReset().mockImplementation(async () => void (state.open = true))
  saveNow.mockReset().mockResolvedValue(undefined)
  pruneDraftTags.mockReset()
  stop = installTagManagerHost(needs)
})

afterEach(() => {
  stop()
  removeFakeBridge()
})

function ask(requestId: string, source = 'todo-editor', scope = 'user-1', sender = source): void {
  fake.emit('tag-manager-request', { requestId, source, scope, [SENDER_FIELD]: sender })
}

function returns(): Record<string, unknown>[] {
  return sent.map(({ target, payload }) => {
    const { senderLabel: _sender, ...rest } = payload
    return { to: target, ...rest }
  })
}

describe('tag-manager sessions', () => {
  it('opens, reports tag changes, and closes with a save when the manager closes, revisions growing by one', async () => {
    ask('r1', 'quick-add')
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    state.tags.push({ id: 'g2', name: '家里', color: '#0f0' } as TagRecord)
    await vi.waitFor(() => expect(sent).toHaveLength(2))
    state.open = false
    await vi.waitFor(() => expect(sent).toHaveLength(3))
    expect(returns()).toStrictEqual([
      { to: 'quick-add', requestId: 'r1', scope: 'user-1', phase: 'opened', revision: 1, tags: [{ id: 'g1', name: '工作', color: '#f00' }] },
      { to: 'quick-add', requestId: 'r1', scope: 'user-1', phase: 'updated', revision: 2, tags: [{ id: 'g1', name: '工作', color: '#f00' }, { id: 'g2', name: '家里', color: '#0f0' }] },
      { to: 'quick-add', requestId: 'r1', scope: 'user-1', phase: 'closed', revision: 3, tags: [{ id: 'g1', name: '工作', color: '#f00' }, { id: 'g2', name: '家里', color: '#0f0' }] },
    ])
    expect(saveNow).toHaveBeenCalledTimes(1)
    expect(pruneDraftTags).toHaveBeenCalledTimes(3)

    // Once closed, a new session may start; the revision keeps growing.
    ask('r2')
    await vi.waitFor(() => expect(sent).toHaveLength(4))
    expect(returns()[3]).toMatchObject({ requestId: 'r2', phase: 'opened', revision: 4 })
  })

  it.each([
    ['another account', () => ask('r2', 'todo-editor', 'user-2')],
    ['data not ready', () => ((state.ready = false), ask('r2'))],
    ['a session already open', () => ask('r2')],
  ])('refuses with %s as closed, and leaves the open session alone', async (_case, refuse) => {
    ask('r1')
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    refuse()
    await vi.waitFor(() => expect(sent).toHaveLength(2))
    expect(returns()[1]).toStrictEqual({
      to: 'todo-editor',
      requestId: 'r2',
      scope: expect.any(String),
      phase: 'closed',
      revision: 2,
      error: '当前无法管理标签，请确认账号和窗口状态后重试',
    })
    expect(openTagManager).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['a source other than the sending window', () => ask('r1', 'todo-editor', 'user-1', 'quick-add')],
    ['a window that may not ask', () => ask('r1', 'calendar')],
    ['no request id', () => ask('')],
  ])('ignores %s', async (_case, request) => {
    request()
    await nextTick()
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(sent).toStrictEqual([])
    expect(openTagManager).not.toHaveBeenCalled()
  })

  it('reports a failure to open, and an account switched during the session without tags', async () => {
    openTagManager.mockRejectedValueOnce('面板不可用')
    ask('r1')
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    expect(returns()[0]).toMatchObject({ phase: 'closed', error: '标签管理打开失败：面板不可用' })

    ask('r2')
    await vi.waitFor(() => expect(sent).toHaveLength(2))
    state.scope = 'user-2'
    state.tags.push({ id: 'g3', name: '别人的', color: '#00f' } as TagRecord)
    await vi.waitFor(() => expect(sent).toHaveLength(3))
    expect(returns()[2]).toStrictEqual({ to: 'todo-editor', requestId: 'r2', scope: 'user-1', phase: 'updated', revision: 3, error: '账号已切换，请重新打开编辑窗口' })
  })
})
