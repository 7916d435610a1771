// The main window's editor host against the real store on the fake bridge: what it opens, what each
// command changes, when the editor is refreshed, the draft, going back, and closing.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { COMPLETION_TIME_NOT_DONE } from '../../src/model/actions/todos'
import { newTodoDraft } from '../../src/model/todo-draft'
import type { TodoEditorCommand, TodoEditorPayload } from '../../src/model/todo-editor/types'
import { createTodoEditorHost, refreshesEditor } from '../../src/todo-editor/host/editor-host'
import { installTodoEditorHost } from '../../src/todo-editor/host/install'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle } from '../stores/app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

async function hostFixture() {
  const fixture = createFixture()
  await fixture.app.initialize()
  await settle()
  for (const cmd of ['show_todo_editor', 'update_todo_editor', 'hide_todo_editor', 'release_todo_editor_close_grace', 'record_todo_editor_stage']) {
    fixture.fake.answer(cmd, null)
  }
  const editing: boolean[] = []
  const notices: string[] = []
  let focused = 0
  const host = createTodoEditorHost(fixture.app, {
    setEditing: (open) => editing.push(open),
    focusPanel: () => (focused += 1),
    notice: (title, message) => notices.push(`${title}：${message}`),
  })
  const calls = (cmd: string) => fixture.fake.calls.filter((call) => call.cmd === cmd)
  const payloads = (cmd: string): TodoEditorPayload[] => calls(cmd).map((call) => JSON.parse(call.args.payloadJson as string))
  const stages = () => calls('record_todo_editor_stage').map((call) => call.args.stage)
  const send = async (command: TodoEditorCommand) => {
    await host.handleCommand(command)
    await settle()
  }
  return { ...fixture, host, editing, notices, focused: () => focused, calls, payloads, stages, send }
}

describe('opening the editor', () => {
  it('reports its stages, holds the panel and hands the payload to the native side', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1', scheduleBounds: { minDate: '2026-03-01', maxDate: null } })
    expect(f.stages()).toEqual(['ui_intent', 'target_ready'])
    expect(f.editing).toEqual([true])
    expect(f.payloads('show_todo_editor')).toMatchObject([{ todoId: 't1', canGoBack: false, scheduleBounds: { minDate: '2026-03-01' } }])
    expect(f.host.isOpen()).toBe(true)
  })

  it.each([
    ['a to-do that does not exist', 'gone', null, '找不到需要编辑的待办内容'],
    ['a native refusal', 't1', '主面板不可用', '主面板不可用'],
  ])('shows the failure for %s as a notice and lets the panel go', async (_name, todoId, refusal, text) => {
    const f = await hostFixture()
    if (refusal) f.fake.fail('show_todo_editor', refusal)
    await f.host.openEditor({ todoId })
    expect(f.notices).toEqual([`无法打开编辑窗口：${text}`])
    expect(f.stages().at(-1)).toBe('open_failed')
    expect(f.host.isOpen()).toBe(false)
    expect(f.editing.at(-1) ?? false).toBe(false)
  })

  it('opens a linked to-do beside the shown one once the editor saved, and refuses one that is gone', async () => {
    const f = await hostFixture()
    f.fake.answer('account_data_scope', 'scope-1')
    f.fake.answer('request_migration_editor_flush', false)
    await f.host.openEditor({ todoId: 't1' })
    await expect(f.host.openReference('gone')).rejects.toBe('找不到这条待办，可能已被永久删除')
    f.app.snapshot.todos[1]!.deletedAt = '2026-03-02T08:00:00'
    await expect(f.host.openReference('t2')).rejects.toBe('待办已移入回收站，恢复后可以继续打开')
    expect(f.host.history().current?.todoId).toBe('t1')
    f.app.snapshot.todos[1]!.deletedAt = null
    await f.host.openReference('t2')
    expect(f.host.history()).toMatchObject({ current: { todoId: 't2' }, stack: [{ todoId: 't1' }] })
    expect(f.calls('request_migration_editor_flush')).toHaveLength(3)
    expect(f.notices).toEqual([])
  })
})

