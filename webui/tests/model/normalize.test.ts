import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defaultSnapshot } from '../../src/model/defaults'
import { normalizeCompletionAnimation, normalizeSnapshot, normalizeTimestamp } from '../../src/model/normalize'
import type { AppSnapshot } from '../../src/model/records'
import { messySnapshot, seededRandom } from './messy-snapshots'
import { nativeReadProblems } from './native-reader'

type Loose = Record<string, unknown>

const clone = <T>(value: T): T => structuredClone(value)
const normalized = (document: Loose): AppSnapshot => normalizeSnapshot(document)

function category(id: string, kind: number | undefined, fields: Loose = {}): Loose {
  const value: Loose = { id, title: id, sortOrder: 0, content: '', createdAt: '2026-01-01T00:00:00.000', updatedAt: '2026-01-01T00:00:00.000', ...fields }
  if (kind !== undefined) value.kind = kind
  return value
}

function todo(id: string, fields: Loose = {}): Loose {
  return { id, title: id, createdAt: '2026-01-02T00:00:00.000', categoryId: 'x', ...fields }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(2026, 2, 10, 9, 30, 0))
})
afterEach(() => vi.useRealTimers())

describe('normalizeSnapshot: documents and categories', () => {
  it('turns an empty object into a full default document', () => {
    const result = normalized({})
    const fresh = defaultSnapshot()
    expect(result.schemaVersion).toBe(10)
    expect(result.categories.map((item) => [item.title, item.kind, item.sortOrder])).toEqual([
      ['待办', 1, 0],
      ['便签', 0, 1],
    ])
    expect(result.settings.activeCategoryId).toBe(result.categories[0]!.id)
    expect(Object.keys(result.settings)).toEqual(expect.arrayContaining(Object.keys(fresh.settings)))
    expect(result.migration).toEqual({ importedLegacyData: false, legacySource: null, importedAt: null })
    expect('privacy' in result).toBe(false)
  })

  it('gives empty categories the defaults and a notes-only document a new list category in front', () => {
    expect(normalized({ categories: [] }).categories.map((item) => item.title)).toEqual(['待办', '便签'])
    const onlyNotes = normalized({ categories: [category('n1', 0, { sortOrder: 4 })], todos: [todo('t1')] })
    expect(onlyNotes.categories.map((item) => [item.title, item.kind, item.sortOrder])).toEqual([
      ['待办', 1, 0],
      ['n1', 0, 1],
    ])
    expect(onlyNotes.todos[0]!.categoryId).toBe(onlyNotes.categories[0]!.id)
  })

  it('keeps the list category with the lowest order, then the earliest creation, and points every to-do at it', () => {
    const result = normalized({
      categories: [
        category('later', 1, { sortOrder: 2 }),
        category('newer', 1, { sortOrder: 1, createdAt: '2026-02-01T00:00:00.000' }),
        category('older', 1, { sortOrder: 1, createdAt: '2026-01-05T00:00:00.000', isArchived: true, deletedAt: 'x' }),
      ],
      todos: [todo('t1'), todo('t2')],
    })
    expect(result.categories.map((item) => item.id)).toEqual(['older'])
    expect(result.categories[0]).toMatchObject({ kind: 1, sortOrder: 0, isArchived: false, deletedAt: null })
    expect(result.todos.map((item) => item.categoryId)).toEqual(['older', 'older'])
  })

  it('keeps a note that lost its kind, with its content, instead of deleting it as a surplus list', () => {
    const result = normalized({
      categories: [
        category('list', 1),
        category('lost-kind', undefined, { content: 'my only copy', sortOrder: 3 }),
        category('locked', 1, { privacyProtected: true, privacyLocked: true, sortOrder: 5 }),
        category('empty-extra-list', 1, { sortOrder: 9 }),
      ],
    })
    expect(result.categories.map((item) => [item.id, item.kind, item.sortOrder, item.content])).toEqual([
      ['list', 1, 0, ''],
      ['lost-kind', 0, 1, 'my only copy'],
      ['locked', 0, 2, ''],
    ])
  })

  it('numbers live notes by order and creation time, leaves archived ones, and fixes the category fields', () => {
    const result = normalized({
      tags: [{ id: 'tag1', name: 't' }],
      categories: [
        category('list', 1),
        category('b', 0, { sortOrder: 7, tagIds: ['tag1', 'gone', 'tag1'], isFloating: true, railPinOrder: '2' }),
        category('arch', 0, { sortOrder: 3, isArchived: true }),
        category('a', 0, { sortOrder: 7, createdAt: '', updatedAt: '2025-12-31T00:00:00.000' }),
      ],
    })
    const byId = Object.fromEntries(result.categories.map((item) => [item.id, item]))
    expect([byId.a!.sortOrder, byId.b!.sortOrder, byId.arch!.sortOrder]).toEqual([1, 2, 3])
    expect(byId.a!.createdAt).toBe('2025-12-31T00:00:00.000')
    expect(byId.b).toMatchObject({ tagIds: ['tag1'], isFloating: false, railPinOrder: 2, isFloatPinned: true, archivedFromIndex: null })
  })

  it('stores a timeline pasted into a rich note as the bare timeline', () => {
    const timeline = 'vm-timeline-v1:{"version":1,"entries":[]}'
    const rich = `vm-rich-note-v1:${JSON.stringify({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: timeline }] }] })}`
    const result = normalized({ categories: [category('list', 1), category('n', 0, { content: rich }), category('bom', 0, { content: `\uFEFF${timeline}` })] })
    expect(result.categories.slice(1).map((item) => item.content)).toEqual([timeline, timeline])
  })

  it('sets the active category to the list when it names a deleted, archived or missing category', () => {
    const base = { categories: [category('list', 1), category('n', 0), category('gone', 0, { deletedAt: '2026-01-01' })] }
    expect(normalized({ ...clone(base), settings: { activeCategoryId: 'n' } }).settings.activeCategoryId).toBe('n')
    expect(normalized({ ...clone(base), settings: { activeCategoryId: 'gone' } }).settings.activeCategoryId).toBe('list')
    expect(normalized({ ...clone(base), settings: { activeCategoryId: 'nope' } }).settings.activeCategoryId).toBe('list')
  })
})

