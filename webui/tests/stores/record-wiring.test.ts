// The bulk, trash, note, library, tag and reusable-record actions as the `app` store offers them:
// one save with the delay their kind asks for, refusals saving nothing, the undo offer with its
// texts, restored exactly, and withdrawn after five seconds, by a permanent delete or an unload.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { EDIT_SAVE_DELAY_MS, SCROLL_SAVE_DELAY_MS, TRANSFER_BUSY_MESSAGE } from '../../src/stores/app'
import { createOverlayState, overlayState } from '../../src/stores/app/overlay-flags'
import { answerPrompt, appPrompt } from '../../src/shell/prompt'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, storedDocument } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
  Object.assign(overlayState, createOverlayState())
})

function documentWithTag(): Record<string, unknown> {
  const document = storedDocument() as { todos: Record<string, unknown>[]; tags?: unknown[] }
  document.todos.push({ id: 't3', title: '订机票', createdAt: '2026-03-01T10:00:00.000', sortOrder: 3, categoryId: 'list', priority: 1 })
  document.tags = [{ id: 'g1', name: '工作', color: '#E8734A', sortOrder: 0 }]
  return document
}

async function readyFixture(document: unknown = documentWithTag()) {
  const fixture = createFixture({ document })
  await fixture.app.initialize()
  await settle()
  const notices: string[] = []
  fixture.app.onNotice((message) => notices.push(message))
  return { ...fixture, notices }
}

/** The milliseconds until the next write: advances the clock until one happens (at most 2 s). */
async function msUntilWrite(saves: () => unknown[]): Promise<number | null> {
  const before = saves().length
  for (let elapsed = 0; elapsed <= 2000; elapsed += 10) {
    if (saves().length > before) return elapsed
    await vi.advanceTimersByTimeAsync(10)
  }
  return null
}

describe('the undo offer of each action', () => {
  it.each([
    ['deleteTodo', (app: any) => app.deleteTodo('t1'), { title: '已移至回收站', detail: '买牛奶' }],
    ['duplicateTodo', (app: any) => app.duplicateTodo(app.snapshot.todos[0]), { title: '已创建副本', detail: '买牛奶 副本' }],
    ['scheduleTodos', (app: any) => app.scheduleTodos(['t1', 't2'], null), null],
    ['scheduleTodos', (app: any) => app.scheduleTodos(['t1', 't2'], '2026-03-12T00:00:00'), { title: '已更新 2 项日期' }],
    ['scheduleTodoForToday', (app: any) => app.scheduleTodoForToday('t2'), { title: '写周报', detail: '已设为今天', kind: 'schedule-today' }],
    ['setTodosPriority', (app: any) => app.setTodosPriority(['t1', 't2', 't3'], 1), { title: '已更新 2 项优先级', detail: '低优先级' }],
    ['updateTodosTag', (app: any) => app.updateTodosTag(['t1', 't3'], 'g1', true), { title: '已添加标签', detail: '工作 · 2 项' }],
    ['completeTodos', (app: any) => app.completeTodos(['t1', 't2', 't3']), { title: '已完成 3 项待办', detail: '可撤销本次批量操作' }],
    ['trashTodos', (app: any) => app.trashTodos(['t2', 't3']), { title: '已将 2 项移至回收站', detail: '需要时可从回收站恢复' }],
  ])('%s offers its notice, and undo restores exactly the records', async (_name, act, notice) => {
    const { app, saves } = await readyFixture()
    const before = JSON.stringify(app.snapshot.todos)

    act(app)

    if (notice === null) {
      expect(app.undoNotice).toBeNull()
      return
    }
    expect(app.undoNotice).toMatchObject(notice)
    if (!('kind' in notice)) expect(app.undoNotice).not.toHaveProperty('kind')
    expect(JSON.stringify(app.snapshot.todos)).not.toBe(before)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    const written = saves().length

    app.undoLastAction()

    expect(app.undoNotice).toBeNull()
    expect(JSON.stringify(app.snapshot.todos)).toBe(before)
    await settle()
    expect(saves()).toHaveLength(written + 1)
    expect(saves().at(-1)!.todos).toStrictEqual(JSON.parse(before))
  })

  it('a scheduled label names the day', async () => {
    const { app } = await readyFixture()
    app.scheduleTodos(['t1'], '2026-03-12T00:00:00')
    expect(app.undoNotice!.detail).toMatch(/^安排到 /)
    app.scheduleTodos(['t1'], null)
    expect(app.undoNotice).toMatchObject({ title: '已更新 1 项日期', detail: '已移到待安排' })
  })

  it('is withdrawn after five seconds, and the later undo does nothing', async () => {
    const { app } = await readyFixture()
    app.deleteTodo('t1')
    await vi.advanceTimersByTimeAsync(4999)
    expect(app.undoNotice).not.toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(app.undoNotice).toBeNull()
    app.undoLastAction()
    expect(app.snapshot.todos[0]!.deletedAt).not.toBeNull()
  })

  it('two bulk actions within five seconds: only the second is undone', async () => {
    const { app } = await readyFixture()
    app.setTodosPriority(['t1'], 3)
    await vi.advanceTimersByTimeAsync(3000)
    app.setTodosPriority(['t2'], 2)
    await vi.advanceTimersByTimeAsync(3000)
    app.undoLastAction()
    expect(app.snapshot.todos.map((todo) => todo.priority)).toStrictEqual([3, 0, 1])
  })

  it.each([
    ['a permanent delete', (app: any) => expect(app.permanentlyDeleteTodos(['t2'])).toBe(1)],
    ['unloading the account', (app: any) => app.unloadProfile()],
  ])('is withdrawn by %s', async (_case, withdraw) => {
    const { app } = await readyFixture()
    app.deleteTodo('t1')
    withdraw(app)
    expect(app.undoNotice).toBeNull()
  })

  it('undo restores the record as copied, even after it was edited in the trash', async () => {
    const { app } = await readyFixture()
    app.deleteTodo('t1')
    expect(overlayState.openTodoMenuId).toBeNull()
    app.snapshot.todos[0]!.title = '改过'
    app.undoLastAction()
    expect(app.snapshot.todos[0]).toMatchObject({ id: 't1', title: '买牛奶', deletedAt: null })
  })

  it('deleting twice offers nothing the second time', async () => {
    const { app } = await readyFixture()
    app.deleteTodo('t1')
    app.clearUndo()
    app.deleteTodo('t1')
    expect(app.undoNotice).toBeNull()
  })
})

