import { describe, expect, it } from 'vitest'
import { defaultCategory, defaultSnapshot } from '../../../src/model/defaults'
import { activeCategoryOf, isNotesMode, isTodoMode, railCategories } from '../../../src/model/navigation/active-category'
import type { CategoryRecord } from '../../../src/model/records'

function category(id: string, kind: number, fields: Partial<CategoryRecord> = {}): CategoryRecord {
  return { ...defaultCategory(id, kind, 0, id), createdAt: '2025-03-01T08:00:00.000', ...fields }
}

function snapshotOf(activeCategoryId: string, categories: CategoryRecord[]) {
  const snapshot = defaultSnapshot()
  snapshot.categories = categories
  snapshot.settings.activeCategoryId = activeCategoryId
  return snapshot
}

const list = category('list', 1)
const plain = category('a', 0, { sortOrder: 2 })
const pinned = category('p', 0, { sortOrder: 9, railPinOrder: 1 })
const archived = category('old', 0, { isArchived: true, archivedAt: '2025-03-02T08:00:00.000' })
const trashed = category('gone', 0, { deletedAt: '2025-03-02T08:00:00.000' })

describe('the active category', () => {
  it.each([
    ['the named live note', 'a', [list, plain, pinned], 'a'],
    ['the named to-do list', 'list', [list, plain], 'list'],
    ['an archived note falls back to the rail head (the to-do list)', 'old', [plain, archived, list], 'list'],
    ['a trashed note falls back to the rail head', 'gone', [list, trashed], 'list'],
    ['an unknown id falls back to the rail head', 'nope', [list, plain], 'list'],
    ['without a to-do list the first live note in rail order (pinned first)', 'gone', [plain, trashed, pinned], 'p'],
  ])('%s', (_name, active, categories, expected) => {
    expect(activeCategoryOf(snapshotOf(active, categories))?.id).toBe(expected)
  })

  it('is null when nothing is live', () => {
    expect(activeCategoryOf(snapshotOf('old', [archived, trashed]))).toBeNull()
  })

  it('puts the to-do list first on the rail, then the live notes in rail order', () => {
    expect(railCategories([plain, archived, pinned, list, trashed]).map((c) => c.id)).toEqual(['list', 'p', 'a'])
  })

  it.each([
    [list, true, false],
    [plain, false, true],
    [null, false, false],
  ])('mode of %#', (active, todo, notes) => {
    expect([isTodoMode(active), isNotesMode(active)]).toEqual([todo, notes])
  })
})
