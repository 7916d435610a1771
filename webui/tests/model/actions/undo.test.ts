import { describe, expect, it } from 'vitest'
import { toggleTodo, updateTodo } from '../../../src/model/actions/todos'
import {
  createUndoOffers,
  recordTodoChanges,
  restoreRecord,
  restoreTodoCopies,
  UNDO_OFFER_MS,
  undoTexts,
  type UndoTimer,
} from '../../../src/model/actions/undo'
import { snapshotText, todo, withTodos } from './fixture'

/** A timer driven by hand; `ignoreClear` keeps cleared callbacks so a late firing can be forced. */
function manualTimer(ignoreClear = false) {
  let now = 0
  const pending: { at: number; run: () => void; live: boolean }[] = []
  const timer: UndoTimer = {
    set(run, ms) {
      const entry = { at: now + ms, run, live: true }
      pending.push(entry)
      return entry
    },
    clear(handle) {
      if (!ignoreClear) (handle as { live: boolean }).live = false
    },
  }
  const advance = (ms: number): void => {
    now += ms
    for (const entry of pending) {
      if (entry.live && entry.at <= now) {
        entry.live = false
        entry.run()
      }
    }
  }
  return { timer, advance }
}

const deleteTodo = (ctx: ReturnType<typeof withTodos>, id: string) => {
  ctx.snapshot.todos.find((t) => t.id === id)!.deletedAt = '2025-03-10T12:00:00.000'
}

describe('recording and restoring to-dos', () => {
  it('undo of a bulk completion restores the snapshot exactly, removing the made occurrence', () => {
    const ctx = withTodos(
      todo({ id: 'a', title: '周报', dueDate: '2025-03-10', repeatRule: 'after-week' }),
      todo({ id: 'b', notes: '第一行\r\n\r\n  第二行' }),
      todo({ id: 'c' }),
    )
    // Completing creates this empty map on first use; undo only puts to-do records back.
    ctx.snapshot.settings.cloudReminderPlans = {}
    const before = snapshotText(ctx)
    const { record } = recordTodoChanges(ctx, ['a', 'b'], () => ['a', 'b'].map((id) => toggleTodo(ctx, id)), {
      trackCreated: true,
    })
    expect(ctx.snapshot.todos.length).toBe(4)
    expect(record.copies.map((copy) => copy.id)).toEqual(['a', 'b'])
    expect(record.createdIds).toHaveLength(1)
    // Later edits, after the action, must not leak into the kept copies.
    ctx.snapshot.todos[0]!.steps.push({ ...ctx.snapshot.todos[0]!.steps[0]!, id: 's' } as never)
    ctx.snapshot.todos[0]!.title = '改过'

    const result = restoreRecord(ctx, record)()
    expect(result).toMatchObject({ changed: true, structural: true })
    expect(snapshotText(ctx)).toBe(before)
  })

  it('keeps copies only of the to-dos the action changed', () => {
    const ctx = withTodos(todo({ id: 'a', priority: 2 }), todo({ id: 'b', priority: 0 }), todo({ id: 'c' }))
    const { record } = recordTodoChanges(ctx, ['a', 'b'], () => {
      for (const id of ['a', 'b']) updateTodo(ctx, id, { priority: 2 })
    })
    expect(record.copies.map((copy) => copy.id)).toEqual(['b'])
    expect(record.createdIds).toEqual([])
  })

  it('puts back a deleted to-do as copied even after it was edited in the trash', () => {
    const ctx = withTodos(todo({ id: 'a', title: '原标题' }), todo({ id: 'b' }))
    const before = snapshotText(ctx)
    const { record } = recordTodoChanges(ctx, ['a'], () => deleteTodo(ctx, 'a'))
    const trashed = ctx.snapshot.todos[0]!
    trashed.title = '回收站里改的'
    trashed.repeatOccurrenceEdited = true
    restoreTodoCopies(ctx, record.copies)
    expect(ctx.snapshot.todos[0]!.deletedAt).toBeNull()
    expect(snapshotText(ctx)).toBe(before)
  })

  it('appends a copy whose to-do is gone and removes listed ids; refuses while read-only', () => {
    const ctx = withTodos(todo({ id: 'a' }), todo({ id: 'dup' }))
    const copy = { ...todo({ id: 'gone', title: '已删除' }) }
    const readOnly = { ...ctx, mutationsAllowed: false }
    const before = snapshotText(ctx)
    expect(restoreTodoCopies(readOnly, [copy], ['dup']).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)

    expect(restoreTodoCopies(ctx, [copy], ['dup']).changed).toBe(true)
    expect(ctx.snapshot.todos.map((t) => t.id)).toEqual(['a', 'gone'])
    expect(ctx.snapshot.todos[1]).not.toBe(copy)
    expect(restoreTodoCopies(ctx, [], ['missing']).changed).toBe(false)
  })
})

