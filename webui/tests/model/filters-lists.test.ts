import { describe, expect, it } from 'vitest'
import {
  chosenListId,
  hiddenTodoIds,
  isInTodoList,
  migrateTodoLists,
  noteGroupNameError,
  noteLibraryItems,
  normalizeNoteLibrary,
  normalizeTodoLists,
  shortListName,
  todoListAddDay,
  todoListNameError,
  type ListMemberTodo,
} from '../../src/model/list-names'

const MARCH = { startDate: '2025-03-01', endDate: '2025-03-31' }
const day = (key: string) => ({ dueDate: `${key}T00:00:00`, dueEndDate: null })

describe('to-do list names', () => {
  const lists = [{ id: 'w', name: 'Work', membershipVersion: 2 }]
  it.each([
    ['empty', { name: '  ', membershipVersion: 2 }, null, '请输入清单名称'],
    ['31 Chinese characters', { name: '清'.repeat(31), membershipVersion: 2 }, null, '清单名称最多30个字'],
    ['30 characters outside the basic plane', { name: '𠀀'.repeat(30), membershipVersion: 2 }, null, ''],
    ['same name in another case', { name: 'work', membershipVersion: 2 }, null, '已有同名清单，请换一个名称'],
    ['its own name when editing', { name: 'work', membershipVersion: 2 }, 'w', ''],
    ['older form without dates', { name: '旧' }, null, '请选择有效的开始和结束日期'],
    ['older form reversed', { name: '旧', startDate: '2025-03-05', endDate: '2025-03-01' }, null, '结束日期不能早于开始日期'],
    ['older form valid', { name: '旧', ...MARCH }, null, ''],
  ])('%s', (_name, list, editing, message) => {
    expect(todoListNameError(list, lists, editing)).toBe(message)
  })

  it('shortens long names', () => {
    expect(shortListName('一二三四五六七八九十甲乙')).toBe('一二三四五六七八九十甲乙')
    expect(shortListName('一二三四五六七八九十甲乙丙')).toBe('一二三四五六七八九十甲乙...')
  })
})

describe('normalizeTodoLists', () => {
  it('drops broken entries and cleans the rest', () => {
    const result = normalizeTodoLists([
      null,
      { id: '__default__', name: '默认', membershipVersion: 2 },
      { id: 'a', name: ` ${'清'.repeat(31)} `, membershipVersion: 2, tagId: 't', startDate: '2025-01-01', color: '#abcdef', isPinned: 'yes', sortOrder: 2, showInCalendar: false, legacyFilter: { ...MARCH, tagId: '' } },
      { id: 'a', name: '重复', membershipVersion: 2 },
      { id: 'b', name: '旧', ...MARCH, tagId: 't', color: 'red', isPinned: true, sortOrder: Number.NaN, showInDateViews: false },
      { id: 'c', name: '坏日期', startDate: '2025-03-05', endDate: '2025-03-01' },
      { id: 'd', name: '   ', membershipVersion: 2 },
    ])
    expect(result).toEqual([
      {
        id: 'a',
        name: '清'.repeat(30),
        startDate: '',
        endDate: '',
        tagId: null,
        color: '#abcdef',
        membershipVersion: 2,
        legacyFilter: { ...MARCH, tagId: null },
        sortOrder: 2,
        showInCalendar: false,
      },
      { id: 'b', name: '旧', ...MARCH, tagId: 't', color: '#E8734A', isPinned: true, showInDateViews: false },
    ])
    expect(normalizeTodoLists('lists')).toEqual([])
  })
})

