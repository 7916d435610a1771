// The one normaliser every incoming snapshot passes through before the store uses it: fills missing
// members with defaults, clamps values into range, drops records that cannot be used, repairs the
// references between records, upgrades older settings forms and stamps the current version. There
// is no per-version upgrade: an older document only lacks members, and filling them is the upgrade.
// Works in place and never throws on bad data; its output is always a document the native side
// accepts.

import {
  normalizeChromeFontSize,
  normalizeOpacity,
  normalizeRailTabSizePercent,
  normalizeThemeId,
  normalizeUiFontFamily,
  normalizeUiFontSize,
} from './appearance'
import { isDayKey, toDate, toLocalTimestamp } from './days'
import { blankStep, defaultCategory, defaultRailOffset, defaultSnapshot, DEFAULT_LIST_CATEGORY_TITLE } from './defaults'
import { normalizeQuadrantView } from './filters'
import { migrateTodoLists, normalizeNoteLibrary } from './list-names'
import { cleanNotes, firstCodePoints, normalizePreviewLines, timelineContent } from './note-text'
import { clampProgressPercent, normalizeProgressStyle } from './progress'
import { normalizeQuadrantRules } from './quadrants'
import { newRecordId } from './record-id'
import {
  CATEGORY_KIND_LIST,
  CATEGORY_KIND_NOTE,
  SNAPSHOT_SCHEMA_VERSION,
  type AppSettings,
  type AppSnapshot,
  type CategoryRecord,
  type CompletionAnimation,
  type TodoRecord,
} from './records'
import { normalizeCycleInterval } from './reminders/cycle'
import { isValidRepeatRule } from './repeat/rule-options'
import { normalizeSortMode } from './todo-order'
import { CATEGORY_FIELDS, coerceRecord, coerceRecords, coerceSnapshotKinds, PassClock, TAG_FIELDS, TODO_FIELDS } from './stored-kinds'
import { normalizeOverdueMode, normalizeTodoDateMode, pruneRetainedSchedules } from './todo-days'

export const MAX_TEMPLATES = 50
export const MAX_TEMPLATE_STEPS = 12
export const MAX_QUICK_ADD_PRESETS = 12
export const MAX_SAVED_FILTERS = 20

type Loose = Record<string, unknown>

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function finiteNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null
}

/** Truncated and clamped; `fallback` when not a finite number. */
function wholeIn(value: unknown, min: number, max: number, fallback: number): number {
  const number = finiteNumber(value)
  return number === null ? fallback : Math.min(max, Math.max(min, Math.trunc(number))) + 0
}

/** Truncated and clamped; null when not a finite number. */
function optionalWholeIn(value: unknown, min: number, max: number): number | null {
  const number = finiteNumber(value)
  return number === null ? null : Math.min(max, Math.max(min, Math.trunc(number))) + 0
}

/** The number a value stands for as a whole number (numbers in text form count); 0 otherwise. */
function numberValue(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : Number.NaN
  return Number.isFinite(number) ? Math.trunc(number) + 0 : 0
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== ''
}

function isBlank(value: unknown): boolean {
  return typeof value !== 'string' || value.trim() === ''
}

function cut(value: unknown, limit: number): string {
  return firstCodePoints(typeof value === 'string' ? value.trim() : '', limit)
}

function parsesAsTime(value: unknown): boolean {
  return typeof value === 'string' && value !== '' && !Number.isNaN(toDate(value).getTime())
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : []
}

function objectsOf(value: unknown): Loose[] {
  return listOf(value).filter(isObject)
}

function distinctKnownIds(value: unknown, known: ReadonlySet<string>): string[] {
  return [...new Set(listOf(value).filter((id): id is string => typeof id === 'string' && known.has(id)))]
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback
}

/** The local form of any parsable time; the empty text when it does not parse. */
export function normalizeTimestamp(value: unknown): string {
  if (value === null || value === undefined || value === '') return ''
  return toLocalTimestamp(toDate(value))
}

export function normalizeCompletionAnimation(value: unknown): CompletionAnimation {
  if (value === 'ring') return 'check'
  return value === 'cat' || value === 'check' ? value : 'off'
}

// --- settings ---------------------------------------------------------------------------------

