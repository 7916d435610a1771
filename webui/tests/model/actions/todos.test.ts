import { describe, expect, it } from 'vitest'
import {
  addTodoWithDetails,
  setTodoCompletionTime,
  setTodoProgress,
  toggleTodo,
  updateTodo,
} from '../../../src/model/actions/todos'
import { addTodoStep, setTodoStepsExpanded, toggleTodoStep } from '../../../src/model/actions/steps'
import { dismissTodoMessages, recordReminderMessage } from '../../../src/model/actions/fired-reminders'
import type { ActionContext } from '../../../src/model/actions/context'
import { toggleTag, toggleTodoPin } from '../../../src/model/actions/tags-pins'
import { normalizeSnapshot } from '../../../src/model/normalize'
import type { TagRecord } from '../../../src/model/records'
import { context, snapshotText, step, todo, withTodos } from './fixture'

describe('addTodoWithDetails', () => {
  it('puts a new to-do above every other one', () => {
    const empty = context()
    expect(addTodoWithDetails(empty, { title: 'a' }).value?.sortOrder).toBe(-1)
    const ctx = withTodos(todo({ id: 'x', sortOrder: -7 }), todo({ id: 'y', sortOrder: 4 }))
    expect(addTodoWithDetails(ctx, { title: ' b ' }).value).toMatchObject({ title: 'b', sortOrder: -8 })
  })

  it('names the to-do by the request id unless a to-do has that id', () => {
    const ctx = withTodos(todo({ id: 'taken' }))
    expect(addTodoWithDetails(ctx, { title: 'a', requestId: 'draft-1' }).value?.id).toBe('draft-1')
    const second = addTodoWithDetails(ctx, { title: 'b', requestId: 'taken' }).value
    expect(second?.id).not.toBe('taken')
    expect(ctx.snapshot.todos.filter((t) => t.id === 'taken')).toHaveLength(1)
  })

  it('creates one tag per name ignoring letter case and reuses a matching tag', () => {
    const ctx = context()
    ctx.snapshot.tags.push({ id: 't-work', name: 'WORK', color: '#000000', sortOrder: 0 })
    const created: TagRecord[] = []
    ctx.createTag = (name) => {
      const tag = { id: `t-${created.length}`, name, color: '#111111', sortOrder: 1 }
      created.push(tag)
      ctx.snapshot.tags.push(tag)
      return tag
    }
    const added = addTodoWithDetails(ctx, { title: 'a', tagNames: ['Work', 'work', ' Home ', 'home', ''], tagIds: ['gone'] })
    expect(created.map((t) => t.name)).toEqual(['Home'])
    expect(added.value?.tagIds).toEqual(['t-work', 't-0'])
  })

  it.each([
    ['read-only', false, { title: 'a' }],
    ['blank title', true, { title: '   ' }],
    ['timed end before start', true, { title: 'a', dueDate: '2025-03-10T10:00', dueEndDate: '2025-03-10T09:00', scheduleHasTime: true }],
  ])('refuses (%s) without touching the snapshot', (_name, allowed, request) => {
    const ctx = context(undefined, allowed)
    const before = snapshotText(ctx)
    const result = addTodoWithDetails(ctx, request)
    expect(result).toMatchObject({ changed: false, value: null })
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('completion cascade', () => {
  // p ─ a, b ; q (top level)
  const tree = () =>
    withTodos(todo({ id: 't', steps: [step('p'), step('a', 'p'), step('b', 'p'), step('q')] }))
  const states = (ctx: ReturnType<typeof tree>) => {
    const t = ctx.snapshot.todos[0]!
    return [t.isDone, ...t.steps.map((s) => s.isDone)].map((d) => (d ? 1 : 0)).join('')
  }
  it.each([
    ['one child of two leaves the parent open', ['a'], '00100'],
    ['both children complete the parent', ['a', 'b'], '01110'],
    ['the last open step completes the to-do', ['a', 'b', 'q'], '11111'],
    ['completing a parent completes its subtree', ['p'], '01110'],
    ['reopening a child reopens its ancestors', ['a', 'b', 'a'], '00010'],
  ])('%s', (_name, toggles, expected) => {
    const ctx = tree()
    for (const id of toggles) toggleTodoStep(ctx, 't', id)
    expect(states(ctx)).toBe(expected)
  })

  it('reopening a done to-do reopens every step; reopening one step touches only its chain', () => {
    const ctx = tree()
    toggleTodo(ctx, 't')
    expect(states(ctx)).toBe('11111')
    toggleTodoStep(ctx, 't', 'a')
    expect(states(ctx)).toBe('00011')
    toggleTodo(ctx, 't')
    toggleTodo(ctx, 't')
    expect(states(ctx)).toBe('00000')
    expect(ctx.snapshot.todos[0]!.completedAt).toBeNull()
  })

  it('an "after-week" to-do makes its next occurrence when completed and takes it back when reopened', () => {
    const ctx = withTodos(todo({ id: 'w', repeatRule: 'after-week', dueDate: '2025-03-10T00:00:00' }))
    toggleTodo(ctx, 'w')
    expect(ctx.snapshot.todos.map((t) => t.repeatOccurrenceDate)).toEqual([null, '2025-03-17'])
    toggleTodo(ctx, 'w')
    expect(ctx.snapshot.todos).toHaveLength(1)
  })

  it('adding a step to a done to-do reopens it; a parent of depth 5 takes no child', () => {
    const ctx = withTodos(todo({ id: 't', isDone: true, completedAt: 'x', steps: [step('s1', null, true)] }))
    expect(addTodoStep(ctx, 't', 'new').value?.title).toBe('new')
    expect(ctx.snapshot.todos[0]!.isDone).toBe(false)
    expect(ctx.snapshot.todos[0]!.steps[0]!.isDone).toBe(true)

    const deep = withTodos(todo({ id: 'd', steps: [step('l2'), step('l3', 'l2'), step('l4', 'l3'), step('l5', 'l4')] }))
    expect(addTodoStep(deep, 'd', 'ok', 'l4').value).toBeDefined()
    const before = snapshotText(deep)
    expect(addTodoStep(deep, 'd', 'too deep', 'l5').changed).toBe(false)
    expect(snapshotText(deep)).toBe(before)
  })
})

describe('setTodoProgress', () => {
  it.each([
    ['100 completes and keeps the stored percent', false, '100', { isDone: true, progressPercent: 30 }],
    ['40 on a done item reopens it and stores 40', true, '40', { isDone: false, progressPercent: 40 }],
  ])('%s', (_name, done, percent, expected) => {
    const ctx = withTodos(todo({ id: 't', isDone: done, progressPercent: 30 }))
    expect(setTodoProgress(ctx, 't', percent).value).toBeNull()
    expect(ctx.snapshot.todos[0]).toMatchObject(expected)
  })

  it.each([
    ['read-only', false, 't', '10', undefined, '当前仅可查看，无法修改进度'],
    ['not a whole number', true, 't', '1.5', undefined, '请输入 0–100 之间的整数'],
    ['above 100', true, 't', '101', undefined, '请输入 0–100 之间的整数'],
    ['unknown to-do', true, 'nope', '10', undefined, '待办不存在或已在回收站'],
    ['deleted to-do', true, 'gone', '10', undefined, '待办不存在或已在回收站'],
    ['unknown step', true, 't', '10', 'nope', '子任务不存在'],
  ])('refuses %s', (_name, allowed, id, percent, stepId, message) => {
    const ctx = withTodos(todo({ id: 't' }), todo({ id: 'gone', deletedAt: '2025-03-01T00:00:00' }))
    ctx.mutationsAllowed = allowed
    const before = snapshotText(ctx)
    expect(setTodoProgress(ctx, id, percent, stepId)).toMatchObject({ changed: false, value: message, notice: message })
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('setTodoCompletionTime', () => {
  it('keeps the last 20 changes and ignores the same instant', () => {
    const ctx = withTodos(todo({ id: 't', isDone: true, completedAt: '2025-03-01T09:00:00.000' }))
    for (let day = 2; day <= 22; day += 1) {
      const text = `2025-02-${String(day).padStart(2, '0')}T09:00`
      expect(setTodoCompletionTime(ctx, 't', text)).toMatchObject({ changed: true, structural: true })
    }
    const t = ctx.snapshot.todos[0]!
    expect(t.completionTimeChanges).toHaveLength(20)
    expect(t.completionTimeChanges[0]!.previousCompletedAt).toBe('2025-02-02T09:00:00.000')
    expect(t.completedAt).toBe('2025-02-22T09:00:00.000')
    expect(setTodoCompletionTime(ctx, 't', '2025-02-22T09:00:00').changed).toBe(false)
  })

  it.each([
    ['open to-do', 'open', '2025-03-01T09:00', '只能修改已完成待办的完成时间'],
    ['time in the future', 'done', '2025-03-11T09:00', '完成时间不能晚于现在，请调整日期或时间'],
    ['bad time', 'done', '2025-02-30T09:00', '请选择有效的完成日期和时间'],
  ])('refuses %s', (_name, id, time, message) => {
    const ctx = withTodos(todo({ id: 'open' }), todo({ id: 'done', isDone: true, completedAt: '2025-03-01T09:00:00.000' }))
    const before = snapshotText(ctx)
    expect(setTodoCompletionTime(ctx, id, time).value).toBe(message)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('updateTodo', () => {
  it('a new start without an end drops the end; an invalid timed schedule refuses the whole edit', () => {
    const ctx = withTodos(todo({ id: 't', dueDate: '2025-03-10T00:00:00', dueEndDate: '2025-03-12T00:00:00' }))
    updateTodo(ctx, 't', { dueDate: '2025-03-15T00:00:00' })
    expect(ctx.snapshot.todos[0]).toMatchObject({ dueDate: '2025-03-15T00:00:00', dueEndDate: null })
    const before = snapshotText(ctx)
    const result = updateTodo(ctx, 't', { title: 'x', dueDate: '2025-03-15T10:00', dueEndDate: '2025-03-15T09:00', scheduleHasTime: true })
    expect(result.changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('an isDone in the patch completes through the cascade; an unchanged patch changes nothing', () => {
    const ctx = withTodos(todo({ id: 't', title: 'same', steps: [step('s')] }))
    expect(updateTodo(ctx, 't', { title: 'same', isDone: false }).changed).toBe(false)
    updateTodo(ctx, 't', { isDone: true, completedAt: '2025-03-09T08:00:00.000' })
    expect(ctx.snapshot.todos[0]).toMatchObject({ isDone: true, completedAt: '2025-03-09T08:00:00.000' })
    expect(ctx.snapshot.todos[0]!.steps[0]!.isDone).toBe(true)
  })

  /** The snapshot as the native side writes and reads it back: `repeatOccurrenceEdited` only when true. */
  const reloaded = (ctx: ActionContext): ActionContext => {
    const stored = JSON.parse(snapshotText(ctx)) as { todos: Record<string, unknown>[] }
    for (const record of stored.todos) if (record.repeatOccurrenceEdited !== true) delete record.repeatOccurrenceEdited
    return context(normalizeSnapshot(stored))
  }

  it.each([
    ['as made in this session', (ctx: ActionContext) => ctx],
    ['after a reload', reloaded],
  ])('removing the rule of one occurrence removes the untouched future ones and suppresses them (%s)', (_when, load) => {
    const series = (id: string, day: string, extra = {}) =>
      todo({
        id,
        repeatRule: 'daily',
        repeatSeriesId: 's',
        repeatParentId: id === 's' ? null : 's',
        repeatOccurrenceDate: day,
        dueDate: `${day}T00:00:00`,
        repeatOccurrenceEdited: false,
        ...extra,
      })
    const ctx = load(
      withTodos(
        series('s', '2025-03-10'),
        series('occ:s:2025-03-11', '2025-03-11'),
        series('occ:s:2025-03-12', '2025-03-12', { isPinned: true, pinOrder: 1 }),
      ),
    )
    const result = updateTodo(ctx, 's', { repeatRule: null })
    expect(result).toMatchObject({ changed: true, structural: true })
    expect(ctx.snapshot.todos.map((t) => t.id)).toEqual(['s', 'occ:s:2025-03-12'])
    expect(ctx.snapshot.settings.repeatSuppressedOccurrences).toEqual(['occ:s:2025-03-11'])
    expect(ctx.snapshot.todos.every((t) => t.repeatRule === null && t.repeatSeriesId === null)).toBe(true)
  })

  it('refuses an unknown list', () => {
    const ctx = withTodos(todo({ id: 't' }))
    const before = snapshotText(ctx)
    expect(updateTodo(ctx, 't', { listId: 'nope', title: 'x' }).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('tags and pins', () => {
  it('toggles a tag on and off', () => {
    const ctx = withTodos(todo({ id: 't', tagIds: ['a'] }))
    toggleTag(ctx, 't', 'b')
    expect(ctx.snapshot.todos[0]!.tagIds).toEqual(['a', 'b'])
    toggleTag(ctx, 't', 'a')
    expect(ctx.snapshot.todos[0]!.tagIds).toEqual(['b'])
  })

  it('pins above the highest pin without touching the edit time, and never pins a done to-do', () => {
    const ctx = withTodos(todo({ id: 'p', isPinned: true, pinOrder: 4 }), todo({ id: 't' }), todo({ id: 'd', isDone: true }))
    expect(toggleTodoPin(ctx, 't')).toMatchObject({ changed: true, structural: true })
    expect(ctx.snapshot.todos[1]).toMatchObject({ isPinned: true, pinOrder: 5, updatedAt: null })
    toggleTodoPin(ctx, 't')
    expect(ctx.snapshot.todos[1]).toMatchObject({ isPinned: false, pinOrder: 0 })
    expect(toggleTodoPin(ctx, 'd').changed).toBe(false)
  })
})

describe('read-only stores change nothing', () => {
  it.each([
    ['setTodoStepsExpanded', (ctx: ActionContext) => setTodoStepsExpanded(ctx, 'todo-1', true)],
    ['recordReminderMessage', (ctx: ActionContext) =>
      recordReminderMessage(ctx, { todoId: 'todo-1', scheduledAt: '2025-03-10T09:00:00.000' })],
    ['dismissTodoMessages', (ctx: ActionContext) => dismissTodoMessages(ctx, 'todo-1')],
  ])('%s', (_name, act) => {
    const ctx = { ...withTodos(todo({ id: 'todo-1' })), mutationsAllowed: false }
    const before = snapshotText(ctx)
    expect(act(ctx).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})
