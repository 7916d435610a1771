// Types of the user-data document (the snapshot) and of every record in it, as the page holds them
// after normalising. Field order follows the order in which the native side writes each record.
// Time fields are local wall-clock texts made by the page (or whatever an older version stored);
// the native side treats them as opaque text. Framework-free: types and a few constants only.

/** Id of the to-do list every to-do without a custom list belongs to. */
export const DEFAULT_TODO_LIST_ID = '__default__'

/** Current document version written by the page. */
export const SNAPSHOT_SCHEMA_VERSION = 10

/** Category kinds: the one to-do list category, and notes. */
export const CATEGORY_KIND_LIST = 1
export const CATEGORY_KIND_NOTE = 0

/**
 * A link inside a title or a timeline entry to a note or a to-do. `from`/`to` are UTF-16 offsets
 * into the owning text; the text between them equals `label`.
 */
export interface TitleReference {
  noteId: string
  /** Absent for a note, "todo" for a to-do. */
  kind?: 'todo'
  label: string
  followTitle: boolean
  from: number
  to: number
}

/** One manual change of a to-do's completion time. */
export interface CompletionTimeChange {
  previousCompletedAt: string | null
  completedAt: string
  changedAt: string
}

/**
 * One subtask. The eight known keys plus any further keys the page puts on steps; the native side
 * keeps those extras and hands them back.
 */
export interface TodoStep {
  id: string
  title: string
  isDone: boolean
  notes: string
  priority: number
  dueDate: string | null
  remindAt: string | null
  reminderFired: boolean
  parentStepId?: string | null
  repeatSourceStepId?: string | null
  createdAt?: string
  completedAt?: string | null
  progressPercent?: number
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  tagIds?: string[]
  repeatRule?: string | null
  followUpIntervalMinutes?: number | null
  advancedReminders?: AdvancedReminder[]
  /** Completed steps moved to the end of their group carry a large end-marker order. */
  sortOrder?: number
  [extra: string]: unknown
}

export interface TodoRecord {
  id: string
  title: string
  /** Written only when not empty. */
  titleReferences?: TitleReference[]
  isDone: boolean
  /** 0..99 for an open to-do; a finished to-do is `isDone`. */
  progressPercent: number
  createdAt: string
  completedAt: string | null
  updatedAt: string | null
  completionTimeChanges: CompletionTimeChange[]
  dueDate: string | null
  dueEndDate: string | null
  /** Written only when true. */
  scheduleHasTime?: boolean
  remindAt: string | null
  reminderFired: boolean
  reminderAcknowledgedAt: string | null
  notes: string
  sortOrder: number
  /** 0..3. */
  priority: number
  categoryId: string
  /** Written only when present. */
  listId?: string | null
  tagIds: string[]
  repeatRule: string | null
  repeatAheadCount: number | null
  repeatContentVersion: string | null
  /** Written only when true. */
  repeatOccurrenceEdited?: boolean
  repeatSeriesId: string | null
  repeatParentId: string | null
  repeatOccurrenceDate: string | null
  steps: TodoStep[]
  deletedAt: string | null
  isPinned: boolean
  pinOrder: number
  /** Older form of a follow-up interval (5..1440 minutes); the native record does not keep it. */
  followUpIntervalMinutes?: number | null
}

/** A to-do list category (kind 1) or a note (kind 0). */
export interface CategoryRecord {
  privacyProtected: boolean
  privacyLocked: boolean
  privacyEditToken: string | null
  id: string
  title: string
  /** Written only when not empty. */
  titleReferences?: TitleReference[]
  /** 1 the to-do list category, 0 a note. */
  kind: number
  sortOrder: number
  content: string
  createdAt: string
  updatedAt: string
  isFloating: boolean
  floatLeft: number | null
  floatTop: number | null
  floatWidth: number
  floatHeight: number
  isFloatPinned: boolean
  isArchived: boolean
  archivedAt: string | null
  archivedFromIndex: number | null
  /** 0 not pinned to the side rail; above 0 orders the pinned tabs. */
  railPinOrder: number
  tagIds: string[]
  deletedAt: string | null
}

/** A plain note of the first data format, carried along unchanged. */
export interface NoteRecord {
  id: string
  title: string
  content: string
  createdAt: string
  updatedAt: string
  sortOrder: number
}

export interface TagRecord {
  id: string
  name: string
  /** "#" and six hexadecimal digits. */
  color: string
  sortOrder: number
}

export interface TodoTemplate {
  id: string
  name: string
  title: string
  notes: string
  priority: number
  tagIds: string[]
  steps: TodoStep[]
  /** 0..365 days after the day the to-do is made; null: no schedule. */
  dueOffsetDays: number | null
  createdAt: string
  updatedAt: string
  sortOrder: number
}

