// @vitest-environment node
// Writes normaliser outputs to tests/fixtures/normalized-*.json so that the native snapshot reader's
// tests can check it accepts every document the page produces. The clock and the ids are fixed (the
// clock by local wall time), so the files come out the same in every time zone and are rewritten
// only when the normaliser's output changes.

import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { normalizeSnapshot } from '../../src/model/normalize'
import { messySnapshot, seededRandom } from './messy-snapshots'
import { nativeReadProblems } from './native-reader'

const FIXTURES = new URL('../fixtures/', import.meta.url)

const timeline = 'vm-timeline-v1:{"version":1,"entries":[{"id":"e1","text":"第一条","createdAt":"2026-03-01T08:00:00.000"}]}'

function olderDocument(): Record<string, unknown> {
  return {
    privacy: { isLocked: false, hasPassword: true },
    schemaVersion: 7,
    todos: [
      {
        id: 'todo-1', title: '写周报 @计划', isDone: false, progressPercent: 100, createdAt: '2026-03-01T08:00:00.000',
        titleReferences: [{ noteId: 'note-1', label: '@计划', followTitle: true, from: 4, to: 7 }],
        dueDate: '2026-03-10T14:00:00', dueEndDate: '2026-03-10T15:30:00', scheduleHasTime: true, remindAt: '2026-03-10T13:50:00.000',
        notes: '备注', sortOrder: null, priority: 1.5, categoryId: 'old-list', tagIds: ['tag-1', 'gone'], repeatRule: 'weekly',
        repeatAheadCount: 3, followUpIntervalMinutes: 2,
        steps: [
          { id: 'step-1', title: ' 子任务 ', priority: 9, parentStepId: null, createdAt: '2026-03-01T08:01:00.000', progressPercent: 57.8,
            advancedReminders: [], followUpIntervalMinutes: 30 },
          { id: 'step-2', title: '嵌套', parentStepId: 'step-1', isDone: true, completedAt: '2026-03-02T09:00:00.000', sortOrder: 2 ** 40 },
          { id: 'step-3', title: '   ' },
        ],
        completionTimeChanges: [{ previousCompletedAt: null, completedAt: '2026-03-02T10:00:00.000', changedAt: '2026-03-02T10:01:00.000' }],
        isPinned: true, pinOrder: Number.NaN,
      },
      {
        id: 'todo-2', title: '已完成', isDone: true, completedAt: '2026-03-05T18:00:00.000', createdAt: '2026-03-04T08:00:00.000',
        progressPercent: '50', priority: 3, sortOrder: -1, repeatOccurrenceEdited: true, listId: 'list-a',
      },
    ],
    notes: [{ id: 'legacy-note', title: '旧便签', content: 'text', sortOrder: 2 }],
    categories: [
      { id: 'old-list', title: '待办', kind: 1, sortOrder: 3, createdAt: '2026-01-01T00:00:00.000' },
      { id: 'second-list', title: '多余', kind: 1, sortOrder: 9, createdAt: '2026-01-02T00:00:00.000' },
      { id: 'note-1', title: '计划', content: '没有 kind 的便签内容', sortOrder: 4, floatLeft: 12, isFloating: true },
      { id: 'note-2', title: '时间线', kind: 0, content: `\uFEFF${timeline}`, sortOrder: 1, tagIds: ['tag-1', 'tag-1'], railPinOrder: '2' },
      { id: 'note-3', title: '归档', kind: 0, isArchived: true, archivedAt: '2026-02-01T00:00:00.000', archivedFromIndex: 2.5 },
      { id: 'note-4', title: '保护', kind: 1, privacyProtected: true, privacyLocked: true, sortOrder: 6 },
    ],
    tags: [{ id: 'tag-1', name: '工作' }, { id: 'tag-2', name: '生活', color: 'blue', sortOrder: 1 }],
    templates: [
      { id: 'tpl-1', name: '  晨会  ', title: '开晨会', priority: 2.7, dueOffsetDays: 400, steps: [{ title: '准备' }, { title: ' ' }] },
      { id: 'tpl-2', name: ' ', title: '无名' },
    ],
    quickAddPresets: [
      { id: 'preset-1', name: '明早', dueOffsetDays: 1, reminderTime: '09:00', repeatRule: 'bogus', tagIds: ['tag-2'] },
      { id: 'preset-2', name: '随手', dueOffsetDays: null, reminderTime: '09:00' },
    ],
    savedFilters: [{ id: 'filter-1', name: '重要', priorities: ['3', 2, 2, 7], scope: 'year' }],
    advancedReminders: [
      { id: 'rem-1', todoId: 'todo-1', remindAt: '2026-03-10T13:30:00.000', kind: 'advance', offsetMinutes: 30, status: 'fired' },
      { id: 'rem-2', todoId: 'todo-1', remindAt: '2026-03-10T14:10:00.000', kind: 'follow_up', repeatIntervalMinutes: 2000,
        cycleMode: 'calendar', calendarRule: { every: 1 }, repeatRemaining: 25, repeatUntilDone: true, status: 'scheduled' },
      { id: 'rem-3', todoId: 'deleted-todo', remindAt: '2026-03-10T14:10:00.000' },
    ],
    settings: {
      width: 424, height: 600, themeId: 'clear-night', todayCompletionAnimation: 'ring', uiFontId: 'yahei', panelOpacityPercent: 47,
      todoLists: [{ id: 'list-a', name: '工作', color: '#E8734A' }], hiddenRailNoteIds: ['note-1', 'gone'], activeCategoryId: 'second-list',
      noteLibraryData: { groups: [{ id: 'g1', name: '组' }], notes: [{ id: 'note-1', groupId: 'g1' }] }, cloudReminderPlans: { kept: true },
    },
    migration: { importedLegacyData: true, legacySource: '/home/user/old', importedAt: '2026-01-01T00:00:00.000' },
  }
}

