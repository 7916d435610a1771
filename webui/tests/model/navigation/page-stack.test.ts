import { describe, expect, it } from 'vitest'
import {
  LIBRARY_TARGET,
  PANEL_STACK_LIMIT,
  panelNavigationTarget,
  pushBounded,
  type PanelPageEntry,
} from '../../../src/model/navigation/page-stack'

function page(categoryId: string, open: Partial<PanelPageEntry> = {}): PanelPageEntry {
  return {
    archive: false,
    trash: false,
    search: false,
    guide: false,
    reminders: false,
    tags: false,
    settings: false,
    notes: false,
    templates: false,
    categoryId,
    ...open,
  }
}

describe('the back stack', () => {
  it('keeps only the newest entries', () => {
    let stack: number[] = []
    for (let index = 1; index <= PANEL_STACK_LIMIT + 5; index += 1) stack = pushBounded(stack, index, PANEL_STACK_LIMIT)
    expect(stack).toHaveLength(30)
    expect([stack[0], stack.at(-1)]).toEqual([6, 35])
  })
})

describe('the highlighted rail tab', () => {
  it.each([
    ['no page open: the active category', page('n1'), false, [page('list')], 'n1'],
    ['the note navigator open', page('list', { notes: true }), false, [], LIBRARY_TARGET],
    ['a note opened from the note list', page('n1'), true, [], LIBRARY_TARGET],
    ['settings over a plain page: that page category', page('n1', { settings: true }), false, [page('list')], 'list'],
    [
      'trash opened from the library: library',
      page('list', { trash: true }),
      false,
      [page('n2'), page('list', { notes: true })],
      LIBRARY_TARGET,
    ],
    [
      'entries with pages open are skipped to the first plain one',
      page('list', { search: true }),
      false,
      [page('n2'), page('n1', { archive: true }), page('list', { guide: true })],
      'n2',
    ],
    ['a page open with an empty stack: the active category', page('n1', { guide: true }), false, [], 'n1'],
  ])('%s', (_name, current, openedFromNoteList, stack, expected) => {
    expect(panelNavigationTarget({ current, openedFromNoteList, stack })).toBe(expected)
  })
})