const SIDE_RAIL_MIN = 48
const SIDE_RAIL_MAX = 144
const SIDE_RAIL_BASE = 56
const LEGACY_WIDTH = 424
const LEGACY_HEIGHT = 600
const PRESET_WIDTH = 480
const PRESET_HEIGHT = 680
const MIN_HEIGHT = 300

function sideRailSize(value: unknown): number | null {
  const number = finiteNumber(value)
  return number === null ? null : Math.min(SIDE_RAIL_MAX, Math.max(SIDE_RAIL_MIN, Math.round(number)))
}

function setOrRemove(settings: Loose, key: string, value: unknown): void {
  if (value === null || value === undefined) delete settings[key]
  else settings[key] = value
}

const REMINDER_MESSAGE_KINDS = ['base', 'advance', 'follow_up', 'snooze', 'custom', 'step']
const REMINDER_MESSAGE_STATUSES = ['pending', 'snoozed', 'dismissed']
const SIDE_RAIL_TAB_KEYS = new Set(['todo', 'library', 'add'])
const SUPPRESSED_OCCURRENCE = /^occ:(.+):(\d{4}-\d{2}-\d{2})$/

function normalizeReminderMessages(value: unknown, todoIds: ReadonlySet<string>): unknown[] {
  return objectsOf(value).filter(
    (message) =>
      typeof message.id === 'string' &&
      typeof message.todoId === 'string' &&
      todoIds.has(message.todoId) &&
      REMINDER_MESSAGE_KINDS.includes(message.kind as string) &&
      REMINDER_MESSAGE_STATUSES.includes(message.status as string) &&
      parsesAsTime(message.scheduledAt) &&
      parsesAsTime(message.firedAt),
  )
}

function normalizeSuppressedOccurrences(value: unknown): string[] {
  const kept = listOf(value).filter((item): item is string => {
    if (typeof item !== 'string') return false
    const match = SUPPRESSED_OCCURRENCE.exec(item)
    return match !== null && isDayKey(match[2])
  })
  return [...new Set(kept)]
}

interface StoredSettingsFacts {
  presetUpgraded: boolean
  onboardingIsFlag: boolean
}

function normalizeWindowSize(settings: Loose): void {
  const dockMode = settings.dockMode
  const mode = settings.sideRailWidthMode
  const effectiveRail =
    mode === 'content' ? (finiteNumber(settings.sideRailContentWidth) ?? 144) : (finiteNumber(settings.sideRailWidth) ?? SIDE_RAIL_BASE)
  const minWidth = dockMode === 'rail' || dockMode === 'left-rail' ? 359.5 - Math.max(0, SIDE_RAIL_BASE - effectiveRail) : 360
  const collapsed = settings.isCollapsed === true || (settings.isSideDocked === true && settings.isSideDockExpanded === false)
  const width = finiteNumber(settings.width)
  const height = finiteNumber(settings.height)
  const expandedWidth = finiteNumber(settings.expandedWidth)
  const expandedHeight = finiteNumber(settings.expandedHeight)
  if (expandedWidth !== null && expandedWidth > 0 && expandedWidth < minWidth) {
    settings.expandedWidth = width !== null && width >= minWidth ? width : PRESET_WIDTH
  }
  if (expandedHeight !== null && expandedHeight > 0 && expandedHeight < MIN_HEIGHT) {
    settings.expandedHeight = Math.max(height ?? PRESET_HEIGHT, PRESET_HEIGHT)
  }
  if (collapsed) return
  const repairedExpandedWidth = finiteNumber(settings.expandedWidth)
  const repairedExpandedHeight = finiteNumber(settings.expandedHeight)
  if (width !== null && width > 0 && width < minWidth) {
    settings.width = repairedExpandedWidth !== null && repairedExpandedWidth >= minWidth ? repairedExpandedWidth : PRESET_WIDTH
  }
  if (height !== null && height > 0 && height < MIN_HEIGHT) {
    settings.height = Math.max(repairedExpandedHeight ?? PRESET_HEIGHT, PRESET_HEIGHT)
  }
}

/**
 * The to-dos whose ids are keys of `byId`, in document order: the retained schedules name a few
 * to-dos, and indexing all of them to find those few is most of the cost of pruning.
 */
function todosNamedIn(byId: unknown, todos: readonly TodoRecord[]): TodoRecord[] {
  if (!isObject(byId)) return []
  if (Object.keys(byId).length === 0) return []
  return todos.filter((todo) => typeof todo.id === 'string' && Object.hasOwn(byId, todo.id))
}

