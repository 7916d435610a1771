// The shell's own rules: folding or hiding on request, the notices, the keys on the board, the
// completion celebration and the title bar's texts.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { celebrationStyle, completesTheDay, todayCounts } from '../../src/panel/celebration'
import { COLLAPSE_FAILED_TITLE, createPanelCollapser, HIDE_FAILED_TITLE, type CollapseHost } from '../../src/panel/collapse-or-hide'
import { boardSelection, createKeyHandler, DELETE_TITLE, deleteQuestion, type KeyHost } from '../../src/panel/keyboard'
import { startupHealthNotice } from '../../src/panel/startup-health'
import { autoCollapseTooltip, titleDate } from '../../src/panel/title-date'
import { createToasts, NOTICE_MS, REMINDER_COMPACT_MS } from '../../src/panel/toasts'
import type { TodoRecord } from '../../src/model/records'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('folding or hiding the panel on request', () => {
  function collapserWith(overrides: Partial<CollapseHost> = {}) {
    const done: string[] = []
    const host: CollapseHost = {
      signedIn: () => true,
      dockMode: () => 'rail',
      nativeDocking: () => true,
      flush: async () => true,
      closeGlobalOverlays: () => void done.push('overlays'),
      controller: async () => ({ collapse: async () => void done.push('fold') }),
      suspendSearch: () => void done.push('search'),
      closeMenus: () => void done.push('menus'),
      hideWindow: async (animate) => void done.push(animate ? 'hide animated' : 'hide'),
      toast: (title, message) => void done.push(`toast ${title} ${message}`),
      errorText: String,
      ...overrides,
    }
    return { request: createPanelCollapser(host), done }
  }

  it.each([
    ['a rail mode with native docking folds', {}, ['overlays', 'fold']],
    ['the top rail folds too', { dockMode: () => 'top-rail' }, ['overlays', 'fold']],
    ['a hidden dock mode hides', { dockMode: () => 'right-hidden' }, ['search', 'menus', 'hide']],
    ['without native docking the panel hides, not folds', { nativeDocking: () => false }, ['search', 'menus', 'hide']],
    ['signed out it hides', { signedIn: () => false }, ['search', 'menus', 'hide']],
    ['a failed flush keeps the panel open', { flush: async () => false }, []],
    [
      'a controller that cannot be made shows why',
      { controller: () => Promise.reject('主面板尚未就绪') },
      ['overlays', `toast ${COLLAPSE_FAILED_TITLE} 主面板尚未就绪`],
    ],
    [
      'a window that will not hide shows why',
      { nativeDocking: () => false, hideWindow: () => Promise.reject('窗口不存在：main') },
      ['search', 'menus', `toast ${HIDE_FAILED_TITLE} 窗口不存在：main`],
    ],
  ] as Array<[string, Partial<CollapseHost>, string[]]>)('%s', async (_case, overrides, expected) => {
    const { request, done } = collapserWith(overrides)
    await request()
    expect(done).toEqual(expected)
  })

  it('fades the window out for the close button', async () => {
    const { request, done } = collapserWith({ nativeDocking: () => false })
    await request({ fromCloseButton: true })
    expect(done).toContain('hide animated')
  })

  it('collapses once for two quick requests, and hides again only after 250 ms', async () => {
    let release: () => void = () => undefined
    const { request, done } = collapserWith({
      controller: async () => ({ collapse: () => new Promise<void>((resolve) => (release = () => resolve(void done.push('fold')))) }),
    })
    const first = request()
    await request()
    await vi.advanceTimersByTimeAsync(0)
    release()
    await first
    expect(done.filter((step) => step === 'fold')).toEqual(['fold'])

    const hiding = collapserWith({ nativeDocking: () => false })
    await hiding.request()
    await hiding.request()
    await vi.advanceTimersByTimeAsync(260)
    await hiding.request()
    expect(hiding.done.filter((step) => step === 'hide')).toHaveLength(2)
  })
})

