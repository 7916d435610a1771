import { describe, expect, it } from 'vitest'
import {
  addNoteCategory,
  archiveCategory,
  categoryRenameError,
  deleteCategory,
  renameCategory,
  reorderCategory,
  restoreCategory,
  restoreTrashedCategory,
  setAllRailNotesVisible,
  suggestNoteTitle,
  toggleNotePin,
  trashCategory,
  updateNote,
  rememberNoteScroll,
  noteScrollTop,
} from '../../../src/model/actions/notes'
import { newTimelineContent, parseTimeline } from '../../../src/model/note-text'
import { snapshotText } from './fixture'
import { note, railIds, withNotes } from './notes-fixture'

const three = () => withNotes(note('a', { sortOrder: 1 }), note('b', { sortOrder: 2 }), note('c', { sortOrder: 3 }))

describe('creating notes', () => {
  it('suggests the first free numbered title', () => {
    expect(suggestNoteTitle([note('x', { title: '便签' }), note('y', { title: '便签2' })])).toBe('便签3')
    expect(suggestNoteTitle([note('x', { title: '便签2' })])).toBe('便签')
  })

  it('puts a new note first among the unpinned ones, after the pinned, and activates it', () => {
    const ctx = withNotes(note('p', { railPinOrder: 2 }), note('a', { sortOrder: 1 }))
    const result = addNoteCategory(ctx, '  新的  ', 'timeline')
    const created = result.value!
    expect(created.title).toBe('新的')
    expect(parseTimeline(created.content).entries).toEqual([])
    expect(railIds(ctx)).toEqual(['p', created.id, 'a'])
    expect(result.effects.activate).toBe(created.id)
    expect(result.structural).toBe(true)
  })

  it.each([
    ['', null],
    ['一'.repeat(21), null],
    // Twenty emoji are forty UTF-16 units but twenty characters: accepted, as at rename.
    ['😀'.repeat(20), '😀'.repeat(20)],
  ])('title %j', (title, expected) => {
    const ctx = withNotes()
    expect(addNoteCategory(ctx, title).value?.title ?? null).toBe(expected)
  })

  it('files the new note at the end of an existing group', () => {
    const ctx = withNotes(note('a'))
    ctx.snapshot.settings.noteLibraryData = {
      version: 1,
      groups: [{ id: 'g', name: 'G', sortOrder: 0, createdAt: '', updatedAt: '' }],
      notes: [{ id: 'a', groupId: 'g', sortOrder: 4 }],
    }
    const created = addNoteCategory(ctx, 'n', 'plain', 'g').value!
    const library = ctx.snapshot.settings.noteLibraryData as { notes: { id: string; groupId: string; sortOrder: number }[] }
    expect(library.notes.find((e) => e.id === created.id)).toEqual({ id: created.id, groupId: 'g', sortOrder: 5 })
  })

  it('refuses in a read-only store without changing anything', () => {
    const ctx = withNotes(note('a'))
    ctx.mutationsAllowed = false
    const before = snapshotText(ctx)
    expect(addNoteCategory(ctx, 'x').value).toBeNull()
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('renaming', () => {
  it.each([
    ['gone', '新', '此页签已不存在，请重新打开后再试'],
    ['a', '   ', '请输入便签名称'],
    ['a', '字'.repeat(21), '名称最多 20 个字符'],
    ['a', '😀'.repeat(20), ''],
    ['a', 'a', ''],
    ['a', 'B', '已有同名页签，请换一个名称'],
    ['a', 'Old', ''],
    ['locked', 'z', '请先解锁便签后再修改名称'],
  ])('%s to %j', (id, title, message) => {
    const ctx = withNotes(note('a'), note('b'), note('old', { isArchived: true }), note('locked', { privacyLocked: true }))
    expect(categoryRenameError(ctx, id, title)).toBe(message)
  })

  it('gives the read-only message only for a real change', () => {
    const ctx = withNotes(note('a'))
    ctx.mutationsAllowed = false
    expect(categoryRenameError(ctx, 'a', 'a')).toBe('')
    expect(categoryRenameError(ctx, 'a', 'z')).toBe('当前为只读状态，暂时不能修改名称')
  })

  it('shifts the old references across the title change', () => {
    const ctx = withNotes(note('a', { title: '看 @b', titleReferences: [{ noteId: 'b', label: '@b', followTitle: true, from: 2, to: 4 }] }), note('b'))
    const result = renameCategory(ctx, 'a', '先看 @b')
    expect(result).toMatchObject({ changed: true, value: true })
    expect(ctx.snapshot.categories[1]!.titleReferences).toEqual([{ noteId: 'b', label: '@b', followTitle: true, from: 3, to: 5 }])
    expect(renameCategory(ctx, 'a', '先看 @b')).toMatchObject({ changed: false, value: true })
  })
})

describe('rail order, archive and trash', () => {
  it('reorders only within one pin state', () => {
    const ctx = withNotes(note('p1', { railPinOrder: 5 }), note('p2', { railPinOrder: 3 }), note('a', { sortOrder: 1 }), note('b', { sortOrder: 2 }))
    reorderCategory(ctx, 'b', 'a', 'before')
    reorderCategory(ctx, 'p2', 'p1', 'before')
    expect(railIds(ctx)).toEqual(['p2', 'p1', 'b', 'a'])
    expect(reorderCategory(ctx, 'a', 'p1').changed).toBe(false)
  })

  it('unpinning puts the note first among the unpinned', () => {
    const ctx = withNotes(note('p', { railPinOrder: 1 }), note('a', { sortOrder: 1 }))
    toggleNotePin(ctx, 'p')
    expect(railIds(ctx)).toEqual(['p', 'a'])
    toggleNotePin(ctx, 'a')
    expect(ctx.snapshot.categories.find((c) => c.id === 'a')!.railPinOrder).toBe(1)
  })

  it.each([
    ['c', 'b'],
    ['b', 'c'],
  ])('archiving %s activates %s', (id, next) => {
    const ctx = three()
    expect(archiveCategory(ctx, id).effects.activate).toBe(next)
  })

  it('archiving the only note activates the to-do list', () => {
    expect(archiveCategory(withNotes(note('a')), 'a').effects.activate).toBe('list')
  })

  it('restores an archived note at its old position, or last when fewer remain', () => {
    const ctx = three()
    archiveCategory(ctx, 'c')
    restoreCategory(ctx, 'c')
    expect(railIds(ctx)).toEqual(['a', 'b', 'c'])
    archiveCategory(ctx, 'c')
    archiveCategory(ctx, 'b')
    restoreCategory(ctx, 'c')
    expect(railIds(ctx)).toEqual(['a', 'c'])
  })

  it('a trashed archived note returns to the archive; a trashed live one to the rail', () => {
    const ctx = three()
    archiveCategory(ctx, 'a')
    trashCategory(ctx, 'a')
    const trashed = trashCategory(ctx, 'b')
    expect(trashed.effects.saveNow).toBe(true)
    restoreTrashedCategory(ctx, 'a')
    restoreTrashedCategory(ctx, 'b')
    const a = ctx.snapshot.categories.find((c) => c.id === 'a')!
    expect([a.isArchived, a.deletedAt]).toEqual([true, null])
    expect(railIds(ctx)).toEqual(['b', 'c'])
  })

  it('deleting drops the note and its view settings, never a locked one', () => {
    const ctx = withNotes(note('a'), note('locked', { privacyLocked: true }))
    ctx.snapshot.settings.noteScrollTopById = { a: 10 }
    ctx.snapshot.settings.timelineViewById = { a: {} }
    expect(deleteCategory(ctx, 'locked').changed).toBe(false)
    expect(deleteCategory(ctx, 'a').effects.activate).toBe('locked')
    expect(ctx.snapshot.settings.noteScrollTopById).toEqual({})
    expect(ctx.snapshot.settings.timelineViewById).toEqual({})
  })

  it('rail visibility changes even in a read-only store', () => {
    const ctx = withNotes(note('a'), note('b'))
    ctx.mutationsAllowed = false
    expect(setAllRailNotesVisible(ctx, false).changed).toBe(true)
    expect(ctx.snapshot.settings.hiddenRailNoteIds).toEqual(['a', 'b'])
    expect(setAllRailNotesVisible(ctx, false).changed).toBe(false)
  })
})

describe('content', () => {
  it('a timeline note ignores plain text and takes a timeline document', () => {
    const ctx = withNotes(note('t', { content: newTimelineContent() }))
    expect(updateNote(ctx, 'plain', 't').changed).toBe(false)
    const doc = 'vm-timeline-v1:' + JSON.stringify({ version: 1, entries: [{ id: 'e', text: 'x', createdAt: '2025-03-01T08:00:00.000' }] })
    const result = updateNote(ctx, doc, 't')
    expect(result.effects.pendingNoteIds).toEqual(['t'])
    expect(parseTimeline(ctx.snapshot.categories[1]!.content).entries.map((e) => e.id)).toEqual(['e'])
  })

  it('saves a protected note at once and refuses a locked one', () => {
    const ctx = withNotes(note('p', { privacyProtected: true }), note('l', { privacyLocked: true }))
    expect(updateNote(ctx, 'x', 'p').structural).toBe(true)
    expect(updateNote(ctx, 'x', 'l').changed).toBe(false)
  })

  it('remembers rounded scroll offsets and forgets zero', () => {
    const ctx = withNotes(note('a'))
    rememberNoteScroll(ctx, 'a', 12.6)
    expect(noteScrollTop(ctx, 'a')).toBe(13)
    rememberNoteScroll(ctx, 'a', -4)
    expect(ctx.snapshot.settings.noteScrollTopById).toEqual({})
  })
})