/** `in` first: it is answered from the inline cache, where `Object.hasOwn` searches the record. */
function hasOwnProgress(record: object): boolean {
  return 'progressPercent' in record && Object.hasOwn(record, 'progressPercent')
}

function normalizeSettings(snapshot: AppSnapshot, facts: StoredSettingsFacts): void {
  const settings = snapshot.settings as Loose
  const noteIds = new Set(snapshot.categories.filter((category) => category.kind === CATEGORY_KIND_NOTE).map((category) => category.id))
  const todos = snapshot.todos

  settings.themeId = normalizeThemeId(settings.themeId)
  settings.todoDateMode = normalizeTodoDateMode(settings.todoDateMode)
  settings.todoListSortMode = normalizeSortMode(settings.todoListSortMode)
  settings.completedSubtasksLast = settings.completedSubtasksLast === true
  settings.todoLists = migrateTodoLists(todos, settings.todoLists)
  settings.overdueTodoMode = normalizeOverdueMode(settings.overdueTodoMode)
  settings.overdueRetainedSchedules = pruneRetainedSchedules(settings.overdueRetainedSchedules, todosNamedIn(settings.overdueRetainedSchedules, todos))
  const railOffset = settings.railOffset
  if (railOffset === undefined || railOffset === 52 || (railOffset === 61 && defaultRailOffset() === 53)) {
    settings.railOffset = defaultRailOffset()
  }
  settings.showTodoNotesInList = settings.showTodoNotesInList === true
  settings.showTodoImagesInList = settings.showTodoImagesInList === true
  settings.showTodoProgress = settings.showTodoProgress === true
  settings.showSubtaskProgress = settings.showSubtaskProgress !== false
  settings.showRailMessageBadge = settings.showRailMessageBadge !== false
  settings.todoProgressStyle = normalizeProgressStyle(settings.todoProgressStyle)
  settings.todoNotesPreviewLines = normalizePreviewLines(settings.todoNotesPreviewLines)
  settings.noteFormatToolbarOpen = false

  if (facts.presetUpgraded) {
    const width = settings.width
    const height = settings.height
    if ((width === undefined || width === LEGACY_WIDTH) && (height === undefined || height === LEGACY_HEIGHT)) {
      settings.width = PRESET_WIDTH
      settings.expandedWidth = PRESET_WIDTH
      settings.height = PRESET_HEIGHT
      settings.expandedHeight = PRESET_HEIGHT
    }
    settings.layoutPresetVersion = 1
    if (!facts.onboardingIsFlag) settings.onboardingCompleted = true
  }

  for (const todo of todos) {
    if (hasOwnProgress(todo)) todo.progressPercent = clampProgressPercent(todo.progressPercent)
    for (const step of listOf(todo.steps)) {
      if (isObject(step) && hasOwnProgress(step)) step.progressPercent = clampProgressPercent(step.progressPercent)
    }
  }

  settings.panelOpacityPercent = normalizeOpacity(settings.panelOpacityPercent)
  settings.uiFontFamily = normalizeUiFontFamily(settings.uiFontFamily, settings.uiFontId)
  settings.uiFontSize = normalizeUiFontSize(settings.uiFontSize)
  settings.todayCompletionAnimation = normalizeCompletionAnimation(settings.todayCompletionAnimation)
  settings.quickRecordingEnabled = settings.quickRecordingEnabled === true
  settings.quadrantRules = normalizeQuadrantRules(settings.quadrantRules)

  // Settings without a default: normalised when present.
  if (Object.hasOwn(settings, 'noteLibraryData')) settings.noteLibraryData = normalizeNoteLibrary(settings.noteLibraryData, snapshot.categories)
  if (Object.hasOwn(settings, 'noteLibraryView')) {
    settings.noteLibraryView = oneOf(settings.noteLibraryView, ['titles', 'list', 'preview'], 'preview')
  }
  if (Object.hasOwn(settings, 'timelineViewById')) {
    const views: Loose = {}
    if (isObject(settings.timelineViewById)) {
      for (const [id, view] of Object.entries(settings.timelineViewById)) {
        if (!noteIds.has(id) || !isObject(view)) continue
        views[id] = { displayMode: view.displayMode === 'flat' ? 'flat' : 'grouped', order: view.order === 'asc' ? 'asc' : 'desc' }
      }
    }
    settings.timelineViewById = views
  }
  if (Object.hasOwn(settings, 'hiddenRailNoteIds')) settings.hiddenRailNoteIds = distinctKnownIds(settings.hiddenRailNoteIds, noteIds)
  settings.uiScalePercent = 100
  if (settings.uiContrast === 'enhanced') settings.uiContrast = 'theme'
  settings.uiReadingVersion = 1
  settings.uiChromeFontSize = normalizeChromeFontSize(settings.uiChromeFontSize)
  settings.railTabSizePercent = normalizeRailTabSizePercent(settings.railTabSizePercent)
  if (Object.hasOwn(settings, 'sideRailWidth')) setOrRemove(settings, 'sideRailWidth', sideRailSize(settings.sideRailWidth))
  if (Object.hasOwn(settings, 'sideRailContentWidth')) {
    setOrRemove(settings, 'sideRailContentWidth', sideRailSize(settings.sideRailContentWidth))
  }
  if (Object.hasOwn(settings, 'sideRailWidthMode')) settings.sideRailWidthMode = settings.sideRailWidthMode === 'content' ? 'content' : 'fixed'
  if (Object.hasOwn(settings, 'sideRailTabWidths')) {
    const widths: Loose = {}
    if (isObject(settings.sideRailTabWidths)) {
      for (const [key, value] of Object.entries(settings.sideRailTabWidths)) {
        const known = SIDE_RAIL_TAB_KEYS.has(key) || (key.startsWith('note:') && noteIds.has(key.slice(5)))
        const size = sideRailSize(value)
        if (known && size !== null) widths[key] = size
      }
    }
    settings.sideRailTabWidths = widths
  }
  if (Object.hasOwn(settings, 'quadrantView')) {
    settings.quadrantView = normalizeQuadrantView(settings.quadrantView, settings.overdueTodoMode === 'show')
  }

  normalizeWindowSize(settings)

  delete settings.uiFontId
  if (Object.hasOwn(settings, 'repeatSuppressedOccurrences')) {
    settings.repeatSuppressedOccurrences = normalizeSuppressedOccurrences(settings.repeatSuppressedOccurrences)
  }
}