describe('the editor commands', () => {
  it.each<[string, TodoEditorCommand, boolean]>([
    ['a title patch', { kind: 'patch', todoId: 't1', patch: { title: 'x' } }, false],
    ['a schedule patch', { kind: 'patch', todoId: 't1', patch: { dueDate: null } }, true],
    ['a completion patch', { kind: 'patch', todoId: 't1', patch: { isDone: true } }, true],
    ['a new sub-task', { kind: 'add-step', todoId: 't1', title: 'a' }, true],
    ['flush-save', { kind: 'flush-save' }, false],
    ['open-step', { kind: 'open-step', todoId: 't1', stepId: 's' }, false],
    ['set-completion-time (refreshed with its own error)', { kind: 'set-completion-time', todoId: 't1', completedAt: 'x' }, false],
    ['navigate-back', { kind: 'navigate-back', todoId: 't1' }, false],
  ])('%s refreshes the editor: %s', (_name, command, refreshes) => {
    expect(refreshesEditor(command)).toBe(refreshes)
  })

  it('applies changes to the stored to-do; a title alone leaves the editor as it is', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    await f.send({ kind: 'patch', todoId: 't1', patch: { title: '买燕麦奶' } })
    expect(f.app.snapshot.todos[0]!.title).toBe('买燕麦奶')
    expect(f.calls('update_todo_editor')).toHaveLength(0)

    await f.send({ kind: 'add-step', todoId: 't1', title: ' 去超市 ' })
    const step = f.app.snapshot.todos[0]!.steps[0]!
    expect(step.title).toBe('去超市')
    expect(f.payloads('update_todo_editor').at(-1)!.record.steps.map((s) => s.title)).toEqual(['去超市'])

    await f.send({ kind: 'create-tag', todoId: 't1', stepId: step.id, name: '家务', color: '#E8734A' })
    const tag = f.app.snapshot.tags.find((t) => t.name === '家务')!
    expect(f.app.snapshot.todos[0]!.steps[0]!.tagIds).toEqual([tag.id])
    expect(f.app.snapshot.todos[0]!.tagIds).toEqual([])

    await f.send({ kind: 'patch', todoId: 't1', patch: { remindAt: '2099-05-01T09:00:00' } })
    await f.send({ kind: 'add-advanced-reminder', todoId: 't1', minutesBefore: 15 })
    expect(f.app.snapshot.advancedReminders).toMatchObject([{ todoId: 't1', kind: 'advance', label: '提前15分钟', offsetMinutes: 15 }])
  })

  it('sends a completion-time refusal back with the refreshed payload', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    await f.send({ kind: 'set-completion-time', todoId: 't1', completedAt: '2026-03-01T08:00:00' })
    expect(f.payloads('update_todo_editor')).toMatchObject([{ completionTimeError: COMPLETION_TIME_NOT_DONE }])
  })

  it('ignores everything while a data transfer runs, and commands for to-dos that do not exist', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    const before = JSON.stringify(f.app.snapshot)
    await f.send({ kind: 'add-step', todoId: 'gone', title: 'a' })
    f.app.dataTransferBusy = true
    await f.send({ kind: 'add-step', todoId: 't1', title: 'a' })
    expect(JSON.stringify(f.app.snapshot)).toBe(before)
    expect(f.calls('update_todo_editor')).toHaveLength(0)
  })

  it('goes from a sub-task back to its to-do, and closes when nothing is left to go back to', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    await f.send({ kind: 'add-step', todoId: 't1', title: '去超市' })
    const stepId = f.app.snapshot.todos[0]!.steps[0]!.id
    await f.send({ kind: 'open-step', todoId: 't1', stepId })
    expect(f.payloads('show_todo_editor').at(-1)).toMatchObject({ stepId, canGoBack: true, parentTitle: '买牛奶' })

    await f.send({ kind: 'navigate-back', todoId: 't1' })
    expect(f.payloads('show_todo_editor').at(-1)).toMatchObject({ todoId: 't1', canGoBack: false })
    expect(f.payloads('show_todo_editor').at(-1)!.stepId).toBeUndefined()

    await f.send({ kind: 'navigate-back', todoId: 't1' })
    expect(f.host.history().current).toBeNull()
    expect(f.calls('hide_todo_editor').map((c) => c.args)).toEqual([{ keepMainOpen: true }])
  })
})