function fixtures(): Record<string, unknown> {
  const random = seededRandom(7)
  return {
    'normalized-empty.json': normalizeSnapshot({}),
    'normalized-older.json': normalizeSnapshot(olderDocument()),
    'normalized-damaged-1.json': normalizeSnapshot(messySnapshot(random)),
    'normalized-damaged-2.json': normalizeSnapshot(messySnapshot(random)),
    'normalized-damaged-3.json': normalizeSnapshot(messySnapshot(random)),
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(2026, 2, 10, 9, 30, 0))
  let counter = 0
  vi.spyOn(globalThis.crypto, 'randomUUID').mockImplementation(() => {
    counter += 1
    return `00000000-0000-4000-8000-${String(counter).padStart(12, '0')}` as `${string}-${string}-${string}-${string}-${string}`
  })
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('normaliser fixtures for the native reader', () => {
  it('writes every fixture and each is accepted and already normal', () => {
    for (const [name, document] of Object.entries(fixtures())) {
      const text = `${JSON.stringify(document, null, 2)}\n`
      const file = new URL(name, FIXTURES)
      if (!existsSync(file) || readFileSync(file, 'utf8') !== text) writeFileSync(file, text)
      const parsed = JSON.parse(text) as Record<string, unknown>
      expect(nativeReadProblems(parsed), name).toEqual([])
      expect(normalizeSnapshot(structuredClone(parsed)), name).toEqual(parsed)
    }
  })

  it('keeps the data of the older document that a save would otherwise lose', () => {
    const older = fixtures()['normalized-older.json'] as { categories: { id: string; kind: number; content: string }[] }
    expect(older.categories.map((category) => [category.id, category.kind])).toEqual([
      ['old-list', 1],
      ['note-1', 0],
      ['note-2', 0],
      ['note-3', 0],
      ['note-4', 0],
    ])
    expect(older.categories[1]!.content).toBe('没有 kind 的便签内容')
  })
})