// --- records ----------------------------------------------------------------------------------

/**
 * A category without a `kind` is read by the native side as the list category, so a note that once
 * lost its `kind` comes back as a second list category. One that carries note content (or is
 * protected by the privacy lock, whose content is withheld) is a note and stays one.
 */
function carriesNoteData(category: CategoryRecord): boolean {
  return (typeof category.content === 'string' && category.content !== '') || category.privacyProtected === true
}

/** The category rules for fields that are missing or empty, before the record defaults apply. */
function fillMissingCategoryFields(record: Loose, now: () => string): void {
  if (!nonEmptyText(record.createdAt)) record.createdAt = nonEmptyText(record.updatedAt) ? record.updatedAt : now()
  if (!nonEmptyText(record.updatedAt)) record.updatedAt = record.createdAt
  if (record.archivedFromIndex === undefined) record.archivedFromIndex = null
  if (record.deletedAt === undefined) record.deletedAt = null
  if (record.isFloatPinned === undefined) record.isFloatPinned = true
}

function normalizeCategory(category: CategoryRecord, tagIds: ReadonlySet<string>): void {
  const record = category as unknown as Loose
  record.railPinOrder = numberValue(record.railPinOrder)
  record.tagIds = distinctKnownIds(record.tagIds, tagIds)
  record.isFloating = false
  if (category.kind === CATEGORY_KIND_NOTE) {
    const timeline = timelineContent(category.content)
    if (timeline !== null) category.content = timeline
  }
}

/** The to-do rules for fields that are missing, before the record defaults apply. */
function fillMissingTodoFields(record: Loose): void {
  if (record.repeatRule === undefined) record.repeatRule = null
  if (record.repeatSeriesId === undefined) record.repeatSeriesId = nonEmptyText(record.repeatRule) ? newRecordId() : null
  if (record.repeatParentId === undefined) record.repeatParentId = null
}

function isUsableStep(step: unknown): boolean {
  return isObject(step) && nonEmptyText(step.id) && !isBlank(step.title)
}

