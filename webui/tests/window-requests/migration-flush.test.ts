// The editor's save before a backup: the main window's wait and the editor window's answer.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { answerMigrationEditorFlush, flushTodoEditorForMigration, SENDER_FIELD } from '../../src/window-requests'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { recordSentEvents } from './sent-events'

let fake: FakeBridge

beforeEach(() => {
  fake = installFakeBridge()
})

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

describe('flushTodoEditorForMigration', () => {
  it('resolves at once when no editor is open', async () => {
    fake.answer('request_migration_editor_flush', false)
    await expect(flushTodoEditorForMigration()).resolves.toBeUndefined()
  })

  it.each([
    ['the editor saved', '', undefined],
    ['the editor failed', '待办保存失败', '待办保存失败'],
  ])('settles with the ready event of its own id from the editor when %s', async (_case, error, rejection) => {
    fake.answer('request_migration_editor_flush', (args: Record<string, unknown>) => {
      queueMicrotask(() => {
        fake.emit('migration-editor-ready', { id: 'other', error: 'not this one', [SENDER_FIELD]: 'todo-editor' })
        fake.emit('migration-editor-ready', { id: args.id, error: 'spoofed', [SENDER_FIELD]: 'quick-add' })
        fake.emit('migration-editor-ready', { id: args.id, error, [SENDER_FIELD]: 'todo-editor' })
      })
      return true
    })
    const outcome = flushTodoEditorForMigration().then(
      () => undefined,
      (reason: unknown) => reason,
    )
    await expect(outcome).resolves.toBe(rejection)
  })

  it('gives up after 30 s', async () => {
    vi.useFakeTimers()
    fake.answer('request_migration_editor_flush', true)
    const outcome = flushTodoEditorForMigration().catch((reason: unknown) => reason)
    await vi.advanceTimersByTimeAsync(30_000)
    await expect(outcome).resolves.toBe('待办详情尚未保存，请稍后重试')
  })
})

describe('answerMigrationEditorFlush', () => {
  it('tells the main window how the flush went', async () => {
    const sent = recordSentEvents(fake)
    let fail = false
    const stop = answerMigrationEditorFlush(async () => {
      if (fail) throw '标题不能为空'
    })
    fake.emit('migration-editor-flush', { id: 'f1' })
    fail = true
    fake.emit('migration-editor-flush', { id: 'f2' })
    await vi.waitFor(() => expect(sent).toHaveLength(2))
    expect(sent.map((entry) => [entry.target, entry.event, entry.payload])).toStrictEqual([
      ['main', 'migration-editor-ready', { id: 'f1', error: '' }],
      ['main', 'migration-editor-ready', { id: 'f2', error: '标题不能为空' }],
    ])
    stop()
  })
})
