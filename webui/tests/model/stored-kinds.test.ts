import { describe, expect, it } from 'vitest'
import { normalizeSnapshot } from '../../src/model/normalize'
import type { AppSnapshot } from '../../src/model/records'
import { snapshotForSave, TODO_FIELDS } from '../../src/model/stored-kinds'
import { nativeReadProblems } from './native-reader'

describe('snapshotForSave', () => {
  it('maps values a later edit left in the wrong kind, without touching the page copy', () => {
    const page = normalizeSnapshot({ todos: [{ id: 't1', title: 'x', steps: [{ id: 's1', title: 'step', extra: { keep: true } }] }] })
    const todo = page.todos[0] as unknown as Record<string, unknown>
    Object.assign(todo, { priority: 2.5, sortOrder: Number.NaN, isDone: undefined, progressPercent: 300, repeatAheadCount: 1.9, stray: 'kept' })
    Object.assign(page.todos[0]!.steps[0]!, { priority: '3', reminderFired: null })
    page.categories[0]!.floatWidth = Number.POSITIVE_INFINITY
    const sent = snapshotForSave(page) as { todos: Record<string, unknown>[]; categories: Record<string, unknown>[] }
    expect(nativeReadProblems(sent)).toEqual([])
    expect(sent.todos[0]).toMatchObject({ priority: 2, sortOrder: 0, isDone: false, progressPercent: 255, repeatAheadCount: 1, stray: 'kept' })
    expect(sent.todos[0]!.steps).toEqual([
      expect.objectContaining({ id: 's1', priority: 3, reminderFired: false, extra: { keep: true } }),
    ])
    expect(sent.categories[0]!.floatWidth).toBe(300)
    expect(todo.priority).toBe(2.5)
  })

  it('writes known keys in stored order and leaves out optional keys that are absent', () => {
    const page = normalizeSnapshot({ todos: [{ id: 't1', title: 'x', listId: 'l1' }] })
    const sent = snapshotForSave(page) as { todos: Record<string, unknown>[] }
    const known = Object.keys(sent.todos[0]!).filter((key) => key in TODO_FIELDS)
    expect(known).toEqual(Object.keys(TODO_FIELDS).filter((key) => known.includes(key)))
    expect(known).not.toContain('titleReferences')
    expect(known).toContain('listId')
  })

  it('leaves out a null privacy status and keeps any other', () => {
    const base = normalizeSnapshot({})
    expect('privacy' in snapshotForSave({ ...base, privacy: null } as AppSnapshot)).toBe(false)
    expect(snapshotForSave({ ...base, privacy: { locked: true } } as AppSnapshot).privacy).toEqual({ locked: true })
  })
})