function normalizeTodo(todo: TodoRecord, now: () => string): void {
  const record = todo as unknown as Loose
  if (record.followUpIntervalMinutes !== undefined && record.followUpIntervalMinutes !== null) {
    record.followUpIntervalMinutes = optionalWholeIn(record.followUpIntervalMinutes, 5, 1440)
  }
  const steps = listOf(record.steps) as Loose[]
  record.steps = steps.every(isUsableStep) ? steps : steps.filter(isUsableStep)
  for (const step of record.steps as Loose[]) {
    step.title = (step.title as string).trim()
    if (step.notes === undefined) step.notes = ''
    step.priority = wholeIn(step.priority, 0, 3, 0)
    if (step.dueDate === undefined) step.dueDate = null
    if (step.remindAt === undefined) step.remindAt = null
    step.reminderFired = step.reminderFired === true
  }
  if (record.deletedAt === undefined) record.deletedAt = null
  record.isPinned = record.isPinned === true
  record.pinOrder = numberValue(record.pinOrder)
  // A stray fraction or NaN here would make the native side refuse the whole document.
  record.priority = wholeIn(record.priority, 0, 3, 0)
  record.sortOrder = wholeIn(record.sortOrder, -Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER, 0)
  if (!nonEmptyText(record.updatedAt)) record.updatedAt = nonEmptyText(record.createdAt) ? record.createdAt : now()
}

function dueOffset(value: unknown): number | null {
  return optionalWholeIn(value, 0, 365)
}

/** `createdAt`, `updatedAt` and `sortOrder` of templates, presets and filters. */
function normalizeStamps(record: Loose, position: number, now: () => string): void {
  if (!nonEmptyText(record.createdAt)) record.createdAt = now()
  if (!nonEmptyText(record.updatedAt)) record.updatedAt = record.createdAt
  const order = finiteNumber(record.sortOrder)
  record.sortOrder = order === null ? position : order
}

function normalizeTemplates(value: unknown, tagIds: ReadonlySet<string>, now: () => string): Loose[] {
  const kept = objectsOf(value)
    .filter((template) => nonEmptyText(template.id) && !isBlank(template.name) && !isBlank(template.title))
    .slice(0, MAX_TEMPLATES)
  kept.forEach((template, position) => {
    template.name = cut(template.name, 30)
    template.title = cut(template.title, 100)
    template.notes = cleanNotes(template.notes)
    template.priority = wholeIn(template.priority, 0, 3, 0)
    template.tagIds = distinctKnownIds(template.tagIds, tagIds)
    template.steps = objectsOf(template.steps)
      .filter((step) => !isBlank(step.title))
      .slice(0, MAX_TEMPLATE_STEPS)
      .map((step) => blankStep(cut(step.title, 100), nonEmptyText(step.id) ? step.id : newRecordId()))
    template.dueOffsetDays = dueOffset(template.dueOffsetDays)
    normalizeStamps(template, position, now)
  })
  return kept
}

const REMINDER_TIME = /^([01]\d|2[0-3]):[0-5]\d$/

function normalizePresets(value: unknown, tagIds: ReadonlySet<string>, now: () => string): Loose[] {
  const kept = objectsOf(value)
    .filter((preset) => nonEmptyText(preset.id) && !isBlank(preset.name))
    .slice(0, MAX_QUICK_ADD_PRESETS)
  kept.forEach((preset, position) => {
    preset.name = cut(preset.name, 30)
    preset.dueOffsetDays = dueOffset(preset.dueOffsetDays)
    const time = preset.reminderTime
    preset.reminderTime = preset.dueOffsetDays !== null && typeof time === 'string' && REMINDER_TIME.test(time) ? time : null
    preset.priority = wholeIn(preset.priority, 0, 3, 0)
    preset.tagIds = distinctKnownIds(preset.tagIds, tagIds)
    preset.repeatRule = isValidRepeatRule(preset.repeatRule) ? preset.repeatRule : null
    normalizeStamps(preset, position, now)
  })
  return kept
}

function normalizeSavedFilters(value: unknown, tagIds: ReadonlySet<string>, now: () => string): Loose[] {
  const kept = objectsOf(value)
    .filter((filter) => nonEmptyText(filter.id) && !isBlank(filter.name))
    .slice(0, MAX_SAVED_FILTERS)
  kept.forEach((filter, position) => {
    filter.name = cut(filter.name, 30)
    filter.scope = oneOf(filter.scope, ['today', 'week', 'month', 'unplanned'], 'today')
    filter.listFilter = oneOf(filter.listFilter, ['open', 'today', 'overdue', 'undated'], 'open')
    filter.tagIds = distinctKnownIds(filter.tagIds, tagIds)
    const priorities = listOf(filter.priorities)
      .map((item) => (typeof item === 'number' || (typeof item === 'string' && item.trim() !== '') ? Number(item) : Number.NaN))
      .filter((item) => Number.isInteger(item) && item >= 0 && item <= 3)
    filter.priorities = [...new Set(priorities)]
    filter.reminder = oneOf(filter.reminder, ['all', 'with', 'without'], 'all')
    normalizeStamps(filter, position, now)
  })
  return kept
}

