import { describe, expect, it } from 'vitest'
import { createTag, deleteTag, reorderTag, setNoteTag, updateTag } from '../../../src/model/actions/tags'
import { snapshotText, step, todo } from './fixture'
import { note, withNotes } from './notes-fixture'

function tagged() {
  const ctx = withNotes(note('n', { tagIds: ['x', 'y'] }))
  ctx.snapshot.tags = [
    { id: 'x', name: 'Work', color: '#111111', sortOrder: 2 },
    { id: 'y', name: 'Home', color: '#222222', sortOrder: 5 },
  ]
  ctx.snapshot.todos = [todo({ id: 't', tagIds: ['x'], steps: [{ ...step('s'), tagIds: ['x', 'y'] }] })]
  return ctx
}

describe('tags', () => {
  it('a new tag sorts first; names are unique ignoring case', () => {
    const ctx = tagged()
    expect(createTag(ctx, '  work ').value).toBeNull()
    const tag = createTag(ctx, ' 学习 ').value!
    expect(tag).toMatchObject({ name: '学习', color: '#E8734A', sortOrder: -1 })
    expect(ctx.snapshot.tags[0]).toBe(tag)
  })

  it('updates a name and keeps an invalid colour out', () => {
    const ctx = tagged()
    expect(updateTag(ctx, 'x', { name: 'home' }).value).toBe(false)
    expect(updateTag(ctx, 'x', { name: 'WORK', color: 'red' }).value).toBe(true)
    expect(ctx.snapshot.tags[0]).toMatchObject({ name: 'WORK', color: '#111111' })
  })

  it('reorders and renumbers from 0', () => {
    const ctx = tagged()
    expect(reorderTag(ctx, 'y', 'x', 'before').value).toBe(true)
    expect(ctx.snapshot.tags.map((t) => [t.id, t.sortOrder])).toEqual([['y', 0], ['x', 1]])
    expect(reorderTag(ctx, 'y', 'x', 'before').value).toBe(false)
  })

  it('deleting a tag touches notes but not to-dos', () => {
    const ctx = tagged()
    const result = deleteTag(ctx, 'x')
    const [t] = ctx.snapshot.todos
    expect([t!.tagIds, t!.steps[0]!.tagIds, t!.updatedAt]).toEqual([[], ['y'], null])
    const n = ctx.snapshot.categories[1]!
    expect(n.tagIds).toEqual(['y'])
    expect(n.updatedAt).not.toBe('2025-03-01T08:00:00.000')
    expect(result.effects.pendingNoteIds).toEqual(['n'])
  })

  it('tags a note only with existing tags and reports no-ops', () => {
    const ctx = tagged()
    expect(setNoteTag(ctx, 'n', 'missing', true).value).toBe(false)
    expect(setNoteTag(ctx, 'n', 'x', true).value).toBe(false)
    expect(setNoteTag(ctx, 'n', 'x', false).value).toBe(true)
    expect(ctx.snapshot.categories[1]!.tagIds).toEqual(['y'])
  })

  it('refuses everything read-only', () => {
    const ctx = tagged()
    ctx.mutationsAllowed = false
    const before = snapshotText(ctx)
    createTag(ctx, 'n')
    updateTag(ctx, 'x', { name: 'q' })
    reorderTag(ctx, 'y', 'x', 'before')
    deleteTag(ctx, 'x')
    setNoteTag(ctx, 'n', 'x', false)
    expect(snapshotText(ctx)).toBe(before)
  })
})