describe('normalizeSnapshot: to-dos and steps', () => {
  it('clamps progress to 0..99, truncating, and a text to 0', () => {
    const result = normalized({
      todos: [
        todo('t1', { progressPercent: 100, steps: [{ id: 's1', title: 'x', progressPercent: 57.8 }, { id: 's2', title: 'y', progressPercent: '50' }] }),
        todo('t2', { progressPercent: -4 }),
      ],
    })
    expect(result.todos.map((item) => item.progressPercent)).toEqual([99, 0])
    expect(result.todos[0]!.steps.map((step) => step.progressPercent)).toEqual([57, 0])
  })

  it('drops steps without id or with a blank title and completes the rest, keeping their extra keys', () => {
    const result = normalized({
      todos: [
        todo('t1', {
          steps: [
            { id: 's1', title: '  keep  ', priority: 7.9, parentStepId: null, followUpIntervalMinutes: 30, reminderFired: 'yes' },
            { id: 's2', title: '   ' },
            { title: 'no id' },
            'not a step',
          ],
        }),
      ],
    })
    expect(result.todos[0]!.steps).toEqual([
      {
        id: 's1', title: 'keep', priority: 3, parentStepId: null, followUpIntervalMinutes: 30, reminderFired: false,
        notes: '', dueDate: null, remindAt: null, isDone: false,
      },
    ])
  })

  it('fills the repeat and trash fields and gives a repeating to-do a series id', () => {
    const [plain, repeating] = normalized({ todos: [todo('t1', { updatedAt: '' }), todo('t2', { repeatRule: 'daily', isPinned: 1, pinOrder: 'x' })] }).todos
    expect(plain).toMatchObject({ repeatRule: null, repeatSeriesId: null, repeatParentId: null, deletedAt: null, updatedAt: '2026-01-02T00:00:00.000' })
    expect(repeating!.repeatSeriesId).toMatch(/^[0-9a-f]{32}$/)
    expect(repeating).toMatchObject({ isPinned: false, pinOrder: 0 })
  })

  it('clamps the older follow-up interval and leaves a missing one missing', () => {
    const result = normalized({ todos: [todo('a', { followUpIntervalMinutes: 2 }), todo('b', { followUpIntervalMinutes: 5000.5 }), todo('c')] })
    expect(result.todos.map((item) => item.followUpIntervalMinutes)).toEqual([5, 1440, undefined])
  })
})

