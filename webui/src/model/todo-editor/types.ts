// What the main window and the to-do editor window exchange: the editor payload (main → editor,
// through the native side) and the editor's commands (editor → main, event `todo-editor-command`).
// Types only; both windows and the shared detail fields code against them.

import type { TodoList } from '../list-names'
import type {
  AdvancedReminder,
  TagRecord,
  TitleReference,
  TodoListSortMode,
  TodoRecord,
  TodoStep,
} from '../records'
import type { FollowUpSettings } from '../reminders/follow-up'

/** Deepest sub-task level; the sub-task block is hidden there. */
export const MAX_TASK_DEPTH = 5

/** Date range of the list the editor was opened from (day keys, null: open-ended). */
export interface ScheduleBounds {
  minDate: string | null
  maxDate: string | null
}

export interface EditorQuietHours {
  enabled: boolean
  /** "HH:MM". */
  start: string
  end: string
}

export interface EditorReading {
  uiScalePercent: number
  uiChromeFontSize: number
  uiContrast: string
  uiTextColors: unknown
}

export interface EditorDisplay {
  fontFamily: string
  fontSize: number
  reading: EditorReading
}

/** The shown sub-task, its direct children as `steps`. */
export type EditorStepRecord = TodoStep & { steps: TodoStep[] }

/** A copy of the shown to-do (its top-level sub-tasks as `steps`) or of the shown sub-task. */
export type EditorRecord = TodoRecord | EditorStepRecord

export type TodoDateMode = 'record' | 'plan'

/** Built by the main window for one target; read-only input of the editor window. */
export interface TodoEditorPayload {
  todoId: string
  /** Absent when the editor shows the to-do itself. */
  stepId?: string
  record: EditorRecord
  /** 1 for a to-do; 2..5 for a sub-task by its depth. */
  taskDepth: number
  /** The parent sub-task's title, else the to-do's; only for a sub-task. */
  parentTitle?: string
  /** The to-do's list. */
  parentListId: string | null
  scheduleBounds?: ScheduleBounds
  dateMode: TodoDateMode
  sortMode: TodoListSortMode
  completedSubtasksLast: boolean
  canGoBack: boolean
  /** Text to find when the editor opens; empty for none. */
  searchKeyword: string
  /** The store's reminders of the to-do, or the sub-task's own list. */
  advancedReminders: AdvancedReminder[]
  tags: TagRecord[]
  todoLists: TodoList[]
  quietHours: EditorQuietHours
  /** Both true while looking at a to-do in the trash. */
  readOnly: boolean
  viewOnly: boolean
  themeId: string
  panelOpacityPercent: number
  display: EditorDisplay
  /** The main window's error of the last completion-time change. */
  completionTimeError?: string
  /** The payload shows a new to-do that does not exist yet. */
  localRemarkDraft: boolean
}

/** A reminder cycle chosen with a reminder time (the follow-up that repeats after it). */
export type ReminderCycle = Partial<FollowUpSettings>

/** A change of the shown item's fields, as the detail fields or the title send it. */
export type TodoEditorPatch = Partial<TodoRecord> & {
  titleReferences?: TitleReference[]
  listId?: string | null
}

export type ReorderPlacement = 'before' | 'after'

/** Fields of an extra reminder the editor adds (the store's reminder input). */
export interface EditorReminderInput {
  remindAt: string
  kind?: AdvancedReminder['kind']
  label?: string
  offsetMinutes?: number | null
  repeatIntervalMinutes?: number | null
  repeatRemaining?: number
  repeatUntilDone?: boolean
}

/** Present on every command while the editor shows a sub-task. */
interface EditorScope {
  editorStepId?: string
}

/** Every command the editor window sends to the main window, by `kind`. */
export type TodoEditorCommand = EditorScope &
  (
    | { kind: 'navigate-back'; todoId: string }
    | { kind: 'flush-save' }
    | { kind: 'patch'; todoId: string; stepId?: string; patch: TodoEditorPatch }
    | { kind: 'set-reminder-plan'; todoId: string; stepId?: string; remindAt: string | null; cycle?: ReminderCycle | null }
    | { kind: 'create-tag'; todoId: string; stepId?: string; name: string; color: string }
    | { kind: 'delete-tag'; tagId: string }
    | { kind: 'add-step'; todoId: string; parentStepId?: string; title: string }
    | { kind: 'delete-step'; todoId: string; stepId: string }
    | { kind: 'reorder-step'; todoId: string; sourceId: string; targetId: string; placement: ReorderPlacement }
    | { kind: 'toggle-step'; todoId: string; stepId: string }
    | { kind: 'open-step'; todoId: string; stepId: string }
    | { kind: 'set-completion-time'; todoId: string; stepId?: string; completedAt: string }
    | { kind: 'set-follow-up'; todoId: string; stepId?: string; minutes: number | null }
    | { kind: 'add-reminder'; todoId: string; stepId?: string; input: EditorReminderInput }
    | { kind: 'delete-reminder'; todoId: string; stepId?: string; reminderId: string }
    | { kind: 'set-quiet-hours'; todoId: string; patch: Partial<EditorQuietHours> }
    | { kind: 'add-advanced-reminder'; todoId: string; minutesBefore: number }
    /** Never leaves the editor: it opens the tag-manager session. */
    | { kind: 'manage-tags' }
  )

export type TodoEditorCommandKind = TodoEditorCommand['kind']

/** The kinds main acts on (all but `manage-tags`), 17 of them. */
export const TODO_EDITOR_COMMAND_KINDS = [
  'navigate-back',
  'flush-save',
  'patch',
  'set-reminder-plan',
  'create-tag',
  'delete-tag',
  'add-step',
  'delete-step',
  'reorder-step',
  'toggle-step',
  'open-step',
  'set-completion-time',
  'set-follow-up',
  'add-reminder',
  'delete-reminder',
  'set-quiet-hours',
  'add-advanced-reminder',
] as const satisfies readonly Exclude<TodoEditorCommandKind, 'manage-tags'>[]

/** Kinds that carry the shown sub-task as `stepId` when the editor shows one. */
export const STEP_SCOPED_KINDS: readonly TodoEditorCommandKind[] = [
  'create-tag',
  'set-completion-time',
  'set-follow-up',
  'add-reminder',
  'delete-reminder',
]

export type EditorStage = 'ui_intent' | 'target_ready' | 'content_loaded' | 'open_failed'

/** How opening a target changes the editor history. */
export type EditorHistoryMode = 'reset' | 'push' | 'reference' | 'keep'

export const TODO_EDITOR_EVENTS = {
  command: 'todo-editor-command',
  refresh: 'todo-editor-refresh',
  closed: 'todo-editor-closed',
  closeRequested: 'todo-editor-close-requested',
} as const