describe('the draft', () => {
  it('stays in the main window until it has a title, then becomes a to-do with its own id', async () => {
    const f = await hostFixture()
    const draft = newTodoDraft(f.app.snapshot.todos, { categoryId: 'list', dueDate: '2026-05-02T00:00:00', priority: 0, tagIds: [] })
    await f.host.openDraft(draft, { fromCalendar: true })
    expect(f.payloads('show_todo_editor')).toMatchObject([{ todoId: draft.id, localRemarkDraft: true }])

    await f.send({ kind: 'add-step', todoId: draft.id, title: '订场地' })
    await f.send({ kind: 'patch', todoId: draft.id, patch: { notes: '十人' } })
    await f.send({ kind: 'patch', todoId: draft.id, patch: { title: '   ' } })
    expect(f.app.snapshot.todos.some((t) => t.id === draft.id)).toBe(false)
    expect(f.calls('update_todo_editor')).toHaveLength(0)

    await f.send({ kind: 'patch', todoId: draft.id, patch: { title: '团建' } })
    const created = f.app.snapshot.todos.find((t) => t.id === draft.id)!
    expect(created).toMatchObject({ title: '团建', notes: '十人', dueDate: '2026-05-02T00:00:00', steps: [{ title: '订场地' }] })
    expect(f.host.draft()).toBeNull()
    expect(f.payloads('update_todo_editor').at(-1)).toMatchObject({ todoId: draft.id, localRemarkDraft: false })
  })
})

describe('closing', () => {
  it('holds the panel 400 ms after the editor is gone, a second report restarting the wait', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    f.host.editorClosed()
    await vi.advanceTimersByTimeAsync(300)
    f.host.editorClosed()
    await vi.advanceTimersByTimeAsync(300)
    expect(f.editing).toEqual([true])
    await vi.advanceTimersByTimeAsync(100)
    expect(f.editing).toEqual([true, false])
    expect(f.focused()).toBe(1)
    expect(f.host.history().current).toBeNull()
  })

  it('keeps the hold when the editor opens again meanwhile, and ends the close grace when main loses focus', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    f.host.editorClosed()
    f.host.mainFocusLost()
    expect(f.calls('release_todo_editor_close_grace')).toHaveLength(1)
    await f.host.openEditor({ todoId: 't2' })
    await vi.advanceTimersByTimeAsync(1000)
    expect(f.editing.at(-1)).toBe(true)
    expect(f.focused()).toBe(0)
  })

  it('closes on a click in the panel, unless the click opened the editor', async () => {
    const f = await hostFixture()
    await f.host.openEditor({ todoId: 't1' })
    f.host.panelClicked()
    const reopened = f.host.openEditor({ todoId: 't2' })
    await vi.advanceTimersByTimeAsync(10)
    await reopened
    expect(f.calls('hide_todo_editor')).toHaveLength(0)

    f.host.panelClicked()
    await vi.advanceTimersByTimeAsync(10)
    expect(f.calls('hide_todo_editor').map((c) => c.args)).toEqual([{ keepMainOpen: false }])
    expect(f.calls('release_todo_editor_close_grace')).toHaveLength(1)
    expect(f.host.isOpen()).toBe(false)
  })
})

describe('the installed host', () => {
  it('hears commands from the editor window only, made under the current account', async () => {
    const f = await hostFixture()
    f.fake.answer('account_data_scope', 'scope-1')
    const stop = installTodoEditorHost(f.host)
    await f.host.openEditor({ todoId: 't1' })
    const command = { kind: 'patch', todoId: 't1', patch: { title: '改名' }, scope: 'scope-1' }
    f.fake.emit('todo-editor-command', { ...command, senderLabel: 'calendar' })
    f.fake.emit('todo-editor-command', command)
    f.fake.emit('todo-editor-command', { ...command, scope: 'scope-2', senderLabel: 'todo-editor' })
    f.fake.emit('todo-editor-command', { ...command, scope: undefined, senderLabel: 'todo-editor' })
    await settle()
    expect(f.app.snapshot.todos[0]!.title).toBe('买牛奶')
    f.fake.emit('todo-editor-command', { ...command, senderLabel: 'todo-editor' })
    await settle()
    expect(f.app.snapshot.todos[0]!.title).toBe('改名')
    stop()
  })
})
