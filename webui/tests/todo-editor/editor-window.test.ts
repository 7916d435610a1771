// The editor window against the fake bridge: loading (and failing to) the payload, what it sends to
// the main window for each kind of edit, the save status, and closing or going back.

import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { createPinia } from 'pinia'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { normalizeSnapshot } from '../../src/model/normalize'
import type { AppSnapshot } from '../../src/model/records'
import { buildEditorPayload } from '../../src/model/todo-editor/payload'
import type { TodoEditorPayload } from '../../src/model/todo-editor/types'
import TodoEditorWindow from '../../src/views/TodoEditorWindow.vue'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  removeFakeBridge()
  vi.useRealTimers()
})

function payload(target: { todoId: string; stepId?: string } = { todoId: 't1' }, canGoBack = false): TodoEditorPayload {
  const snapshot = normalizeSnapshot({
    schemaVersion: 10,
    todos: [
      {
        id: 't1',
        title: '买牛奶',
        categoryId: 'list',
        updatedAt: '2026-03-01T08:09:10',
        steps: [{ id: 's1', title: '去超市', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false }],
      },
    ],
    categories: [{ id: 'list', title: '待办', kind: 1, sortOrder: 0, content: '' }],
  } as unknown) as AppSnapshot
  return buildEditorPayload({ snapshot, themeId: 'warm-order', canGoBack }, target)!
}

async function open(first: TodoEditorPayload | null = payload()) {
  vi.useFakeTimers()
  const fake = installFakeBridge()
  let current = first
  fake.answer('get_todo_editor_payload', () => current)
  for (const cmd of ['record_todo_editor_stage', 'hide_todo_editor', 'plugin:event|emit_to']) fake.answer(cmd, null)
  fake.answer('account_data_scope', 'scope-1')
  wrapper = mount(TodoEditorWindow, { global: { plugins: [createPinia()] }, attachTo: document.body })
  await flushPromises()
  // Every command carries the account scope it was made under; the assertions below read the rest.
  const sent = (event: string) =>
    fake.calls
      .filter((c) => c.cmd === 'plugin:event|emit_to' && c.args.event === event)
      .map((c) => {
        if (event !== 'todo-editor-command') return c.args.payload as Record<string, unknown>
        const { scope, ...rest } = c.args.payload as Record<string, unknown>
        expect(scope).toBe('scope-1')
        return rest
      })
  return { fake, view: wrapper, sent, setPayload: (next: TodoEditorPayload | null) => (current = next) }
}

async function typeTitle(view: VueWrapper, text: string): Promise<void> {
  const field = view.get('.editor-title-field textarea')
  await field.setValue(text)
  await flushPromises()
}

describe('loading', () => {
  it('shows the payload and reports it loaded', async () => {
    const { view, fake } = await open()
    expect(view.get('.editor-title-text').text()).toBe('编辑待办')
    expect(view.get('.editor-counter').text()).toBe('3/100')
    expect(view.get('.editor-status').text()).toBe('已保存 08:09:10')
    expect(fake.calls.filter((c) => c.cmd === 'record_todo_editor_stage').map((c) => c.args.stage)).toEqual(['content_loaded'])
  })

  it('says the content could not be loaded when nothing came within 2 s', async () => {
    const { view, fake } = await open(null)
    expect(view.text()).toContain('正在准备编辑内容…')
    await vi.advanceTimersByTimeAsync(2000)
    expect(view.text()).toContain('编辑内容未能载入')
    await view.get('.editor-retry').trigger('click')
    await flushPromises()
    expect(fake.calls.some((c) => c.cmd === 'hide_todo_editor')).toBe(true)
  })

  it('takes the newest of two loads under way', async () => {
    const { view, fake, setPayload } = await open()
    const answers: ((value: TodoEditorPayload) => void)[] = []
    fake.answer('get_todo_editor_payload', () => new Promise((resolve) => answers.push(resolve)))
    fake.emit('todo-editor-refresh', null)
    fake.emit('todo-editor-refresh', null)
    answers[1]!(payload({ todoId: 't1', stepId: 's1' }))
    answers[0]!(payload())
    await flushPromises()
    expect(view.get('.editor-title-text').text()).toBe('编辑子任务')
    expect(view.get('.editor-parent').text()).toBe('来自：买牛奶')
    setPayload(null)
  })
})