describe('normalizeSnapshot: templates, presets, filters and reminders', () => {
  it('caps templates at 50, presets at 12 and filters at 20, and a template at 12 non-blank steps', () => {
    const many = (count: number, make: (n: number) => Loose) => Array.from({ length: count }, (_, n) => make(n))
    const steps = [{ title: ' ' }, ...many(13, (n) => ({ id: `s${n}`, title: `step ${n}`, isDone: true, extra: 1 }))]
    const result = normalized({
      templates: many(51, (n) => ({ id: `t${n}`, name: `  name ${n}  `, title: 'x', steps })),
      quickAddPresets: many(13, (n) => ({ id: `p${n}`, name: `p${n}` })),
      savedFilters: many(21, (n) => ({ id: `f${n}`, name: `f${n}` })),
    })
    expect([result.templates.length, result.quickAddPresets.length, result.savedFilters.length]).toEqual([50, 12, 20])
    expect(result.templates[0]!.name).toBe('name 0')
    expect(result.templates[0]!.steps.map((step) => step.id)).toEqual(many(12, (n) => ({ id: `s${n}` })).map((s) => s.id))
    expect(result.templates[0]!.steps[0]).toEqual({
      id: 's0', title: 'step 0', isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false,
    })
    expect(result.templates.map((item) => item.sortOrder).slice(0, 3)).toEqual([0, 1, 2])
  })

  it('drops a preset reminder time without a due offset and keeps only valid rules', () => {
    const [noOffset, withOffset] = normalized({
      quickAddPresets: [
        { id: 'p1', name: 'a', dueOffsetDays: null, reminderTime: '09:00', repeatRule: 'daily' },
        { id: 'p2', name: 'b', dueOffsetDays: 400.7, reminderTime: '09:00', repeatRule: 'every blue moon' },
      ],
    }).quickAddPresets
    expect(noOffset).toMatchObject({ dueOffsetDays: null, reminderTime: null, repeatRule: 'daily' })
    expect(withOffset).toMatchObject({ dueOffsetDays: 365, reminderTime: '09:00', repeatRule: null })
  })

  it('limits saved filter values to the known ones', () => {
    const [filter] = normalized({
      savedFilters: [{ id: 'f', name: 'x', scope: 'year', listFilter: 'undated', priorities: [3, '1', 1, 1.5, 9, 'x'], reminder: 'maybe' }],
    }).savedFilters
    expect(filter).toMatchObject({ scope: 'today', listFilter: 'undated', priorities: [3, 1], reminder: 'all' })
  })

  it('drops reminders of missing to-dos and fills the fired and dismissed times', () => {
    const result = normalized({
      todos: [todo('t1')],
      advancedReminders: [
        { id: 'r1', todoId: 'gone', remindAt: '2026-03-10T10:00:00.000' },
        { id: 'r2', todoId: 't1', remindAt: '2026-03-10T10:00:00.000', status: 'fired', repeatIntervalMinutes: 3, repeatRemaining: 40.2 },
        { id: 'r3', todoId: 't1', remindAt: '2026-03-10T11:00:00.000', status: 'dismissed', label: `  ${'长'.repeat(70)} `, kind: 'odd' },
        { id: 'r4', todoId: 't1', remindAt: 'not a time' },
      ],
    })
    expect(result.advancedReminders.map((item) => item.id)).toEqual(['r2', 'r3'])
    expect(result.advancedReminders[0]).toMatchObject({
      firedAt: '2026-03-10T10:00:00.000', dismissedAt: null, repeatIntervalMinutes: 5, repeatRemaining: 19,
    })
    expect(result.advancedReminders[1]).toMatchObject({ firedAt: null, dismissedAt: '2026-03-10T09:30:00.000', kind: 'custom', label: '长'.repeat(60) })
  })
})