describe('clearing the completed to-dos', () => {
  it.each([
    [false, null],
    [true, { title: '已清理 1 项已完成待办', detail: '事项暂存于回收站' }],
  ])('asks first; accepted %s', async (accepted, notice) => {
    const { app } = await readyFixture()
    app.toggleTodo('t1')
    app.clearUndo()
    expect(app.completedTodos.map((todo) => todo.id)).toStrictEqual(['t1'])

    const clearing = app.clearCompleted()
    expect(appPrompt.value).toMatchObject({ message: '将 1 条已完成事项移到回收站，继续？', accept: '清理', kind: 'confirm' })
    answerPrompt(accepted)
    await clearing

    expect(app.snapshot.todos[0]!.deletedAt !== null).toBe(accepted)
    expect(app.undoNotice).toStrictEqual(notice)
  })

  it('asks nothing when no completed to-do is shown', async () => {
    const { app } = await readyFixture()
    await app.clearCompleted()
    expect(appPrompt.value).toBeNull()
  })
})

describe('refusals', () => {
  it.each([
    ['read-only', (app: any) => app.setMutationsAllowed(false), []],
    ['busy with a data transfer', (app: any) => void (app.dataTransferBusy = true), [TRANSFER_BUSY_MESSAGE]],
  ])('%s: nothing changes, nothing is offered or saved', async (_case, arrange, notices) => {
    const fixture = await readyFixture()
    const { app, saves } = fixture
    arrange(app)
    const before = JSON.stringify(app.snapshot)

    expect(app.completeTodos(['t1', 't2'])).toBe(0)
    expect(app.addNoteCategory('新便签')).toBeNull()
    expect(app.saveTodoTemplate({ name: '模板', title: '标题' } as any)).toBeNull()

    await vi.advanceTimersByTimeAsync(5000)
    expect(JSON.stringify(app.snapshot)).toBe(before)
    expect(app.undoNotice).toBeNull()
    expect(saves()).toHaveLength(0)
    expect(fixture.notices).toStrictEqual(notices.length ? [notices[0], notices[0], notices[0]] : [])
  })

  it('an action that changes nothing saves nothing', async () => {
    const { app, saves } = await readyFixture()
    expect(app.restoreTodos(['t1'])).toBe(0)
    expect(app.setTodosPriority(['t1'], 0)).toBe(0)
    expect(app.createTag('工作')).toBeNull()
    await vi.advanceTimersByTimeAsync(5000)
    expect(saves()).toHaveLength(0)
  })
})

