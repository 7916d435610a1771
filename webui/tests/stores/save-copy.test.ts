// The write's document: equal to the shared save form of the live snapshot after any kind of edit,
// and detached from it, although unchanged records are copied only once.

import { describe, expect, it } from 'vitest'
import { reactive } from 'vue'
import { normalizeSnapshot } from '../../src/model/normalize'
import type { AppSnapshot } from '../../src/model/records'
import { snapshotForSave } from '../../src/model/stored-kinds'
import { sameJsonValues, SaveCopier } from '../../src/stores/app/save-copy'
import { storedDocument } from './app-store-fixture'

function saveForm(snapshot: AppSnapshot): unknown {
  return JSON.parse(JSON.stringify(snapshotForSave(snapshot)))
}

type Edit = [string, (snapshot: AppSnapshot) => void]

const edits: Edit[] = [
  ['a title', (s) => void (s.todos[0]!.title = '新标题')],
  ['a tag pushed into the existing list', (s) => void s.todos[0]!.tagIds.push('g1')],
  ['a new step', (s) => void s.todos[1]!.steps.push({ id: 'st', title: '步骤', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false })],
  ['a step extra key holding an object, changed in place', (s) => {
    const step = s.todos[1]!.steps[0]!
    step.extra = { depth: { n: 1 } }
    ;(step.extra as { depth: { n: number } }).depth.n = 2
  }],
  ['a field removed', (s) => void delete (s.todos[0] as Partial<AppSnapshot['todos'][number]>).notes],
  ['a value of the wrong kind', (s) => void ((s.todos[0] as unknown as Record<string, unknown>).priority = '2')],
  ['a non-finite number', (s) => void ((s.todos[0] as unknown as Record<string, unknown>).sortOrder = Number.NaN)],
  ['a record removed', (s) => void s.todos.splice(0, 1)],
  ['a note content and a setting', (s) => {
    s.categories[1]!.content = '改过'
    s.settings.customKey = { nested: [1, 2] }
  }],
  ['a record that is not an object', (s) => void (s.tags as unknown[]).push(null)],
]

describe('SaveCopier', () => {
  it('equals the save form after every kind of edit, through the reactive layer too', () => {
    const snapshot = reactive(normalizeSnapshot(storedDocument())) as AppSnapshot
    const copier = new SaveCopier()
    expect(copier.copy(snapshot)).toStrictEqual(saveForm(snapshot))
    for (const [name, edit] of edits) {
      edit(snapshot)
      expect(copier.copy(snapshot), name).toStrictEqual(saveForm(snapshot))
    }
  })

  it('shares nothing with the live snapshot, and reuses the copy of an unchanged record', () => {
    const snapshot = normalizeSnapshot(storedDocument())
    snapshot.todos[0]!.tagIds = ['a']
    const copier = new SaveCopier()
    const first = copier.copy(snapshot)
    snapshot.todos[0]!.tagIds.push('b')
    snapshot.settings.themeId = 'changed'
    expect(first.todos[0]!.tagIds).toStrictEqual(['a'])
    expect(first.settings.themeId).not.toBe('changed')

    const second = copier.copy(snapshot)
    expect(second.todos[0]!.tagIds).toStrictEqual(['a', 'b'])
    expect(second.todos[1]).toBe(first.todos[1])
    expect(second.todos[0]).not.toBe(first.todos[0])
  })

  it.each([
    ['equal nested values', { a: [1, { b: 'x' }], c: null }, { c: null, a: [1, { b: 'x' }] }, true],
    ['an undefined key is absent in JSON', { a: 1, b: undefined }, { a: 1 }, true],
    ['an extra key', { a: 1 }, { a: 1, b: 2 }, false],
    ['a longer list', [1, 2], [1], false],
    ['NaN is never the same', { a: Number.NaN }, { a: null }, false],
    ['undefined inside a list is left to a fresh copy', [undefined], [null], false],
    ['a list is not an object', { 0: 'a' }, ['a'], false],
  ])('sameJsonValues: %s', (_name, live, copy, same) => {
    expect(sameJsonValues(live, copy)).toBe(same)
  })
})