describe('normalizeSnapshot: settings', () => {
  it('upgrades the old 424 by 600 window once, and leaves it when the preset version is already 1', () => {
    const old = normalized({ settings: { width: 424, height: 600 } }).settings
    expect(old).toMatchObject({ width: 480, height: 680, expandedWidth: 480, expandedHeight: 680, onboardingCompleted: true, layoutPresetVersion: 1 })
    const current = normalized({ settings: { width: 424, height: 600, layoutPresetVersion: 1, onboardingCompleted: false } }).settings
    expect(current).toMatchObject({ width: 424, height: 600, onboardingCompleted: false })
  })

  it('repairs a window narrower than the minimum unless the panel is collapsed', () => {
    const open = normalized({ settings: { layoutPresetVersion: 1, width: 200, height: 100, expandedWidth: 500, expandedHeight: 700 } }).settings
    expect(open).toMatchObject({ width: 500, height: 700 })
    const collapsed = normalized({ settings: { layoutPresetVersion: 1, isCollapsed: true, width: 60, expandedWidth: 100 } }).settings
    expect(collapsed).toMatchObject({ width: 60, expandedWidth: 480 })
    // A narrower side rail lowers the minimum in the rail dock modes.
    const narrowRail = normalized({ settings: { layoutPresetVersion: 1, sideRailWidth: 48, width: 352 } }).settings
    expect(narrowRail.width).toBe(352)
  })

  it.each([
    ['themeId', 'clear-night', 'dark-heal'],
    ['themeId', 'ink-minimal', 'minimal-fresh'],
    ['themeId', 'neon', 'warm-order'],
    ['todayCompletionAnimation', 'ring', 'check'],
    ['todayCompletionAnimation', 'fireworks', 'off'],
    ['todoProgressStyle', 'segments', 'line'],
    ['panelOpacityPercent', 47, 45],
    ['panelOpacityPercent', '', 100],
    ['uiFontSize', 12.6, 13],
    ['uiChromeFontSize', 30, 17],
    ['railTabSizePercent', 180, 154],
    ['todoNotesPreviewLines', 12, 8],
    ['showSubtaskProgress', 'no', true],
    ['showTodoProgress', 'yes', false],
    ['noteFormatToolbarOpen', true, false],
    ['uiScalePercent', 150, 100],
    ['uiContrast', 'enhanced', 'theme'],
    ['railOffset', 52, 61],
  ])('normalises %s %j to %j', (key, value, expected) => {
    expect(normalized({ settings: { layoutPresetVersion: 1, [key]: value } }).settings[key]).toEqual(expected)
  })

  it('takes the font from the older id when the family is unusable, then removes the older id', () => {
    const settings = normalized({ settings: { uiFontFamily: ' system ', uiFontId: 'yahei' } }).settings
    expect(settings.uiFontFamily).toBe('Microsoft YaHei UI')
    expect('uiFontId' in settings).toBe(false)
    expect(normalized({ settings: { uiFontFamily: 'Fira"; } body {' } }).settings.uiFontFamily).toBe('Fira  body')
  })

  it('keeps only settings entries that name existing notes and to-dos', () => {
    const settings = normalized({
      categories: [category('list', 1), category('n1', 0)],
      todos: [todo('t1', { dueDate: '2026-03-01T00:00:00' })],
      settings: {
        hiddenRailNoteIds: ['n1', 'deleted', 'n1', 'list'],
        timelineViewById: { n1: { displayMode: 'flat', order: 'up' }, gone: {} },
        sideRailTabWidths: { todo: 20, 'note:n1': 300.4, 'note:gone': 60, other: 60, add: 'x' },
        sideRailWidth: 'wide',
        overdueRetainedSchedules: { t1: '2026-03-01T00:00:00|', t2: 'x' },
        repeatSuppressedOccurrences: ['occ:s:2026-02-28', 'occ:s:2026-02-30', 'occ:s:2026-02-28', 5],
        reminderMessages: [
          { id: 'm1', todoId: 't1', kind: 'base', status: 'pending', scheduledAt: '2026-03-01T09:00:00', firedAt: '2026-03-01T09:00:00' },
          { id: 'm2', todoId: 'gone', kind: 'base', status: 'pending', scheduledAt: '2026-03-01T09:00:00', firedAt: '2026-03-01T09:00:00' },
        ],
      },
    }).settings
    expect(settings.hiddenRailNoteIds).toEqual(['n1'])
    expect(settings.timelineViewById).toEqual({ n1: { displayMode: 'flat', order: 'desc' } })
    expect(settings.sideRailTabWidths).toEqual({ todo: 48, 'note:n1': 144 })
    expect('sideRailWidth' in settings).toBe(false)
    expect(settings.overdueRetainedSchedules).toEqual({ t1: '2026-03-01T00:00:00|' })
    expect(settings.repeatSuppressedOccurrences).toEqual(['occ:s:2026-02-28'])
    expect((settings.reminderMessages as Loose[]).map((message) => message.id)).toEqual(['m1'])
  })
})