describe('notices', () => {
  it('a plain notice leaves after 3.6 s', () => {
    const toasts = createToasts(() => true)
    toasts.show({ title: '无法打开快速添加', message: '该窗口暂不可用' })
    vi.advanceTimersByTime(NOTICE_MS - 1)
    expect(toasts.toast.value?.title).toBe('无法打开快速添加')
    vi.advanceTimersByTime(1)
    expect(toasts.toast.value).toBeNull()
  })

  it('a reminder stays, shrinks after 15 s and goes once nothing is pending', () => {
    const toasts = createToasts(() => true)
    toasts.show({ title: '提醒', message: '交周报', todoId: 't1' })
    vi.advanceTimersByTime(REMINDER_COMPACT_MS - 1)
    expect(toasts.toast.value?.compact).toBe(false)
    vi.advanceTimersByTime(1)
    expect(toasts.toast.value?.compact).toBe(true)
    toasts.pendingChanged(2)
    expect(toasts.toast.value).not.toBeNull()
    toasts.pendingChanged(0)
    expect(toasts.toast.value).toBeNull()
  })

  it('holds a notice back while the panel is folded and shows it when it opens', () => {
    let folded = true
    const toasts = createToasts(() => !folded)
    toasts.show({ title: '设置已恢复', message: '' })
    expect(toasts.toast.value).toBeNull()
    folded = false
    toasts.showHeld()
    expect(toasts.toast.value?.title).toBe('设置已恢复')
  })

  it('locked notes take away notices without a to-do only', () => {
    const toasts = createToasts(() => true)
    toasts.show({ title: '便签提醒', message: '' })
    toasts.dropNoticesWithoutTodo()
    expect(toasts.toast.value).toBeNull()
    toasts.show({ title: '提醒', message: '', todoId: 't1' })
    toasts.dropNoticesWithoutTodo()
    expect(toasts.toast.value).not.toBeNull()
  })

  it.each([
    [{ databaseStatus: 'restored_backup', recoveredBackup: 'velmora-auto-1.db' }, '数据已安全恢复', '检测到数据库异常，已从备份 velmora-auto-1.db 恢复；原文件已隔离保留。'],
    [{ databaseStatus: 'reset_after_corruption', recoveredBackup: null }, '数据存储需要处理', '检测到数据库异常且没有可用备份，原文件已隔离保留，并已创建新的数据存储。 '],
  ] as const)('the start-up health %o', (health, title, message) => {
    expect(startupHealthNotice({ previousExitUnclean: false, quarantinedDatabase: null, ...health })).toEqual({ title, message })
  })
})

describe('keys on the board', () => {
  const titles: Record<string, string> = { a: '买菜', b: '<b>周报</b>', c: '跑步' }
  let ids: string[]
  let calls: string[]
  let accept: boolean

  const host = (): KeyHost => ({
    confirmationOpen: () => false,
    foldsOnCommandKeys: () => true,
    collapse: () => void calls.push('collapse'),
    saveNow: () => void calls.push('save'),
    undoShown: () => true,
    undo: () => void calls.push('undo'),
    openSearch: () => void calls.push('search'),
    find: () => void calls.push('find'),
    escape: () => false,
    boardActive: () => true,
    visibleTodoIds: () => ids,
    todoTitle: (id) => titles[id],
    toggleTodo: (id) => {
      calls.push(`toggle ${id}`)
      ids = ids.filter((other) => other !== id)
    },
    deleteTodo: (id) => void calls.push(`delete ${id}`),
    confirm: async (message, button, title) => {
      calls.push(`confirm ${title} ${button} ${message}`)
      return accept
    },
    todoCommand: (id, action) => void calls.push(`${action} ${id}`),
  })

  beforeEach(() => {
    ids = ['a', 'b', 'c']
    calls = []
    accept = true
    boardSelection.value = null
  })

  const press = (handler: (event: KeyboardEvent) => void, key: string, init: KeyboardEventInit = {}): KeyboardEvent => {
    const event = new KeyboardEvent('keydown', { key, cancelable: true, ...init })
    handler(event)
    return event
  }

  it.each([
    [['ArrowDown'], 'a'],
    [['ArrowUp'], 'c'],
    [['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'], 'a'],
    [['ArrowDown', 'ArrowUp'], 'c'],
  ])('%j selects %s, wrapping around', (keys, selected) => {
    const handler = createKeyHandler(host())
    for (const key of keys) press(handler, key)
    expect(boardSelection.value).toBe(selected)
  })

  it.each([
    ['Enter', {}, 'toggle-details b'],
    ['F2', {}, 'rename b'],
    ['ContextMenu', {}, 'open-menu b'],
    ['F10', { shiftKey: true }, 'open-menu b'],
    ['Escape', {}, 'escape b'],
  ])('%s on a selection sends %s', (key, init, expected) => {
    const handler = createKeyHandler(host())
    boardSelection.value = 'b'
    expect(press(handler, key, init).defaultPrevented).toBe(true)
    expect(calls).toEqual([expected])
  })

  it('Space completes the selection and moves it to the to-do now in its place', () => {
    const handler = createKeyHandler(host())
    boardSelection.value = 'b'
    press(handler, ' ')
    expect(calls).toEqual(['toggle b'])
    expect(boardSelection.value).toBe('c')
  })

  it('Delete asks "删除待办？" with the title as text, deletes on yes and selects the neighbour', async () => {
    const handler = createKeyHandler(host())
    boardSelection.value = 'b'
    press(handler, 'Delete')
    await Promise.resolve()
    expect(calls).toEqual([`confirm ${DELETE_TITLE} 删除 ${deleteQuestion('<b>周报</b>')}`, 'delete b'])
    expect(deleteQuestion('<b>周报</b>')).toBe('「<b>周报</b>」及其子任务将移到回收站，可在回收站恢复。')
    expect(boardSelection.value).toBe('c')
  })

  it('declining the deletion keeps the to-do and the selection', async () => {
    accept = false
    const handler = createKeyHandler(host())
    boardSelection.value = 'c'
    press(handler, 'Delete')
    await Promise.resolve()
    expect(calls.filter((call) => call.startsWith('delete'))).toEqual([])
    expect(boardSelection.value).toBe('c')
  })

  it.each([
    ['a modifier', 'ArrowDown', { ctrlKey: true }],
    ['text composition', 'ArrowDown', { isComposing: true }],
  ])('leaves the board alone during %s', (_case, key, init) => {
    const handler = createKeyHandler(host())
    press(handler, key, init)
    expect(boardSelection.value).toBeNull()
  })

  it('ignores every key while a confirmation is open, and board keys typed into a field', () => {
    const blocked = createKeyHandler({ ...host(), confirmationOpen: () => true })
    press(blocked, 'h', { ctrlKey: true, shiftKey: true })
    expect(calls).toEqual([])
    const handler = createKeyHandler(host())
    const field = document.createElement('input')
    document.body.append(field)
    field.addEventListener('keydown', handler)
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }))
    expect(boardSelection.value).toBeNull()
    field.remove()
  })

  it.each([
    ['h', { ctrlKey: true, shiftKey: true }, 'collapse'],
    ['s', { ctrlKey: true }, 'save'],
    ['z', { ctrlKey: true }, 'undo'],
    ['k', { ctrlKey: true }, 'search'],
    ['f', { ctrlKey: true }, 'find'],
    ['w', { metaKey: true }, 'collapse'],
  ])('%s with %o: %s', (key, init, expected) => {
    const handler = createKeyHandler(host())
    press(handler, key, init)
    expect(calls).toEqual([expected])
  })

  it('a held Command key does not collapse again on key repeat', () => {
    const handler = createKeyHandler(host())
    press(handler, 'h', { metaKey: true, repeat: true })
    expect(calls).toEqual([])
  })
})