describe('the single undo offer', () => {
  it('shows the offer, runs its restore once and clears it first', () => {
    const { timer } = manualTimer()
    const shown: unknown[] = []
    const offers = createUndoOffers({ timer, onNotice: (n) => shown.push(n) })
    let runs = 0
    let noticeDuringRestore: unknown = 'unset'
    offers.offerUndo('已移至回收站', '买菜', () => {
      runs += 1
      noticeDuringRestore = offers.notice
      return { changed: true, structural: true, notice: null, value: undefined }
    })
    expect(offers.notice).toEqual({ title: '已移至回收站', detail: '买菜' })
    expect(offers.undoLastAction().changed).toBe(true)
    expect(offers.undoLastAction().changed).toBe(false)
    expect(runs).toBe(1)
    expect(noticeDuringRestore).toBeNull()
    expect(shown).toEqual([{ title: '已移至回收站', detail: '买菜' }, null])
  })

  it('two bulk actions within five seconds: only the second can be undone', () => {
    const ctx = withTodos(todo({ id: 'a' }), todo({ id: 'b' }))
    const before = snapshotText(ctx)
    const { timer, advance } = manualTimer()
    const offers = createUndoOffers({ timer })
    const first = recordTodoChanges(ctx, ['a'], () => updateTodo(ctx, 'a', { priority: 3 })).record
    offers.offerUndo('已更新 1 项优先级', '高优先级', restoreRecord(ctx, first))
    advance(3000)
    const afterFirst = snapshotText(ctx)
    const second = recordTodoChanges(ctx, ['b'], () => updateTodo(ctx, 'b', { priority: 1 })).record
    offers.offerUndo('已更新 1 项优先级', '低优先级', restoreRecord(ctx, second))
    advance(3000) // past the first offer's five seconds, within the second's
    expect(offers.notice?.detail).toBe('低优先级')
    offers.undoLastAction()
    expect(snapshotText(ctx)).toBe(afterFirst)
    expect(snapshotText(ctx)).not.toBe(before)
  })

  it.each([
    [UNDO_OFFER_MS - 1, true],
    [UNDO_OFFER_MS, false],
  ])('after %i ms the offer is open: %s', (elapsed, open) => {
    const { timer, advance } = manualTimer()
    const offers = createUndoOffers({ timer })
    let runs = 0
    offers.offerUndo('t', 'd', () => {
      runs += 1
      return { changed: true, structural: true, notice: null, value: undefined }
    })
    advance(elapsed)
    expect(offers.notice !== null).toBe(open)
    offers.undoLastAction()
    expect(runs).toBe(open ? 1 : 0)
  })

  it('a replaced or withdrawn offer’s late timer does not withdraw the current offer', () => {
    const { timer, advance } = manualTimer(true)
    const offers = createUndoOffers({ timer })
    const noop = () => ({ changed: false, structural: false, notice: null, value: undefined })
    offers.offerUndo('first', 'd', noop)
    advance(2000)
    offers.offerUndo('second', 'd', noop, 'schedule-today')
    advance(3000)
    expect(offers.notice).toEqual({ title: 'second', detail: 'd', kind: 'schedule-today' })
    offers.clearUndo()
    offers.offerUndo('third', 'd', noop)
    advance(2000) // the second offer's timer fires now
    expect(offers.notice?.title).toBe('third')
  })
})

describe('offer texts', () => {
  it.each([
    [undoTexts.deleted('买菜'), '已移至回收站', '买菜'],
    [undoTexts.duplicated('买菜 副本'), '已创建副本', '买菜 副本'],
    [undoTexts.scheduled(3, '3月12日'), '已更新 3 项日期', '安排到 3月12日'],
    [undoTexts.scheduled(2, null), '已更新 2 项日期', '已移到待安排'],
    [undoTexts.priority(1, 0), '已更新 1 项优先级', '无优先级'],
    [undoTexts.priority(4, 3), '已更新 4 项优先级', '高优先级'],
    [undoTexts.tagged(true, '工作', 2), '已添加标签', '工作 · 2 项'],
    [undoTexts.tagged(false, '工作', 1), '已移除标签', '工作 · 1 项'],
    [undoTexts.completed(5), '已完成 5 项待办', '可撤销本次批量操作'],
    [undoTexts.trashed(2), '已将 2 项移至回收站', '需要时可从回收站恢复'],
    [undoTexts.clearedCompleted(7), '已清理 7 项已完成待办', '事项暂存于回收站'],
  ])('%o', (notice, title, detail) => {
    expect(notice).toEqual({ title, detail })
  })

  it('marks only the schedule-today offer with a kind', () => {
    expect(undoTexts.scheduledToday('买菜')).toEqual({ title: '买菜', detail: '已设为今天', kind: 'schedule-today' })
  })
})
