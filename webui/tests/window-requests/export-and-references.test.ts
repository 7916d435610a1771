// The export flush and note-reference hosts of the main window.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SENDER_FIELD } from '../../src/window-requests'
import { installExportFlushHost } from '../../src/window-requests/main/export-flush'
import { installNoteReferenceHost, type NoteReferenceHostNeeds } from '../../src/window-requests/main/note-references'
import type { AppSnapshot } from '../../src/model/records'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents, type SentEvent } from './sent-events'

let fake: FakeBridge
let sent: SentEvent[]
let stop: () => void

beforeEach(() => {
  fake = installFakeBridge()
  sent = recordSentEvents(fake)
})

afterEach(() => {
  stop()
  removeFakeBridge()
})

function plain(entry: SentEvent): Record<string, unknown> {
  const { senderLabel: _sender, ...rest } = entry.payload
  return rest
}

describe('export flush', () => {
  it.each([
    ['the store is not ready', { ready: false }, '请先登录并等待数据加载完成'],
    ['login is required', { login: true }, '请先登录并等待数据加载完成'],
    ['images are still uploading', { uploads: false }, '图片尚未保存完成，请稍后重试'],
    ['the save left changes unwritten', { unsaved: true }, '最新内容尚未保存，请稍后重试'],
    ['the save throws', { saveFails: '磁盘已满' }, '磁盘已满'],
    ['everything is written', {}, ''],
  ])('answers the export window when %s', async (_case, state: Record<string, unknown>, error) => {
    const saveNow = vi.fn(async () => {
      if (state.saveFails) throw state.saveFails
    })
    stop = installExportFlushHost({
      app: {
        ready: state.ready !== false,
        flushPendingNoteUploads: async () => state.uploads !== false,
        saveNow,
        hasUnsavedChanges: () => state.unsaved === true,
      },
      loginRequired: () => state.login === true,
    })
    fake.emit('export-flush-request', { id: 'x1', [SENDER_FIELD]: 'quick-add' })
    fake.emit('export-flush-request', { id: 'x2', [SENDER_FIELD]: 'export' })
    await vi.waitFor(() => expect(sent).toHaveLength(1))
    expect(sent[0]!.target).toBe('export')
    expect(plain(sent[0]!)).toStrictEqual({ id: 'x2', error })
  })
})

describe('note references', () => {
  const snapshot = {
    todos: [{ id: 't1', title: '写周报', isDone: false, listId: 'l1', createdAt: '2026-03-01T08:00:00.000', updatedAt: null, deletedAt: null, steps: [] }],
    categories: [
      { id: 'list', kind: 1, title: '待办', content: '' },
      { id: 'n1', kind: 0, title: '会议纪要', content: '', updatedAt: '2026-03-02T00:00:00.000' },
      { id: 'n2', kind: 0, title: '旧便签', content: '', isArchived: true },
      { id: 'n3', kind: 0, title: '删掉的', content: '', deletedAt: '2026-03-03T00:00:00.000' },
    ],
    settings: { todoLists: [{ id: 'l1', name: '工作' }] },
  } as unknown as AppSnapshot
  const opened: string[] = []
  let needs: NoteReferenceHostNeeds

  beforeEach(() => {
    opened.length = 0
    needs = {
      scope: () => 'user-1',
      accountDataReady: () => true,
      snapshot: () => snapshot,
      recentNoteReferences: () => ({ n1: 42 }),
      openTodo: (id) => void opened.push(`todo ${id}`),
      showArchivedNote: (id) => void opened.push(`archived ${id}`),
      openNote: (id) => void opened.push(`note ${id}`),
    }
  })

  async function ask(request: Record<string, unknown>, sender = 'todo-editor'): Promise<Record<string, unknown>> {
    const before = sent.length
    fake.emit('note-reference-request', { source: sender, scope: 'user-1', id: 'q', ...request, [SENDER_FIELD]: sender })
    await vi.waitFor(() => expect(sent.length).toBe(before + 1))
    expect(sent.at(-1)!.target).toBe(sender)
    return plain(sent.at(-1)!)
  }

  it('lists the notes not in the trash, then the to-dos', async () => {
    stop = installNoteReferenceHost(needs)
    const reply = await ask({ kind: 'list' }, 'quick-add')
    const targets = reply.targets as { kind: string; id: string; group: string; openedAt: number; archived: boolean }[]
    expect(targets.map((target) => `${target.kind}:${target.id}`)).toStrictEqual(['note:n1', 'note:n2', 'todo:t1'])
    expect(targets[0]!.openedAt).toBe(42)
    expect(targets[1]!.archived).toBe(true)
    expect(targets[2]!.group).toBe('工作 · 未完成')
  })

  it.each([
    [{ id: 't1', kind: 'todo' }, { id: 'q' }, 'todo t1'],
    [{ id: 'n1', kind: 'note' }, { id: 'q' }, 'note n1'],
    [{ id: 'n2', kind: 'note' }, { id: 'q' }, 'archived n2'],
    [{ id: 'n3', kind: 'note' }, { id: 'q', error: '便签已移入回收站，恢复后可以继续打开' }, null],
    [{ id: 'gone', kind: 'note' }, { id: 'q', error: '找不到这张便签，可能已被永久删除或尚未同步' }, null],
    [{ id: 'a b', kind: 'note' }, { id: 'q', error: '链接无效' }, null],
    ['n1', { id: 'q', error: '链接无效' }, null],
  ])('opens %j', async (address, reply, action) => {
    stop = installNoteReferenceHost(needs)
    expect(await ask({ kind: 'open', address })).toStrictEqual(reply)
    expect(opened).toStrictEqual(action ? [action] : [])
  })

  it('refuses another account or no active account, and ignores a window speaking for another', async () => {
    stop = installNoteReferenceHost(needs)
    expect(await ask({ kind: 'list', scope: 'user-2' })).toStrictEqual({ id: 'q', error: '请重新登录后操作' })
    needs.accountDataReady = () => false
    expect(await ask({ kind: 'list' })).toStrictEqual({ id: 'q', error: '请重新登录后操作' })
    fake.emit('note-reference-request', { kind: 'list', source: 'todo-editor', scope: 'user-1', id: 'q', [SENDER_FIELD]: 'quick-add' })
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(sent).toHaveLength(2)
  })
})
