import { describe, expect, it } from 'vitest'
import { defaultCategory } from '../../../src/model/defaults'
import { enterLevel } from '../../../src/model/navigation/note-list-memory'
import {
  NOTE_REFERENCE_MISSING,
  NOTE_REFERENCE_TRASHED,
  RECENT_REFERENCE_LIMIT,
  referenceTargetError,
  rememberRecentReference,
} from '../../../src/model/navigation/note-references'
import { searchOriginOf } from '../../../src/model/navigation/search-session'

describe('reference targets', () => {
  const categories = [
    defaultCategory('待办', 1, 0, 'list'),
    defaultCategory('a', 0, 1, 'live'),
    { ...defaultCategory('b', 0, 2, 'archived'), isArchived: true },
    { ...defaultCategory('c', 0, 3, 'trashed'), deletedAt: '2025-03-02T08:00:00.000' },
  ]
  it.each([
    ['live', null],
    ['archived', null],
    ['trashed', NOTE_REFERENCE_TRASHED],
    ['missing', NOTE_REFERENCE_MISSING],
    ['list', NOTE_REFERENCE_MISSING],
  ])('%s', (id, expected) => {
    expect(referenceTargetError(categories, id)).toBe(expected)
  })
})

describe('recent reference targets', () => {
  it('never holds more than 40 notes and drops the oldest', () => {
    let recent: Record<string, number> = {}
    for (let index = 0; index < 45; index += 1) recent = rememberRecentReference(recent, `n${index}`, 1000 + index)
    expect(Object.keys(recent)).toHaveLength(RECENT_REFERENCE_LIMIT)
    expect(recent.n4).toBeUndefined()
    expect(recent.n5).toBe(1005)
    expect(recent.n44).toBe(1044)
  })

  it('refreshes a note already listed without losing another one', () => {
    let recent: Record<string, number> = {}
    for (let index = 0; index < 40; index += 1) recent = rememberRecentReference(recent, `n${index}`, 1000 + index)
    recent = rememberRecentReference(recent, 'n0', 5000)
    expect(Object.keys(recent)).toHaveLength(40)
    expect(recent.n0).toBe(5000)
    expect(recent.n1).toBe(1001)
  })
})

describe('note list levels', () => {
  it('remembers each level and restores it, a new level starting empty', () => {
    const top = { query: '会议', scrollTop: 120, focusId: 'n1' }
    const intoGroup = enterLevel({}, null, top, 'g1')
    expect(intoGroup.view).toEqual({ query: '', scrollTop: 0, focusId: null })
    const back = enterLevel(intoGroup.memory, 'g1', { query: 'x', scrollTop: 5, focusId: 'n9' }, null)
    expect(back.view).toEqual(top)
    expect(enterLevel(back.memory, null, top, 'g1').view).toEqual({ query: 'x', scrollTop: 5, focusId: 'n9' })
  })
})

describe('search origin', () => {
  it.each([
    [{}, 'main'],
    [{ trash: true, notes: true }, 'trash'],
    [{ archive: true, settings: true }, 'archive'],
    [{ notes: true, tags: true }, 'notes'],
    [{ guide: true }, 'main'],
    [{ settings: true }, 'settings'],
  ])('%j -> %s', (open, expected) => {
    expect(searchOriginOf(open)).toBe(expected)
  })
})
