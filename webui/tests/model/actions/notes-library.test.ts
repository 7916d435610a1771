import { describe, expect, it } from 'vitest'
import {
  createNoteGroup,
  deleteNoteGroup,
  moveLibraryNote,
  renameNoteGroup,
  reorderLibraryCard,
  trashLibrarySelection,
} from '../../../src/model/actions/note-library'
import type { NoteLibraryData } from '../../../src/model/list-names'
import { note, railIds, withNotes } from './notes-fixture'

const library = (ctx: ReturnType<typeof withNotes>) => ctx.snapshot.settings.noteLibraryData as NoteLibraryData

describe('note library', () => {
  it('creates, renames and refuses group names', () => {
    const ctx = withNotes(note('a', { sortOrder: 3 }))
    const id = createNoteGroup(ctx, ' 工作 ').value!
    expect(library(ctx).groups[0]).toMatchObject({ id, name: '工作', sortOrder: 4 })
    expect(createNoteGroup(ctx, '工作').value).toBeNull()
    expect(renameNoteGroup(ctx, 'nope', '新').value).toBe('分组已不存在')
    expect(renameNoteGroup(ctx, id, '').value).toBe('请输入分组名称')
    ctx.mutationsAllowed = false
    expect(renameNoteGroup(ctx, id, '新').value).toBe('当前为只读状态')
  })

  it('moves a note into a group and reorders the cards of that level', () => {
    const ctx = withNotes(note('a'), note('b'))
    const group = createNoteGroup(ctx, 'G').value!
    expect(moveLibraryNote(ctx, 'a', 'missing').value).toBe(false)
    moveLibraryNote(ctx, 'a', group)
    moveLibraryNote(ctx, 'b', group)
    expect(reorderLibraryCard(ctx, 'b', 'a', 'before', null).value).toBe(false)
    expect(reorderLibraryCard(ctx, 'b', 'a', 'before', group).value).toBe(true)
    expect(library(ctx).notes.map((e) => [e.id, e.sortOrder])).toEqual([['a', 1], ['b', 0]])
  })

  it('deleting a group with its notes trashes them and leaves the group view', () => {
    const ctx = withNotes(note('a'), note('b'))
    const group = createNoteGroup(ctx, 'G').value!
    moveLibraryNote(ctx, 'a', group)
    ctx.snapshot.settings.activeCategoryId = 'a'
    const result = deleteNoteGroup(ctx, group, true, group)
    expect(result.value.leaveGroup).toBe(true)
    expect(result.effects.activate).toBe('list')
    expect(railIds(ctx)).toEqual(['b'])
    expect(library(ctx).groups).toEqual([])
  })

  it('trashing a selection takes the groups notes along', () => {
    const ctx = withNotes(note('a', { sortOrder: 1 }), note('b', { sortOrder: 2 }), note('c', { sortOrder: 3 }))
    const group = createNoteGroup(ctx, 'G').value!
    moveLibraryNote(ctx, 'c', group)
    trashLibrarySelection(ctx, ['a'], [group])
    expect(railIds(ctx)).toEqual(['b'])
    expect(ctx.snapshot.categories.find((c) => c.id === 'c')!.archivedFromIndex).toBe(2)
    expect(ctx.snapshot.categories.find((c) => c.id === 'b')!.sortOrder).toBe(1)
  })
})
