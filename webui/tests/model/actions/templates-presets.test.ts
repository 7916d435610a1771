import { describe, expect, it } from 'vitest'
import type { ActionContext } from '../../../src/model/actions/context'
import { saveQuickAddPreset } from '../../../src/model/actions/presets'
import {
  createTodoFromTemplate,
  deleteTodoTemplate,
  saveTodoTemplate,
  sortedRecords,
  TEMPLATE_LIMIT,
} from '../../../src/model/actions/templates'
import type { TodoTemplate } from '../../../src/model/records'
import { context, snapshotText } from './fixture'

function withTags(ctx: ActionContext = context()): ActionContext {
  ctx.snapshot.tags.push({ id: 't1', name: 'a', color: '#000000', sortOrder: 0 }, { id: 't2', name: 'b', color: '#000000', sortOrder: 1 })
  return ctx
}

function fillTemplates(ctx: ActionContext, count: number): void {
  for (let i = 0; i < count; i += 1) saveTodoTemplate(ctx, { name: `n${i}`, title: `t${i}` })
}

describe('saveTodoTemplate', () => {
  it('cleans every field of a new template', () => {
    const ctx = withTags()
    const result = saveTodoTemplate(ctx, {
      name: `  ${'名'.repeat(40)} `,
      title: ` ${'x'.repeat(120)} `,
      notes: '  notes  ',
      priority: 7.9,
      tagIds: ['t2', 'gone', 't2', 't1'],
      stepTitles: [' one ', '', '   ', ...Array.from({ length: 20 }, (_, i) => `s${i}`)],
      dueOffsetDays: 400.7,
    })
    expect(result).toMatchObject({ changed: true, structural: true })
    const template = result.value!
    expect(template.name).toBe('名'.repeat(30))
    expect(template.title).toBe('x'.repeat(100))
    expect(template).toMatchObject({ notes: 'notes', priority: 3, tagIds: ['t2', 't1'], dueOffsetDays: 365, sortOrder: 0 })
    expect(template.steps.map((s) => s.title)).toEqual(['one', ...Array.from({ length: 11 }, (_, i) => `s${i}`)])
    expect(template.steps[0]).toMatchObject({ isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false })
    expect(new Set(template.steps.map((s) => s.id)).size).toBe(12)
  })

  it.each([
    ['empty name', { name: '   ', title: 't' }],
    ['empty title', { name: 'n', title: '  ' }],
  ])('refuses an %s', (_label, input) => {
    const ctx = context()
    expect(saveTodoTemplate(ctx, input)).toMatchObject({ changed: false, value: null })
    expect(ctx.snapshot.templates).toEqual([])
  })

  it('refuses a 51st template but still updates one of 50', () => {
    const ctx = context()
    fillTemplates(ctx, TEMPLATE_LIMIT)
    expect(saveTodoTemplate(ctx, { name: 'more', title: 't' }).value).toBeNull()
    const first = ctx.snapshot.templates[0]!
    const updated = saveTodoTemplate(ctx, { name: 'renamed', title: 'new', dueOffsetDays: null }, first.id)
    expect(updated.value).toBe(first)
    expect(first).toMatchObject({ name: 'renamed', title: 'new', sortOrder: 0 })
    expect(ctx.snapshot.templates).toHaveLength(TEMPLATE_LIMIT)
  })

  it('makes a new template for an unknown id, numbered after the highest', () => {
    const ctx = context()
    fillTemplates(ctx, 2)
    ctx.snapshot.templates[1]!.sortOrder = 9
    const made = saveTodoTemplate(ctx, { name: 'x', title: 'y' }, 'unknown').value!
    expect(made.id).not.toBe('unknown')
    expect(made.sortOrder).toBe(10)
    expect(ctx.snapshot.templates).toHaveLength(3)
  })

  it('changes nothing while read-only', () => {
    const ctx = context(undefined, false)
    fillTemplates(ctx, 1)
    expect(ctx.snapshot.templates).toEqual([])
  })
})

