// Seeded generator of damaged snapshots for the normaliser's property checks: known keys with values
// of every kind (including NaN, fractions, nulls, wrong types), missing members and stray records.

const KEYS = {
  todo: ['id', 'title', 'isDone', 'progressPercent', 'createdAt', 'completedAt', 'updatedAt', 'dueDate', 'dueEndDate', 'scheduleHasTime',
    'remindAt', 'notes', 'sortOrder', 'priority', 'categoryId', 'listId', 'tagIds', 'repeatRule', 'repeatAheadCount', 'repeatSeriesId',
    'steps', 'deletedAt', 'isPinned', 'pinOrder', 'titleReferences', 'completionTimeChanges', 'followUpIntervalMinutes'],
  step: ['id', 'title', 'isDone', 'notes', 'priority', 'dueDate', 'remindAt', 'reminderFired', 'parentStepId', 'progressPercent'],
  category: ['id', 'title', 'kind', 'sortOrder', 'content', 'createdAt', 'updatedAt', 'isFloating', 'floatLeft', 'floatWidth',
    'isFloatPinned', 'isArchived', 'archivedFromIndex', 'railPinOrder', 'tagIds', 'deletedAt', 'privacyProtected'],
  tag: ['id', 'name', 'color', 'sortOrder'],
  template: ['id', 'name', 'title', 'notes', 'priority', 'tagIds', 'steps', 'dueOffsetDays', 'createdAt', 'sortOrder'],
  preset: ['id', 'name', 'dueOffsetDays', 'reminderTime', 'priority', 'tagIds', 'repeatRule', 'sortOrder'],
  filter: ['id', 'name', 'scope', 'listFilter', 'tagIds', 'priorities', 'reminder', 'sortOrder'],
  reminder: ['id', 'todoId', 'remindAt', 'kind', 'label', 'offsetMinutes', 'repeatIntervalMinutes', 'cycleMode', 'repeatRemaining',
    'status', 'firedAt', 'dismissedAt', 'repeatUntilDone', 'createdAt'],
  settings: ['themeId', 'todoListSortMode', 'panelOpacityPercent', 'uiFontSize', 'uiFontFamily', 'uiFontId', 'width', 'height',
    'expandedWidth', 'layoutPresetVersion', 'onboardingCompleted', 'hiddenRailNoteIds', 'sideRailWidth', 'railTabSizePercent',
    'todoNotesPreviewLines', 'activeCategoryId', 'isCollapsed', 'dockMode', 'todoLists', 'quadrantRules', 'reminderMessages',
    'repeatSuppressedOccurrences', 'timelineViewById', 'overdueRetainedSchedules'],
} as const

export function seededRandom(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

export function messySnapshot(random: () => number): Record<string, unknown> {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!
  const ids = ['a1', 'b2', 'c3', 'd4']
  const scalar = (): unknown =>
    pick<unknown>([
      null, undefined, Number.NaN, Infinity, -3, 0, 1, 1.5, 2, 3, 99.9, 100, 424, 600, 1e21, -1e21, '', ' ', 'text', '50', true, false,
      '2026-03-10T09:00:00', '2026-03-10', 'daily', 'fired', 'dismissed', 'calendar', 'interval', 'clear-night', pick(ids), [], {},
      [pick(ids), 3, null], ['occ:s1:2026-02-28', 'occ:s1:2026-02-30'],
    ])
  const record = (keys: readonly string[], extra?: (value: Record<string, unknown>) => void): unknown => {
    if (random() < 0.05) return pick<unknown>([null, 7, 'x', []])
    const value: Record<string, unknown> = {}
    for (const key of keys) if (random() < 0.6) value[key] = scalar()
    if (random() < 0.7) value.id = pick(ids)
    extra?.(value)
    return value
  }
  const list = (keys: readonly string[], extra?: (value: Record<string, unknown>) => void): unknown => {
    if (random() < 0.08) return pick<unknown>([undefined, null, 'x'])
    return Array.from({ length: Math.floor(random() * 5) }, () => record(keys, extra))
  }
  const withSteps = (value: Record<string, unknown>): void => {
    if (random() < 0.5) value.steps = list(KEYS.step)
  }
  const document: Record<string, unknown> = {
    todos: list(KEYS.todo, withSteps),
    categories: list(KEYS.category),
    tags: list(KEYS.tag),
    templates: list(KEYS.template, withSteps),
    quickAddPresets: list(KEYS.preset),
    savedFilters: list(KEYS.filter),
    advancedReminders: list(KEYS.reminder),
    notes: list(['id', 'title', 'content', 'sortOrder']),
  }
  if (random() < 0.9) document.settings = record(KEYS.settings)
  if (random() < 0.3) document.migration = record(['importedLegacyData', 'legacySource', 'importedAt'])
  if (random() < 0.3) document.schemaVersion = scalar()
  if (random() < 0.2) document.privacy = scalar()
  for (const key of Object.keys(document)) if (random() < 0.1) delete document[key]
  return document
}