export interface QuickAddPreset {
  id: string
  name: string
  dueOffsetDays: number | null
  /** "HH:MM", only with a due offset. */
  reminderTime: string | null
  priority: number
  tagIds: string[]
  repeatRule: string | null
  createdAt: string
  updatedAt: string
  sortOrder: number
}

export type SavedFilterScope = 'today' | 'week' | 'month' | 'unplanned'
export type SavedFilterList = 'open' | 'today' | 'overdue' | 'undated'
export type SavedFilterReminder = 'all' | 'with' | 'without'

export interface SavedFilter {
  id: string
  name: string
  scope: SavedFilterScope
  listFilter: SavedFilterList
  tagIds: string[]
  /** Distinct whole numbers 0..3. */
  priorities: number[]
  reminder: SavedFilterReminder
  createdAt: string
  updatedAt: string
  sortOrder: number
}

export type AdvancedReminderKind = 'advance' | 'follow_up' | 'custom'
export type AdvancedReminderStatus = 'scheduled' | 'fired' | 'dismissed'
export type CycleMode = 'interval' | 'calendar'

export interface AdvancedReminder {
  id: string
  sourcePlanId: string | null
  repeatUntilDone: boolean
  /** The to-do (or timeline-note entry) it belongs to. */
  todoId: string
  remindAt: string
  kind: AdvancedReminderKind
  label: string
  offsetMinutes: number | null
  repeatIntervalMinutes: number | null
  /** "interval" or "calendar" (`CycleMode`); stored text may hold other values. Written only when present. */
  cycleMode?: string | null
  /** Written only when present. */
  calendarRule?: unknown
  repeatRemaining: number
  status: AdvancedReminderStatus
  firedAt: string | null
  dismissedAt: string | null
  createdAt: string
  updatedAt: string
}

export interface MigrationInfo {
  importedLegacyData: boolean
  legacySource: string | null
  importedAt: string | null
}

export type TodoListSortMode = 'default' | 'priority' | 'schedule'
export type TodoProgressStyle = 'ring' | 'water' | 'line' | 'capsule'
export type CompletionAnimation = 'off' | 'check' | 'cat'

/**
 * The page's settings object. The keys with defaults are always present after normalising; other
 * keys (owned by the rules that read them) may be present and are kept as they are.
 */
export interface AppSettings {
  themeId: string
  activeCategoryId: string
  boardScope: number
  todoDateMode: 'record' | 'plan'
  todoListSortMode: TodoListSortMode
  completedSubtasksLast: boolean
  todoLists: unknown[]
  overdueTodoMode: 'show' | 'keep' | 'ask'
  overdueRetainedSchedules: Record<string, string>
  historicalTodoExpanded: boolean
  desktopLayer: boolean
  alwaysOnTop: boolean
  autoStart: boolean
  isAutoSideCollapseEnabled: boolean
  dockMode: string
  pauseEdgeFullscreen: boolean
  railOffset: number
  completedSectionExpanded: boolean
  expandedTodoIds: string[]
  showCompletionToast: boolean
  startHiddenToTray: boolean
  showTodoNotesInList: boolean
  showTodoImagesInList: boolean
  showTodoProgress: boolean
  showSubtaskProgress: boolean
  showRailMessageBadge: boolean
  todoProgressStyle: TodoProgressStyle
  todoNotesPreviewLines: number
  noteFormatToolbarOpen: boolean
  compactList: boolean
  enableNaturalLanguageInput: boolean
  onboardingCompleted: boolean
  layoutPresetVersion: number
  quietHoursEnabled: boolean
  quietHoursStart: string
  quietHoursEnd: string
  trayFlashEnabled: boolean
  systemNotificationEnabled: boolean
  reminderSoundEnabled: boolean
  reminderSoundId: string
  panelOpacityPercent: number
  uiFontFamily: string
  noteScrollTopById: Record<string, unknown>
  uiFontSize: number
  todayCompletionAnimation: CompletionAnimation
  quickRecordingEnabled: boolean
  quadrantRules: unknown
  [key: string]: unknown
}

/** The whole user-data document of one account. */
export interface AppSnapshot {
  /** Privacy status handed out by the native side; absent when none. */
  privacy?: unknown
  schemaVersion: number
  todos: TodoRecord[]
  notes: NoteRecord[]
  categories: CategoryRecord[]
  tags: TagRecord[]
  templates: TodoTemplate[]
  quickAddPresets: QuickAddPreset[]
  savedFilters: SavedFilter[]
  advancedReminders: AdvancedReminder[]
  settings: AppSettings
  migration: MigrationInfo
}
