// The default document a new account starts with, the default note or list category, the default
// settings and the blank step. Each call makes fresh ids and times.

import { isMacPlatform } from './appearance'
import { toLocalTimestamp } from './days'
import { defaultQuadrantRules } from './quadrants'
import { newRecordId } from './record-id'
import { SNAPSHOT_SCHEMA_VERSION, type AppSettings, type AppSnapshot, type CategoryRecord, type TodoStep } from './records'

export const DEFAULT_LIST_CATEGORY_TITLE = '待办'
export const DEFAULT_NOTE_TITLE = '便签'

/** Distance of the side rail from the screen edge: the Mac menu bar sits differently. */
export function defaultRailOffset(): number {
  return isMacPlatform() ? 53 : 61
}

export function defaultCategory(title: string, kind: number, sortOrder: number, id: string = newRecordId()): CategoryRecord {
  const now = toLocalTimestamp(new Date())
  return {
    privacyProtected: false,
    privacyLocked: false,
    privacyEditToken: null,
    id,
    title,
    kind,
    sortOrder,
    content: '',
    createdAt: now,
    updatedAt: now,
    isFloating: false,
    floatLeft: null,
    floatTop: null,
    floatWidth: 300,
    floatHeight: 340,
    isFloatPinned: true,
    isArchived: false,
    archivedAt: null,
    archivedFromIndex: null,
    railPinOrder: 0,
    tagIds: [],
    deletedAt: null,
  }
}

/** An open step with nothing set but its title. */
export function blankStep(title: string, id: string = newRecordId()): TodoStep {
  return { id, title, isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false }
}

export function defaultSettings(activeCategoryId: string): AppSettings {
  return {
    themeId: 'warm-order',
    activeCategoryId,
    boardScope: 0,
    todoDateMode: 'record',
    todoListSortMode: 'default',
    completedSubtasksLast: false,
    todoLists: [],
    overdueTodoMode: 'show',
    overdueRetainedSchedules: {},
    historicalTodoExpanded: true,
    desktopLayer: true,
    alwaysOnTop: true,
    autoStart: true,
    isAutoSideCollapseEnabled: true,
    dockMode: 'rail',
    pauseEdgeFullscreen: false,
    railOffset: defaultRailOffset(),
    completedSectionExpanded: true,
    expandedTodoIds: [],
    showCompletionToast: false,
    startHiddenToTray: false,
    showTodoNotesInList: false,
    showTodoImagesInList: false,
    showTodoProgress: false,
    showSubtaskProgress: true,
    showRailMessageBadge: true,
    todoProgressStyle: 'ring',
    todoNotesPreviewLines: 3,
    noteFormatToolbarOpen: false,
    compactList: false,
    enableNaturalLanguageInput: true,
    onboardingCompleted: false,
    layoutPresetVersion: 1,
    quietHoursEnabled: false,
    quietHoursStart: '22:00',
    quietHoursEnd: '07:00',
    trayFlashEnabled: true,
    systemNotificationEnabled: true,
    reminderSoundEnabled: true,
    reminderSoundId: 'default',
    panelOpacityPercent: 100,
    uiFontFamily: '',
    noteScrollTopById: {},
    uiFontSize: 13,
    todayCompletionAnimation: 'off',
    quickRecordingEnabled: false,
    quadrantRules: defaultQuadrantRules(),
  }
}

export function defaultSnapshot(): AppSnapshot {
  const list = defaultCategory(DEFAULT_LIST_CATEGORY_TITLE, 1, 0)
  const note = defaultCategory(DEFAULT_NOTE_TITLE, 0, 1)
  return {
    schemaVersion: SNAPSHOT_SCHEMA_VERSION,
    todos: [],
    notes: [],
    categories: [list, note],
    tags: [],
    templates: [],
    quickAddPresets: [],
    savedFilters: [],
    advancedReminders: [],
    settings: defaultSettings(list.id),
    migration: { importedLegacyData: false, legacySource: null, importedAt: null },
  }
}