function normalizeAdvancedReminders(value: unknown, todoIds: ReadonlySet<string>, now: () => string): Loose[] {
  const kept = objectsOf(value).filter(
    (reminder) => nonEmptyText(reminder.id) && typeof reminder.todoId === 'string' && todoIds.has(reminder.todoId) && parsesAsTime(reminder.remindAt),
  )
  for (const reminder of kept) {
    reminder.kind = oneOf(reminder.kind, ['advance', 'follow_up', 'custom'], 'custom')
    reminder.label = cut(reminder.label, 60)
    reminder.offsetMinutes = optionalWholeIn(reminder.offsetMinutes, 1, 525_600)
    reminder.repeatIntervalMinutes = normalizeCycleInterval(
      finiteNumber(reminder.repeatIntervalMinutes),
      reminder.cycleMode,
    )
    reminder.repeatRemaining = wholeIn(reminder.repeatRemaining, 0, 19, 0)
    reminder.repeatUntilDone = reminder.repeatUntilDone === true
    reminder.status = oneOf(reminder.status, ['scheduled', 'fired', 'dismissed'], 'scheduled')
    reminder.firedAt = reminder.status === 'fired' ? (nonEmptyText(reminder.firedAt) ? reminder.firedAt : reminder.remindAt) : null
    reminder.dismissedAt = reminder.status === 'dismissed' ? (nonEmptyText(reminder.dismissedAt) ? reminder.dismissedAt : now()) : null
    if (!nonEmptyText(reminder.createdAt)) reminder.createdAt = now()
    if (!nonEmptyText(reminder.updatedAt)) reminder.updatedAt = reminder.createdAt
  }
  return kept
}

function compareByOrderThenCreated(a: CategoryRecord, b: CategoryRecord): number {
  const byOrder = (finiteNumber(a.sortOrder) ?? 0) - (finiteNumber(b.sortOrder) ?? 0)
  if (byOrder !== 0) return byOrder
  const aCreated = typeof a.createdAt === 'string' ? a.createdAt : ''
  const bCreated = typeof b.createdAt === 'string' ? b.createdAt : ''
  return aCreated < bCreated ? -1 : aCreated > bCreated ? 1 : 0
}

/** One list category first-class, every to-do pointing at it; live notes numbered 1, 2, 3, ... */
function repairListCategory(snapshot: AppSnapshot): CategoryRecord {
  const candidates = snapshot.categories.filter((category) => category.kind === CATEGORY_KIND_LIST).sort(compareByOrderThenCreated)
  let list = candidates[0]
  if (list === undefined) {
    list = defaultCategory(DEFAULT_LIST_CATEGORY_TITLE, CATEGORY_KIND_LIST, 0)
    snapshot.categories.unshift(list)
  }
  list.kind = CATEGORY_KIND_LIST
  list.isArchived = false
  list.archivedAt = null
  list.archivedFromIndex = null
  list.deletedAt = null
  list.sortOrder = 0
  for (const todo of snapshot.todos) todo.categoryId = list.id
  const chosen = list
  snapshot.categories = snapshot.categories.filter((category) => category === chosen || category.kind !== CATEGORY_KIND_LIST)
  const liveNotes = snapshot.categories
    .filter((category) => category.kind === CATEGORY_KIND_NOTE && category.isArchived !== true && !category.deletedAt)
    .sort(compareByOrderThenCreated)
  liveNotes.forEach((note, index) => {
    note.sortOrder = index + 1
  })
  return list
}

/**
 * A category read without `kind` is a list category (so the record default says); list categories
 * that hold note data become notes, before anything reads the kinds.
 */
function rescueNotesWithoutKind(categories: CategoryRecord[]): void {
  for (const category of categories) {
    if (category.kind === CATEGORY_KIND_LIST && carriesNoteData(category)) category.kind = CATEGORY_KIND_NOTE
  }
}