describe('edits', () => {
  it('sends a non-blank title and keeps a blank one here', async () => {
    const { view, sent } = await open()
    await typeTitle(view, '   ')
    expect(sent('todo-editor-command')).toEqual([])
    await typeTitle(view, '买燕麦奶')
    expect(sent('todo-editor-command')).toEqual([{ kind: 'patch', todoId: 't1', patch: { title: '买燕麦奶' } }])
    expect(view.get('.editor-status').text()).toBe('保存中...')
  })

  it('marks every command of a shown sub-task with it', async () => {
    const { view, sent } = await open(payload({ todoId: 't1', stepId: 's1' }))
    await typeTitle(view, '去菜场')
    expect(sent('todo-editor-command')).toEqual([
      { kind: 'patch', todoId: 't1', stepId: 's1', editorStepId: 's1', patch: { title: '去菜场' } },
    ])
  })

  it('asks the main window to save on Ctrl+S, and shows the confirmed save', async () => {
    const { view, sent, fake } = await open()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }))
    await flushPromises()
    expect(sent('todo-editor-command')).toEqual([{ kind: 'flush-save' }])
    expect(view.get('.editor-status').text()).toBe('保存中...')
    fake.emit('velmora-saved', { at: new Date(2026, 2, 1, 9, 30, 5).getTime() })
    await flushPromises()
    expect(view.get('.editor-status').text()).toBe('已保存 09:30:05')
  })
})

describe('finding', () => {
  it('counts the keyword over the title, the sub-tasks and the remark, and steps through the matches with wrapping', async () => {
    const shown = payload()
    shown.record.notes = '超市旁边的超市'
    const { view } = await open(shown)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true }))
    await flushPromises()
    const input = view.get('.editor-find-input')
    await input.setValue('超市')
    expect(view.get('.editor-find-count').text()).toBe('1/3')
    await input.trigger('keydown', { key: 'Enter', shiftKey: true })
    expect(view.get('.editor-find-count').text()).toBe('3/3')
    await input.trigger('keydown', { key: 'Enter' })
    expect(view.get('.editor-find-count').text()).toBe('1/3')
    expect(view.findAll('mark.todo-search-match.active')).toHaveLength(1)
    await input.trigger('keydown', { key: 'Escape' })
    expect(view.find('.editor-find').exists()).toBe(false)
  })

  it('opens with the search keyword the main window passed', async () => {
    const { view } = await open({ ...payload(), searchKeyword: '牛奶' })
    expect((view.get('.editor-find-input').element as HTMLInputElement).value).toBe('牛奶')
    expect(view.get('.editor-find-count').text()).toBe('1/1')
  })
})

describe('closing', () => {
  it('closes the window and tells the main window, or goes back when it can', async () => {
    const first = await open()
    await first.view.get('.editor-close').trigger('click')
    await flushPromises()
    expect(first.fake.calls.filter((c) => c.cmd === 'hide_todo_editor').map((c) => c.args)).toEqual([{ keepMainOpen: true }])
    expect(first.sent('todo-editor-closed')).toEqual([null])
    wrapper!.unmount()
    removeFakeBridge()

    const sub = await open(payload({ todoId: 't1', stepId: 's1' }, true))
    sub.fake.emit('todo-editor-close-requested', null)
    await flushPromises()
    expect(sub.sent('todo-editor-command')).toEqual([{ kind: 'navigate-back', todoId: 't1', editorStepId: 's1' }])
    expect(sub.fake.calls.some((c) => c.cmd === 'hide_todo_editor')).toBe(false)
  })

  it('stays open with the reason when the close fails', async () => {
    const { view, fake } = await open()
    fake.fail('hide_todo_editor', '窗口不存在：todo-editor')
    await view.get('.editor-close').trigger('click')
    await flushPromises()
    expect(view.text()).toContain('关闭前保存失败：窗口不存在：todo-editor')
  })
})
