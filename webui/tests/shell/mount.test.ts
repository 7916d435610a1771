// Mounting the routed view, and what a secondary window does when its view fails to start.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import type { App } from 'vue'
import { toLocalTimestamp } from '../../src/model/days'
import { mountWindow } from '../../src/shell/mount'
import { entryViews } from '../../src/views/entry-views'
import { answerPrompt, appPrompt, showNotice } from '../../src/shell/prompt'
import { routeWindow } from '../../src/shell/route'
import { TRANSFER_BUSY_MESSAGE, useAppStore } from '../../src/stores/app'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

let target: HTMLElement
let mounted: App | null = null

beforeEach(() => {
  document.body.innerHTML = '<div id="app"></div>'
  target = document.getElementById('app')!
})

afterEach(() => {
  mounted?.unmount()
  mounted = null
  removeFakeBridge()
  vi.restoreAllMocks()
})

describe('mountWindow', () => {
  it.each([
    // Nobody is signed in: the main window opens on the sign-in screen.
    ['', 'main', '登录 Pemblor'],
    ['?quick-add=1', 'quick-add', '快速添加'],
    ['?todo-editor=1', 'todo-editor', '编辑待办'],
    ['?calendar=1', 'calendar', '日历'],
    ['?export=1', 'export', '导出'],
    ['?note-window=1&noteId=n1', 'note-window', '便签'],
    ['?settings=1&note-window=1', 'note-window', '便签'],
    ['?settings=1&page=general', 'settings', '设置'],
    ['?note-image-preview=1', 'note-image-preview', '图片预览'],
  ])('%s shows the %s view', async (search, view, heading) => {
    mounted = await mountWindow(routeWindow(search), target, entryViews)
    await vi.waitFor(() => expect(target.querySelector(`[data-view="${view}"]`)).not.toBeNull(), { timeout: 15_000 })
    expect(target.querySelector('h1')?.textContent).toBe(heading)
    // The main view's chunk brings the whole store and the account client: slow to transform cold.
  }, 20_000)

  it.each([
    ['', true],
    ['?calendar=1', true],
    ['?note-window=1&noteId=n1', true],
    ['?settings=1&page=general', true],
    ['?note-image-preview=1', false],
  ])('%s shows the app-wide prompt: %s', async (search, shown) => {
    mounted = await mountWindow(routeWindow(search), target, entryViews)
    void showNotice('已保存')
    await flushPromises()
    expect(target.querySelector('.app-prompt-message')?.textContent ?? null).toBe(shown ? '已保存' : null)
    answerPrompt(true)
  })

  it('installs the store plug-in for every view but the image preview', async () => {
    mounted = await mountWindow(routeWindow('?quick-add=1'), target, entryViews)
    expect(mounted?.config.globalProperties.$pinia).toBeDefined()
    mounted?.unmount()
    mounted = await mountWindow(routeWindow('?note-image-preview=1'), target, entryViews)
    expect(mounted?.config.globalProperties.$pinia).toBeUndefined()
  })

  it("gives the store the shell's dialogs: its questions and its refusals reach the prompt", async () => {
    mounted = await mountWindow(routeWindow('?quick-add=1'), target, entryViews)
    const app = useAppStore(mounted!.config.globalProperties.$pinia)
    app.replaceSnapshot({
      todos: [{ id: 't1', title: '买牛奶', isDone: true, completedAt: toLocalTimestamp(new Date()), categoryId: 'list' }],
      categories: [{ id: 'list', title: '待办', kind: 1, sortOrder: 0 }],
      settings: { activeCategoryId: 'list' },
    })

    const clearing = app.clearCompleted()
    expect(appPrompt.value).toMatchObject({ kind: 'confirm', message: '将 1 条已完成事项移到回收站，继续？', accept: '清理' })
    answerPrompt(false)
    await clearing

    app.dataTransferBusy = true
    app.toggleTodo('t1')
    expect(appPrompt.value).toMatchObject({ kind: 'notice', message: TRANSFER_BUSY_MESSAGE })
    answerPrompt(true)
  })
})

describe('a view that fails to start', () => {
  const failing = { ...entryViews, 'note-window': () => Promise.reject(new Error('chunk missing')), settings: () => Promise.reject('bad page') }

  it('in a note window shows why, still reports the window loaded, and can close it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const fake = installFakeBridge()
    fake.answer('note_window_ready', null)
    fake.answer('plugin:window|destroy', null)
    expect(await mountWindow(routeWindow('?note-window=1&noteId=n1'), target, failing)).toBeNull()
    expect(document.body.querySelector('p')?.textContent).toBe('独立便签启动失败：chunk missing')
    const close = document.body.querySelector('button')!
    expect(close.textContent).toBe('关闭窗口')
    expect(fake.calls.map((c) => c.cmd)).toStrictEqual(['note_window_ready'])
    close.click()
    await flushPromises()
    expect(fake.calls.map((c) => c.cmd)).toStrictEqual(['note_window_ready', 'plugin:window|destroy'])
    expect(console.error).toHaveBeenCalledWith('note renderer startup', expect.any(Error))
  })

  it('in the settings window tells the main window about its attempt', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const fake = installFakeBridge()
    fake.answer('plugin:event|emit_to', null)
    await mountWindow(routeWindow('?settings=1&page=general&attempt=a-3'), target, failing)
    expect(fake.calls).toStrictEqual([{
      cmd: 'plugin:event|emit_to',
      args: { target: 'main', event: 'settings-window-ready', payload: { attempt: 'a-3', error: '设置页面启动失败：bad page' } },
    }])
    expect(console.error).toHaveBeenCalledWith('settings renderer startup', 'bad page')
  })
})