/** Normalises the document in place and returns it. */
export function normalizeSnapshot(input: unknown): AppSnapshot {
  if (!isObject(input)) return defaultSnapshot()
  const document = input as Loose
  let nowText: string | undefined
  const now = (): string => (nowText ??= toLocalTimestamp(new Date()))

  // 1. What the stored settings said before anything is filled.
  const defaults = defaultSnapshot()
  const stored = isObject(document.settings) ? document.settings : {}
  const storedPresetVersion = stored.layoutPresetVersion === undefined ? 0 : stored.layoutPresetVersion
  const facts: StoredSettingsFacts = {
    presetUpgraded: !(Number.isFinite(storedPresetVersion) && (storedPresetVersion as number) >= 1),
    onboardingIsFlag: typeof stored.onboardingCompleted === 'boolean',
  }

  // 2. Lists. The records whose fields steer the repairs below (to-dos, categories, tags) are brought
  // to their stored kinds first, after the rules for their missing fields, so that no value changes
  // kind after a decision was based on it (which would make a second pass decide differently).
  if (!isObject(document.migration)) document.migration = defaults.migration
  for (const key of ['todos', 'notes', 'categories', 'tags', 'templates', 'quickAddPresets', 'savedFilters', 'advancedReminders']) {
    document[key] = objectsOf(document[key])
  }
  const clock = new PassClock()
  for (const todo of document.todos as Loose[]) {
    fillMissingTodoFields(todo)
    coerceRecord(todo, TODO_FIELDS, 'fill', clock)
  }
  for (const category of document.categories as Loose[]) {
    fillMissingCategoryFields(category, now)
    coerceRecord(category, CATEGORY_FIELDS, 'fill', clock)
  }
  coerceRecords(document.tags as unknown[], TAG_FIELDS, 'fill', clock)
  const snapshot = document as unknown as AppSnapshot
  if (snapshot.categories.length === 0) snapshot.categories = defaults.categories
  rescueNotesWithoutKind(snapshot.categories)

  // 3. Settings: the defaults overlaid with what was stored.
  // A key holding undefined does not survive a save, so it counts as missing.
  const settings = defaults.settings as Loose
  for (const [key, value] of Object.entries(stored)) if (value !== undefined) settings[key] = value
  snapshot.settings = settings as AppSettings

  // 4-6. Settings, progress values, window size.
  normalizeSettings(snapshot, facts)

  // 7. Version.
  snapshot.schemaVersion = SNAPSHOT_SCHEMA_VERSION

  // 8-9. Categories and to-dos.
  const tagIds = new Set(snapshot.tags.map((tag) => tag.id))
  for (const category of snapshot.categories) normalizeCategory(category, tagIds)
  for (const todo of snapshot.todos) normalizeTodo(todo, now)

  // 10-12. Templates, quick-add presets, saved filters.
  snapshot.templates = normalizeTemplates(snapshot.templates, tagIds, now) as unknown as AppSnapshot['templates']
  snapshot.quickAddPresets = normalizePresets(snapshot.quickAddPresets, tagIds, now) as unknown as AppSnapshot['quickAddPresets']
  snapshot.savedFilters = normalizeSavedFilters(snapshot.savedFilters, tagIds, now) as unknown as AppSnapshot['savedFilters']

  // 13-14. Reminder messages and advanced reminders, against the to-dos as they are now.
  const todoIds = new Set(snapshot.todos.map((todo) => todo.id))
  if (Object.hasOwn(settings, 'reminderMessages')) settings.reminderMessages = normalizeReminderMessages(settings.reminderMessages, todoIds)
  snapshot.advancedReminders = normalizeAdvancedReminders(snapshot.advancedReminders, todoIds, now) as unknown as AppSnapshot['advancedReminders']

  // 15. The one list category.
  const list = repairListCategory(snapshot)

  // 16. The active category must be one that is shown.
  const active = snapshot.categories.find((category) => category.id === settings.activeCategoryId)
  if (!nonEmptyText(settings.activeCategoryId) || active === undefined || active.isArchived === true || active.deletedAt) {
    settings.activeCategoryId = list.id
  }

  // Every other record in its stored kinds (the rules above settle only the fields they name).
  coerceSnapshotKinds(snapshot, ['todos', 'categories', 'tags'])
  return snapshot
}