describe('normalizeSnapshot: what the native side accepts', () => {
  it('clamps to-do priority and sort order and maps every field to its stored kind', () => {
    const result = normalized({
      schemaVersion: 9.5,
      todos: [
        todo('t1', {
          priority: 1.5, sortOrder: null, pinOrder: Number.NaN, progressPercent: Number.NaN, isDone: 'yes', title: 42, notes: null,
          tagIds: ['a', 3, null], repeatAheadCount: -2, completionTimeChanges: [{ completedAt: 5 }, 'junk'], scheduleHasTime: 'no',
          listId: 7, titleReferences: 'none',
        }),
        todo('t2', { priority: Number.POSITIVE_INFINITY, sortOrder: 1e21 }),
      ],
      categories: [category('list', 1), category('note', 0, { floatWidth: Number.NaN, floatLeft: 'left', archivedFromIndex: 2.5 })],
      tags: [{ id: 'x', name: null, sortOrder: 0.5 }],
      migration: { importedLegacyData: 'true', legacySource: 4 },
    })
    expect(nativeReadProblems(result)).toEqual([])
    expect(result.todos[0]).toMatchObject({
      priority: 1, sortOrder: 0, pinOrder: 0, progressPercent: 0, isDone: false, title: '42', notes: '', tagIds: ['a'], repeatAheadCount: 0,
      completionTimeChanges: [{ previousCompletedAt: null, completedAt: '5', changedAt: '' }], listId: '7',
    })
    expect('scheduleHasTime' in result.todos[0]! || 'titleReferences' in result.todos[0]!).toBe(false)
    expect(result.todos[1]).toMatchObject({ priority: 0, sortOrder: Number.MAX_SAFE_INTEGER })
    expect(result.categories[1]).toMatchObject({ floatWidth: 300, floatLeft: null, archivedFromIndex: 2 })
    expect(result.tags[0]).toEqual({ id: 'x', name: '', color: '#E8734A', sortOrder: 0 })
  })

  it.each([null, 5, 'text', [], { todos: 'x', categories: [null, 3, 'a'], settings: [] }, { todos: [{ steps: 'x' }, null] }])(
    'never throws and returns an accepted document for %j',
    (input) => {
      const result = normalizeSnapshot(input)
      expect(result.schemaVersion).toBe(10)
      expect(nativeReadProblems(result)).toEqual([])
    },
  )

  it('is a fixed point and always accepted on damaged documents', () => {
    const random = seededRandom(20260310)
    for (let round = 0; round < 300; round += 1) {
      const input = messySnapshot(random)
      const once = normalizeSnapshot(input)
      const snapshot = JSON.parse(JSON.stringify(once)) as Loose
      expect(nativeReadProblems(once), `round ${round}`).toEqual([])
      expect(normalizeSnapshot(clone(snapshot)), `round ${round}`).toEqual(snapshot)
    }
    // Three hundred rounds of CPU work: on a loaded machine they outlast the default 5 s.
  }, 30_000)
})

describe('small normalisers', () => {
  it('writes a parsable time in local form and the completion animation by its table', () => {
    expect(normalizeTimestamp('2026-03-10T09:05:00')).toBe('2026-03-10T09:05:00.000')
    expect(normalizeTimestamp(new Date(2026, 0, 2, 3, 4, 5, 6))).toBe('2026-01-02T03:04:05.006')
    expect(normalizeTimestamp('garbage')).toBe('')
    expect(['ring', 'cat', 'check', 'off', 5].map(normalizeCompletionAnimation)).toEqual(['check', 'cat', 'check', 'off', 'off'])
  })
})