describe('list membership', () => {
  const older = { id: 'old', name: '三月', ...MARCH, tagId: 't', color: '#E8734A' }
  const v2 = { id: 'L', name: '工作', startDate: '', endDate: '', tagId: null, color: '#E8734A', membershipVersion: 2 as const }

  it.each([
    ['version 2 by list id', { listId: 'L' }, v2, true],
    ['version 2, other list', { listId: 'M' }, v2, false],
    ['default list without list id', {}, { ...v2, id: '__default__' }, true],
    ['older form, in range with the tag', { ...day('2025-03-05'), tagIds: ['t'] }, older, true],
    ['older form, without the tag', { ...day('2025-03-05'), tagIds: [] }, older, false],
    ['older form, a range overlapping the start', { dueDate: '2025-02-25T00:00:00', dueEndDate: '2025-03-01T00:00:00', tagIds: ['t'] }, older, true],
    ['older form, no schedule', { tagIds: ['t'] }, older, false],
  ])('%s', (_name, todo, list, expected) => {
    expect(isInTodoList(todo, list)).toBe(expected)
  })

  it('schedules new to-dos inside the list dates', () => {
    expect(todoListAddDay(older, '2025-03-10')).toBe('2025-03-10')
    expect(todoListAddDay(older, '2025-04-10')).toBe('2025-03-01')
    expect(todoListAddDay(v2, '2025-04-10')).toBe('2025-04-10')
  })

  it('hides to-dos from date views and, for older lists only, from the calendar', () => {
    const lists = [
      { ...older, tagId: null, showInDateViews: false as const, showInCalendar: false as const },
      { ...v2, showInDateViews: false as const, showInCalendar: false as const },
      { ...older, id: 'ghost', tagId: 'deleted', showInCalendar: false as const },
    ]
    const todos: ListMemberTodo[] = [
      { id: 'march', ...day('2025-03-05'), tagIds: ['deleted'] },
      { id: 'inL', listId: 'L' },
      { id: 'gone', listId: 'L', deletedAt: '2025-03-01T00:00:00' },
    ]
    expect([...hiddenTodoIds(todos, lists, ['t'], 'date')].sort()).toEqual(['inL', 'march'])
    expect([...hiddenTodoIds(todos, lists, ['t'], 'calendar')]).toEqual(['march'])
    expect([...hiddenTodoIds(todos, [lists[1]!], [], 'calendar')]).toEqual([])
  })

  it('migrates older lists and puts ambiguous to-dos into the default list', () => {
    const todos: ListMemberTodo[] = [
      { id: 'both', ...day('2025-03-05') },
      { id: 'one', ...day('2025-03-20') },
      { id: 'none' },
      { id: 'kept', listId: 'L', ...day('2025-03-05') },
    ]
    const lists = [
      { id: 'm', name: '三月', ...MARCH },
      { id: 'early', name: '上旬', startDate: '2025-03-01', endDate: '2025-03-10', tagId: 'x' },
      { id: 'L', name: '工作', membershipVersion: 2 },
    ]
    todos[0]!.tagIds = ['x']
    const migrated = migrateTodoLists(todos, lists)
    expect(todos.map((todo) => todo.listId)).toEqual(['__default__', 'm', '__default__', 'L'])
    expect(migrated.map((list) => [list.id, list.membershipVersion, list.startDate, list.tagId, list.legacyFilter])).toEqual([
      ['m', 2, '', null, { ...MARCH, tagId: null }],
      ['early', 2, '', null, { startDate: '2025-03-01', endDate: '2025-03-10', tagId: 'x' }],
      ['L', 2, '', null, undefined],
    ])
  })
})

describe('note library', () => {
  const categories = [
    { id: 'n1', kind: 0, sortOrder: 5 },
    { id: 'n2', kind: 0 },
    { id: 'n3', kind: 0, isArchived: true },
    { id: 'list', kind: 1 },
  ]

  it('normalises groups and note entries', () => {
    const data = normalizeNoteLibrary(
      {
        groups: [
          { id: 'g1', name: ' 工作 ', sortOrder: 2 },
          { id: 'g1', name: '重复' },
          { id: 'g2', name: '' },
          { id: 'g3', name: '一二三四五六七八九十一二三四五六七八九十二十一' },
        ],
        notes: [{ id: 'gone', groupId: 'g1' }, { id: 'n2', groupId: 'g1', sortOrder: 1 }, { id: 'list' }, { id: 'n1', groupId: 'g2' }],
      },
      categories,
    )
    expect(data.groups.map((group) => [group.id, group.name, group.sortOrder, group.createdAt])).toEqual([
      ['g1', '工作', 2, ''],
      ['g3', '一二三四五六七八九十一二三四五六七八九十', 3, ''],
    ])
    expect(data.notes).toEqual([
      { id: 'n2', groupId: 'g1', sortOrder: 1 },
      { id: 'n1', groupId: null, sortOrder: 5 },
      { id: 'n3', groupId: null, sortOrder: 2 },
    ])
    expect(normalizeNoteLibrary(7, [])).toEqual({ version: 1, groups: [], notes: [] })
  })

  it('lists one level, groups and notes by order', () => {
    const data = { groups: [{ id: 'g1', name: '工作', sortOrder: 6 }], notes: [{ id: 'n2', groupId: 'g1', sortOrder: 1 }] }
    expect(noteLibraryItems(data, categories).map((item) => [item.kind, item.id])).toEqual([
      ['note', 'n1'],
      ['group', 'g1'],
    ])
    expect(noteLibraryItems(data, categories, 'g1').map((item) => item.id)).toEqual(['n2'])
  })

  it.each([
    ['empty', ' ', null, '请输入分组名称'],
    ['21 characters', '一'.repeat(21), null, '分组名称最多 20 个字符'],
    ['composed and decomposed é', 'Cafe\u0301', null, '已有同名分组，请换一个名称'],
    ['case', 'CAFÉ', null, '已有同名分组，请换一个名称'],
    ['its own name when editing', 'café', 'g1', ''],
  ])('group name: %s', (_name, name, editing, message) => {
    expect(noteGroupNameError({ groups: [{ id: 'g1', name: 'Caf\u00e9' }] }, name, editing)).toBe(message)
  })
})

describe('choosing a to-do\'s list', () => {
  it.each([
    ['another list', 'L1', 'L2', 'L2'],
    ['the list it is in', 'L1', 'L1', '__default__'],
    ['a list while in the default list', null, 'L1', 'L1'],
    ['a list while the list id is empty', '', 'L1', 'L1'],
  ])('%s', (_what, current, chosen, expected) => {
    expect(chosenListId(current, chosen)).toBe(expected)
  })
})