describe('the completion celebration', () => {
  const todo = (id: string, done: boolean, extra: Partial<TodoRecord> = {}): TodoRecord =>
    ({ id, categoryId: 'todo', isDone: done, deletedAt: null, dueDate: '2026-12-18', dueEndDate: null, completedAt: done ? '2026-12-18T09:00:00' : null, ...extra }) as TodoRecord

  it('counts today\'s open to-dos of the to-do category and what was completed today', () => {
    const todos = [
      todo('a', false),
      todo('b', true),
      todo('c', false, { categoryId: 'note' }),
      todo('d', false, { deletedAt: '2026-12-18T08:00:00' }),
      todo('e', false, { dueDate: '2026-12-25' }),
    ]
    expect(todayCounts(todos, 'todo', {}, '2026-12-18')).toEqual({ open: 1, completedToday: 1 })
  })

  it.each([
    [{ open: 1, completedToday: 2 }, { open: 0, completedToday: 3 }, true, 'check', true],
    [{ open: 1, completedToday: 2 }, { open: 0, completedToday: 3 }, true, 'ring', true],
    [{ open: 1, completedToday: 2 }, { open: 0, completedToday: 3 }, true, 'off', false],
    [{ open: 1, completedToday: 2 }, { open: 0, completedToday: 3 }, false, 'cat', false],
    [{ open: 1, completedToday: 2 }, { open: 0, completedToday: 2 }, true, 'cat', false],
    [{ open: 0, completedToday: 2 }, { open: 0, completedToday: 3 }, true, 'cat', false],
  ])('%o → %o in the today scope %s with %s: %s', (before, after, today, setting, expected) => {
    expect(completesTheDay(before, after, today, setting)).toBe(expected)
  })

  it.each([
    ['ring', 'check'],
    ['check', 'check'],
    ['cat', 'cat'],
    ['confetti', 'off'],
    [undefined, 'off'],
  ])('reads the setting %s as %s', (value, expected) => {
    expect(celebrationStyle(value)).toBe(expected)
  })
})

describe('title bar texts', () => {
  it('shows the date as month, day and weekday', () => {
    expect(titleDate(new Date(2026, 11, 18))).toBe('12月18日 周五')
    expect(titleDate(new Date(2027, 0, 3))).toBe('1月3日 周日')
  })

  it.each([
    ['rail', true, '右侧保留页签：自动收起已开启'],
    ['left-rail', false, '左侧保留页签：自动收起已关闭'],
    ['top-hidden', true, '顶部完全隐藏：自动收起已开启'],
    ['something else', true, '右侧保留页签：自动收起已开启'],
  ])('%s with auto-collapse %s reads %s', (mode, on, text) => {
    expect(autoCollapseTooltip(mode, on)).toBe(text)
  })
})