describe('save delays', () => {
  it.each([
    ['a bulk completion', (app: any) => app.completeTodos(['t1']), EDIT_SAVE_DELAY_MS],
    ['a template', (app: any) => app.saveTodoTemplate({ name: '周会', title: '准备周会' }), 0],
    ['a quick-add preset', (app: any) => app.saveQuickAddPreset({ name: '明早', dueOffsetDays: 1 }), 0],
    ['a new note', (app: any) => app.addNoteCategory('新便签'), 0],
    ['a note group', (app: any) => app.createNoteGroup('工作'), 0],
    ['hiding a note from the rail', (app: any) => app.setNoteHiddenInRail('n1', true), 0],
    ['a note edit', (app: any) => app.updateNote('新内容', 'n1'), EDIT_SAVE_DELAY_MS],
    ['a tag', (app: any) => app.createTag('生活'), EDIT_SAVE_DELAY_MS],
    ['a scroll offset', (app: any) => app.rememberNoteScroll('n1', 120), SCROLL_SAVE_DELAY_MS],
  ])('%s is written once, after %s ms', async (_case, act, delay) => {
    const { app, saves } = await readyFixture()
    act(app)
    const waited = await msUntilWrite(saves)
    expect(waited).not.toBeNull()
    expect(Math.abs(waited! - delay)).toBeLessThanOrEqual(10)
    await vi.advanceTimersByTimeAsync(3000)
    expect(saves()).toHaveLength(1)
  })

  it('a new note becomes the active category and is written at once', async () => {
    const { app, saves } = await readyFixture()
    const note = app.addNoteCategory('新便签')!
    expect(app.snapshot.settings.activeCategoryId).toBe(note.id)
    await settle()
    expect(saves()).toHaveLength(1)
    expect(saves()[0]!.categories.some((category: { id: string }) => category.id === note.id)).toBe(true)
  })

  it('a trashed note is written at once and its save confirmed', async () => {
    const { app, saves } = await readyFixture()
    app.trashCategory('n1')
    await settle()
    expect(saves().length).toBeGreaterThanOrEqual(1)
    expect(saves().at(-1)!.categories.find((category: { id: string }) => category.id === 'n1').deletedAt).not.toBeNull()
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it('a note edit waits for its save confirmation', async () => {
    const { app } = await readyFixture()
    app.updateNote('新内容', 'n1')
    expect(app.noteSavePending).toBe(true)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    expect(app.noteSavePending).toBe(false)
    expect(app.noteSavedAtById.n1).toBe(Date.now())
  })

  it('a read-only store still hides a note from the rail, but writes nothing', async () => {
    const { app, saves } = await readyFixture()
    app.setMutationsAllowed(false)
    app.setNoteHiddenInRail('n1', true)
    expect(app.hiddenRailNoteIds.has('n1')).toBe(true)
    expect(app.railNoteCategories.map((note) => note.id)).toStrictEqual(['n2'])
    await vi.advanceTimersByTimeAsync(3000)
    expect(saves()).toHaveLength(0)
  })
})

describe('tags and the to-do filter', () => {
  it('deleting a tag takes it out of the to-do filter and off the to-dos', async () => {
    const { app } = await readyFixture()
    app.updateTodosTag(['t1'], 'g1', true)
    app.toggleTodoFilterTag('g1')
    app.toggleTodoFilterPriority(2)
    expect(app.activeTodoFilterCount).toBe(2)
    app.deleteTag('g1')
    expect(app.todoFilter.tagIds).toStrictEqual([])
    expect(app.todoFilter.priorities).toStrictEqual([2])
    expect(app.snapshot.todos[0]!.tagIds).toStrictEqual([])
    app.clearTodoFilter()
    expect(app.isTodoFilterActive).toBe(false)
  })
})

describe('saved filters and to-do lists on the board', () => {
  it('a saved filter brings back its scope and filter, also in a read-only store, which writes nothing', async () => {
    const { app, saves } = await readyFixture()
    app.setBoardScope('week')
    app.toggleTodoFilterTag('g1')
    const saved = app.saveCurrentTodoFilter('  本周工作 ')!
    expect(saved).toMatchObject({ name: '本周工作', scope: 'week', listFilter: 'open', tagIds: ['g1'] })
    expect(app.saveCurrentTodoFilter('本周工作')).toBeNull()

    app.setBoardScope('today')
    app.clearTodoFilter()
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    const written = saves().length
    app.setMutationsAllowed(false)
    expect(app.applySavedTodoFilter(saved.id)).toBe(true)

    expect(app.boardScope).toBe('week')
    expect(app.listFilter).toBe('open')
    expect(app.todoFilter.tagIds).toStrictEqual(['g1'])
    await vi.advanceTimersByTimeAsync(3000)
    expect(saves()).toHaveLength(written)
  })

  it('saving a list shows it; deleting it while shown returns the board to today', async () => {
    const { app } = await readyFixture()
    const list = app.saveTodoList({ name: '旅行', color: 'red' })!
    expect(list.color).toBe('#E8734A')
    expect(app.boardScope).toBe('custom')
    expect(app.activeTodoList?.id).toBe(list.id)
    expect(app.setTodoList('t1', list.id)).toBe(true)

    app.deleteTodoList(list.id)

    expect(app.boardScope).toBe('today')
    expect(app.snapshot.todos[0]!.listId).toBe('__default__')
    expect(app.todoLists.map((entry) => entry.id)).not.toContain(list.id)
  })
})

describe('the week report', () => {
  it('says the week has no to-dos when the week view shows none', async () => {
    const { app } = await readyFixture()
    const report = app.buildWeekReport()
    expect(report).toMatch(/^待办周归纳（.+—.+）\n\n本周暂无待办。$/)
  })
})