describe('deleteTodoTemplate and sorting', () => {
  it('removes a known template only', () => {
    const ctx = context()
    fillTemplates(ctx, 2)
    const id = ctx.snapshot.templates[0]!.id
    expect(deleteTodoTemplate(ctx, 'nope').value).toBe(false)
    expect(deleteTodoTemplate(context(ctx.snapshot, false), id).value).toBe(false)
    expect(deleteTodoTemplate(ctx, id)).toMatchObject({ changed: true, structural: true, value: true })
    expect(ctx.snapshot.templates.map((t) => t.name)).toEqual(['n1'])
  })

  it('orders by sortOrder, then creation time', () => {
    const rows = [
      { id: 'c', sortOrder: 1, createdAt: '2025-01-01' },
      { id: 'b', sortOrder: 0, createdAt: '2025-01-02' },
      { id: 'a', sortOrder: 0, createdAt: '2025-01-01' },
    ] as TodoTemplate[]
    expect(sortedRecords(rows).map((r) => r.id)).toEqual(['a', 'b', 'c'])
  })
})

describe('createTodoFromTemplate', () => {
  it('adds a to-do due after the offset with the notes and fresh copies of the steps', () => {
    const ctx = withTags()
    const template = saveTodoTemplate(ctx, {
      name: 'n',
      title: 'Weekly report',
      notes: 'body',
      priority: 2,
      tagIds: ['t1'],
      stepTitles: ['draft', 'send'],
      dueOffsetDays: 25,
    }).value!
    const result = createTodoFromTemplate(ctx, template.id)
    expect(result).toMatchObject({ changed: true, structural: true })
    const todo = result.value!
    // 2025-03-10 plus 25 days crosses into April.
    expect(todo).toMatchObject({ title: 'Weekly report', dueDate: '2025-04-04T00:00:00', notes: 'body', priority: 2, tagIds: ['t1'] })
    expect(todo.steps.map((s) => s.title)).toEqual(['draft', 'send'])
    expect(todo.steps.map((s) => s.id)).not.toContain(template.steps[0]!.id)
    todo.steps[0]!.title = 'changed'
    expect(template.steps[0]!.title).toBe('draft')
  })

  it('leaves the to-do unscheduled without an offset and refuses unknown ids and read-only stores', () => {
    const ctx = context()
    const template = saveTodoTemplate(ctx, { name: 'n', title: 't' }).value!
    expect(createTodoFromTemplate(ctx, template.id).value?.dueDate).toBeNull()
    expect(createTodoFromTemplate(ctx, 'nope').value).toBeNull()
    const before = snapshotText(ctx)
    expect(createTodoFromTemplate(context(ctx.snapshot, false), template.id).value).toBeNull()
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('saveQuickAddPreset', () => {
  it.each([
    ['a time with a due offset', 0, '23:59', '23:59'],
    ['no due offset', null, '09:30', null],
    ['an hour out of range', 1, '24:00', null],
    ['a time without leading zero', 1, '9:30', null],
  ])('keeps the reminder time only when valid: %s', (_label, dueOffsetDays, reminderTime, expected) => {
    const ctx = context()
    expect(saveQuickAddPreset(ctx, { name: 'p', dueOffsetDays, reminderTime }).value?.reminderTime).toBe(expected)
  })

  it('refuses a name equal to another ignoring letter case, and a 13th preset', () => {
    const ctx = context()
    expect(saveQuickAddPreset(ctx, { name: 'Morning' }).changed).toBe(true)
    expect(saveQuickAddPreset(ctx, { name: ' MORNING ' }).value).toBeNull()
    for (let i = 1; i < 12; i += 1) saveQuickAddPreset(ctx, { name: `p${i}` })
    expect(ctx.snapshot.quickAddPresets).toHaveLength(12)
    expect(saveQuickAddPreset(ctx, { name: 'thirteen' }).value).toBeNull()
    expect(ctx.snapshot.quickAddPresets.map((p) => p.sortOrder)).toEqual(Array.from({ length: 12 }, (_, i) => i))
  })

  it('drops an invalid repeat rule, unknown tags and clamps the priority', () => {
    const ctx = withTags()
    const preset = saveQuickAddPreset(ctx, { name: 'p', repeatRule: 'nonsense', tagIds: ['t1', 'x'], priority: -2, dueOffsetDays: -5 }).value!
    expect(preset).toMatchObject({ repeatRule: null, tagIds: ['t1'], priority: 0, dueOffsetDays: 0 })
  })
})
