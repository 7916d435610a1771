import { describe, expect, it } from 'vitest'
import type { TitleReference } from '../../src/model/records'
import {
  activeMentionQuery,
  type ReferenceCandidate,
  searchCandidates,
  todoCandidates,
} from '../../src/model/reference-picker'
import {
  isValidTargetId,
  maskReferences,
  normalizeReferences,
  shiftReferencesForEdit,
  shiftReferencesForTrim,
  unlinkReference,
} from '../../src/model/references'

function ref(text: string, label: string, noteId = 'n1', fields: Partial<TitleReference> = {}): TitleReference {
  const from = text.indexOf(label)
  return { noteId, label, followTitle: false, from, to: from + label.length, ...fields }
}

describe('reference validity', () => {
  it('accepts plain ids for both kinds and occurrence ids only for to-dos', () => {
    expect(isValidTargetId('abc_DEF-1', 'note')).toBe(true)
    expect(isValidTargetId('x'.repeat(161), 'note')).toBe(false)
    expect(isValidTargetId('occ:series1:2026-02-28', 'todo')).toBe(true)
    expect(isValidTargetId('occ:series1:2026-02-30', 'todo')).toBe(false)
    expect(isValidTargetId('occ:series1:2026-02-28', 'note')).toBe(false)
    expect(isValidTargetId('has space', 'todo')).toBe(false)
  })

  it('keeps matching references, drops a later-starting overlap and rebuilds each one', () => {
    const text = 'see @Plan and @Other'
    const first = ref(text, '@Plan')
    const overlapping = { ...ref(text, 'Plan and'), label: 'Plan and' }
    const todo = { ...ref(text, '@Other', 't1'), kind: 'todo' as const, stray: 1 }
    const wrongSpan = { ...ref(text, '@Plan'), from: 0, to: 5 }
    const result = normalizeReferences(text, [todo, overlapping, wrongSpan, first, { ...first, followTitle: 'yes' }])
    expect(result).toEqual([first, { noteId: 't1', kind: 'todo', label: '@Other', followTitle: false, from: 14, to: 20 }])
    expect(normalizeReferences(text, 'nope')).toEqual([])
  })
})

describe('carrying references across edits', () => {
  const text = 'a @Plan b'
  const link = ref(text, '@Plan')

  it('moves a reference when text is inserted before it and drops it when its label is typed in', () => {
    expect(shiftReferencesForEdit(text, 'xx a @Plan b', [link])).toEqual([{ ...link, from: 5, to: 10 }])
    expect(shiftReferencesForEdit(text, 'a @Plan b!', [link])).toEqual([link])
    expect(shiftReferencesForEdit(text, 'a @Plzan b', [link])).toEqual([])
  })

  it('moves references back by the white space trimmed from the start', () => {
    expect(shiftReferencesForTrim(`  ${text}  `, text, [{ ...link, from: 4, to: 9 }])).toEqual([link])
  })

  it('unlinks one reference into its label without the sign and shifts the rest', () => {
    const twice = '@Plan and @Plan'
    const second = { ...ref(twice, '@Plan'), from: 10, to: 15 }
    const result = unlinkReference(twice, [ref(twice, '@Plan'), second], ref(twice, '@Plan'))
    expect(result).toEqual({ text: 'Plan and @Plan', links: [{ ...second, from: 9, to: 14 }] })
    expect(maskReferences(twice, [second])).toBe('@Plan and 。。。。。')
  })
})

describe('the @ picker', () => {
  it('opens after a Chinese character or a space, not after a Latin letter', () => {
    expect(activeMentionQuery('写@计划')).toEqual({ length: 3, query: '计划' })
    expect(activeMentionQuery('hi ＠')).toEqual({ length: 1, query: '' })
    expect(activeMentionQuery('mail me@host')).toBeNull()
    expect(activeMentionQuery('@a b')).toBeNull()
    expect(activeMentionQuery('@计划，')).toBeNull()
    expect(activeMentionQuery(`@${'x'.repeat(33)}`)).toBeNull()
  })

  it('ranks title prefixes, then live before archived, then recently opened, then recently updated', () => {
    const candidate = (id: string, title: string, fields: Partial<ReferenceCandidate> = {}): ReferenceCandidate => ({
      kind: 'note', id, title, group: '', timeline: false, locked: false, archived: false, updatedAt: '', openedAt: 0, ...fields,
    })
    const all = [
      candidate('contains', 'my plan'),
      candidate('archived', 'Plan old', { archived: true }),
      candidate('opened', 'plan b', { openedAt: 5 }),
      candidate('updated', 'Plan c', { updatedAt: '2026-03-02' }),
      candidate('self', 'plan self'),
    ]
    expect(searchCandidates(all, ' PLAN ', { id: 'self', kind: 'note' }).note.map((item) => item.id)).toEqual([
      'opened',
      'updated',
      'archived',
      'contains',
    ])
    expect(searchCandidates(all, '').note.map((item) => item.id)).not.toContain('archived')
  })

  it('groups to-do candidates by list name and state and skips the trash', () => {
    const candidates = todoCandidates(
      [
        { id: 't1', title: 'A', isDone: true, listId: 'l1', createdAt: 'c', updatedAt: null, deletedAt: null },
        { id: 't2', title: 'B', isDone: false, createdAt: 'c2', updatedAt: 'u2', deletedAt: null },
        { id: 't3', title: 'C', isDone: false, createdAt: 'c3', updatedAt: null, deletedAt: '2026-01-01' },
      ] as never,
      [{ id: 'l1', name: '工作' }],
    )
    expect(candidates.map(({ id, group, updatedAt }) => [id, group, updatedAt])).toEqual([
      ['t1', '工作 · 已完成', 'c'],
      ['t2', '未完成', 'u2'],
    ])
  })
})
