// The tag-manager session as the editor and quick add ask for it: the request, which returns count,
// the time-out until the first return, a failed emit, and one session at a time.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createTagManagerClient } from '../../src/todo-editor/tag-manager-client'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

const tag = (id: string) => ({ id, name: id, color: '#E8734A', sortOrder: 0, createdAt: '', updatedAt: '' })

let bridge: FakeBridge
let scope = 'account-a'

function client() {
  const seen = { tags: [] as string[][], errors: [] as string[], closed: 0 }
  const session = createTagManagerClient({
    source: 'todo-editor',
    scope: () => scope,
    onTags: (tags) => seen.tags.push(tags.map((entry) => entry.id)),
    onError: (text) => seen.errors.push(text),
    onClosed: () => (seen.closed += 1),
  })
  return { session, seen }
}

function sentRequest(): { requestId: string; source: string; scope: string } {
  const call = bridge.calls.find((entry) => entry.cmd === 'plugin:event|emit_to')!
  expect(call.args).toMatchObject({ target: 'main', event: 'tag-manager-request' })
  return call.args.payload as { requestId: string; source: string; scope: string }
}

const reply = (payload: Record<string, unknown>) => bridge.emit('tag-manager-return', payload)

beforeEach(() => {
  vi.useFakeTimers()
  scope = 'account-a'
  bridge = installFakeBridge()
  bridge.answer('plugin:event|emit_to', null)
})

afterEach(() => {
  vi.useRealTimers()
  removeFakeBridge()
})

describe('the tag-manager client', () => {
  it('asks for the session and takes the returns of its own request, scope and newer revisions', async () => {
    const { session, seen } = client()
    session.open()
    await vi.advanceTimersByTimeAsync(0)
    const request = sentRequest()
    expect(request).toMatchObject({ source: 'todo-editor', scope: 'account-a' })
    const id = request.requestId
    reply({ requestId: id, scope: 'account-a', phase: 'opened', revision: 4, tags: [tag('a')] })
    reply({ requestId: 'other', scope: 'account-a', phase: 'updated', revision: 5, tags: [tag('x')] })
    reply({ requestId: id, scope: 'account-b', phase: 'updated', revision: 6, tags: [tag('y')] })
    reply({ requestId: id, scope: 'account-a', phase: 'moved', revision: 7, tags: [tag('z')] })
    reply({ requestId: id, scope: 'account-a', phase: 'updated', revision: 3, tags: [tag('old')] })
    reply({ requestId: id, scope: 'account-a', phase: 'updated', revision: 8, tags: [tag('a'), tag('b')] })
    expect(seen.tags).toEqual([['a'], ['a', 'b']])
    expect(session.active()).toBe(true)

    reply({ requestId: id, scope: 'account-a', phase: 'closed', revision: 9, tags: [tag('b')] })
    expect(seen).toEqual({ tags: [['a'], ['a', 'b'], ['b']], errors: [], closed: 1 })
    expect(session.active()).toBe(false)
  })

  it('reports an error return and keeps tags away from a window whose account changed', async () => {
    const { session, seen } = client()
    session.open()
    await vi.advanceTimersByTimeAsync(0)
    const id = sentRequest().requestId
    scope = 'account-b'
    reply({ requestId: id, scope: 'account-a', phase: 'closed', revision: 1, error: '当前无法管理标签，请确认账号和窗口状态后重试', tags: [tag('a')] })
    expect(seen).toEqual({ tags: [], errors: ['当前无法管理标签，请确认账号和窗口状态后重试'], closed: 1 })
  })

  it('gives up after 5 s without any return, and a later return finds no session', async () => {
    const { session, seen } = client()
    session.open()
    await vi.advanceTimersByTimeAsync(4999)
    expect(seen.errors).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(seen.errors).toEqual(['标签管理未能打开，请重试'])
    expect(session.active()).toBe(false)
    reply({ requestId: sentRequest().requestId, scope: 'account-a', phase: 'opened', revision: 1, tags: [tag('a')] })
    expect(seen.tags).toEqual([])
  })

  it('a return within 5 s stops the clock', async () => {
    const { session, seen } = client()
    session.open()
    await vi.advanceTimersByTimeAsync(100)
    reply({ requestId: sentRequest().requestId, scope: 'account-a', phase: 'opened', revision: 1, tags: [] })
    await vi.advanceTimersByTimeAsync(10_000)
    expect(seen.errors).toEqual([])
    expect(session.active()).toBe(true)
  })

  it('reports a failed emit and runs one session at a time', async () => {
    bridge.fail('plugin:event|emit_to', '窗口不存在')
    const { session, seen } = client()
    session.open()
    session.open()
    await vi.advanceTimersByTimeAsync(0)
    expect(bridge.calls.filter((call) => call.cmd === 'plugin:event|emit_to')).toHaveLength(1)
    expect(seen.errors).toEqual(['无法打开标签管理：窗口不存在'])
    expect(session.active()).toBe(false)
  })
})
