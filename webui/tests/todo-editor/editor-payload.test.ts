import { describe, expect, it } from 'vitest'
import { normalizeSnapshot } from '../../src/model/normalize'
import type { AppSnapshot } from '../../src/model/records'
import { newTodoDraft } from '../../src/model/todo-draft'
import { draftRecord } from '../../src/model/todo-editor/draft'
import { buildEditorPayload } from '../../src/model/todo-editor/payload'

function snapshot(): AppSnapshot {
  return normalizeSnapshot({
    schemaVersion: 10,
    todos: [
      {
        id: 't1',
        title: '装修',
        listId: 'home',
        sortOrder: -3,
        categoryId: 'list',
        steps: [
          { id: 's1', title: '选瓷砖', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false },
          { id: 's2', title: '比价', parentStepId: 's1', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false,
            advancedReminders: [{ id: 'r-step', todoId: 't1', remindAt: '2026-05-01T09:00:00', kind: 'custom', label: 'x' }] },
          { id: 's3', title: '下单', parentStepId: 's2', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false },
          { id: 's4', title: '送货', parentStepId: 's3', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false },
        ],
      },
      { id: 't2', title: '别的', sortOrder: 1, categoryId: 'list' },
    ],
    categories: [{ id: 'list', title: '待办', kind: 1, sortOrder: 0, content: '' }],
    advancedReminders: [
      { id: 'r1', todoId: 't1', remindAt: '2026-05-01T08:00:00', kind: 'advance', label: 'a' },
      { id: 'r2', todoId: 't2', remindAt: '2026-05-01T08:00:00', kind: 'advance', label: 'b' },
    ],
    settings: { quietHoursEnabled: true, quietHoursStart: '', todoDateMode: 'plan' },
  } as unknown) as AppSnapshot
}

const sources = (extra = {}) => ({ snapshot: snapshot(), themeId: 'warm-order', canGoBack: false, ...extra })

describe('the editor payload', () => {
  it('shows a to-do with its top-level sub-tasks and its own reminders', () => {
    const payload = buildEditorPayload(sources(), { todoId: 't1', scheduleBounds: { minDate: '2026-05-01', maxDate: null } })!
    expect(payload.record.steps.map((s) => s.id)).toEqual(['s1'])
    expect(payload).toMatchObject({
      todoId: 't1',
      taskDepth: 1,
      parentListId: 'home',
      dateMode: 'plan',
      scheduleBounds: { minDate: '2026-05-01', maxDate: null },
      quietHours: { enabled: true, start: '22:00', end: '07:00' },
      readOnly: false,
      viewOnly: false,
      localRemarkDraft: false,
    })
    expect(payload.advancedReminders.map((r) => r.id)).toEqual(['r1'])
    expect('stepId' in payload || 'parentTitle' in payload).toBe(false)
  })

  it.each([
    ['a top-level sub-task', 's1', 2, '装修', ['s2']],
    ['a nested sub-task, titled by its parent', 's2', 3, '选瓷砖', ['s3']],
    ['the deepest sub-task', 's4', 5, '下单', []],
  ])('shows %s with its depth and direct children', (_name, stepId, depth, parentTitle, children) => {
    const payload = buildEditorPayload(sources(), { todoId: 't1', stepId })!
    expect(payload).toMatchObject({ stepId, taskDepth: depth, parentTitle })
    expect(payload.record.steps.map((s) => s.id)).toEqual(children)
  })

  it('takes a sub-task\'s reminders from the sub-task', () => {
    expect(buildEditorPayload(sources(), { todoId: 't1', stepId: 's2' })!.advancedReminders.map((r) => r.id)).toEqual(['r-step'])
  })

  it('is a copy: changing it leaves the snapshot alone', () => {
    const src = sources()
    const payload = buildEditorPayload(src, { todoId: 't1' })!
    payload.record.title = 'changed'
    payload.record.steps[0]!.title = 'changed'
    payload.tags.push({ id: 'x', name: 'x', color: '#000000', sortOrder: 0 })
    expect(src.snapshot.todos[0]!.title).toBe('装修')
    expect(src.snapshot.todos[0]!.steps[0]!.title).toBe('选瓷砖')
    expect(src.snapshot.tags).toHaveLength(0)
  })

  it.each([
    ['an unknown to-do', { todoId: 'gone' }],
    ['an unknown sub-task', { todoId: 't1', stepId: 'gone' }],
  ])('is null for %s', (_name, target) => {
    expect(buildEditorPayload(sources(), target)).toBeNull()
  })

  it('shows the draft as a new to-do, and a view-only target read-only', () => {
    const src = sources()
    const draft = draftRecord(newTodoDraft(src.snapshot.todos, { categoryId: 'list', dueDate: '2026-05-02T00:00:00', priority: 0, tagIds: [] }))
    expect(buildEditorPayload({ ...src, draft }, { todoId: draft.id })).toMatchObject({ localRemarkDraft: true, advancedReminders: [] })
    expect(buildEditorPayload(src, { todoId: 't2', forceReadOnly: true })).toMatchObject({ readOnly: true, viewOnly: true })
  })
})
