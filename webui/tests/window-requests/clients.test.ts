// The note-reference and export-flush clients against the main window's hosts, through one fake
// bridge that delivers each targeted emit with the sender's label, as the shell does.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { listNoteReferenceTargets, openNoteReferenceTarget, requestExportFlush } from '../../src/window-requests'
import { installNoteReferenceHost } from '../../src/window-requests/main/note-references'
import { installExportFlushHost } from '../../src/window-requests/main/export-flush'
import type { AppSnapshot } from '../../src/model/records'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge
let sender: string
const stops: Array<() => void> = []

beforeEach(() => {
  fake = installFakeBridge()
  sender = 'todo-editor'
  fake.answer('plugin:event|emit_to', (args: Record<string, unknown>) => {
    queueMicrotask(() => fake.emit(args.event as string, { ...(args.payload as object), senderLabel: sender }))
    return null
  })
})

afterEach(() => {
  stops.splice(0).forEach((stop) => stop())
  removeFakeBridge()
  vi.useRealTimers()
})

const snapshot = {
  todos: [{ id: 't1', title: '写周报', isDone: true, createdAt: '2026-03-01T08:00:00.000', updatedAt: null, deletedAt: null, steps: [] }],
  categories: [{ id: 'n1', kind: 0, title: '会议纪要', content: '' }],
  settings: {},
} as unknown as AppSnapshot

describe('note-reference clients', () => {
  it('lists the targets and opens one, and rejects with the main window\'s text', async () => {
    const opened: string[] = []
    stops.push(
      installNoteReferenceHost({
        scope: () => 'user-1',
        accountDataReady: () => true,
        snapshot: () => snapshot,
        recentNoteReferences: () => ({}),
        openTodo: (id) => void opened.push(id),
        showArchivedNote: () => undefined,
        openNote: (id) => void opened.push(id),
      }),
    )
    const targets = await listNoteReferenceTargets('todo-editor', 'user-1')
    expect(targets.map((target) => target.id)).toStrictEqual(['n1', 't1'])
    await openNoteReferenceTarget('todo-editor', 'user-1', { id: 't1', kind: 'todo' })
    expect(opened).toStrictEqual(['t1'])
    await expect(listNoteReferenceTargets('todo-editor', 'user-2')).rejects.toBe('请重新登录后操作')
  })

  it('times out after 6 s when the main window does not answer', async () => {
    vi.useFakeTimers()
    const outcome = listNoteReferenceTargets('quick-add', 'user-1').catch((reason: unknown) => reason)
    await vi.advanceTimersByTimeAsync(6000)
    await expect(outcome).resolves.toBe('主面板暂未响应，请重试')
  })
})

describe('export flush client', () => {
  it('resolves once everything is written and rejects with the reason otherwise', async () => {
    sender = 'export'
    let unsaved = false
    stops.push(
      installExportFlushHost({
        app: { ready: true, flushPendingNoteUploads: async () => true, saveNow: async () => undefined, hasUnsavedChanges: () => unsaved },
        loginRequired: () => false,
      }),
    )
    await expect(requestExportFlush()).resolves.toBeUndefined()
    unsaved = true
    await expect(requestExportFlush()).rejects.toBe('最新内容尚未保存，请稍后重试')
  })
})
