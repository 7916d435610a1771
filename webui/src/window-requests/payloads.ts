// The payloads of the requests between windows and of their replies. Plain JSON both ways: the main
// window sends deep copies of its store's data, never live objects. The to-do editor's commands
// and payload belong to the editor and are typed beside it.

import type { CalendarSpecialList } from '../model/actions/ordering'
import type { CalendarViewSnapshot } from '../model/calendar-snapshot'
import type { TagRecord, TitleReference } from '../model/records'
import type { ReferenceCandidate } from '../model/reference-picker'

export interface QuickAddRequest {
  requestId: string
  /** The account data scope the window loaded its data under (stamped by the channel helper); main refuses another. */
  scope?: string
  title: string
  titleReferences: TitleReference[]
  notes: string
  stepTitles: string[]
  /** Local date and time YYYY-MM-DDTHH:MM:SS; time 00:00 when the schedule has no time. */
  dueDate: string | null
  /** Present (true) only when the schedule has a time of day. */
  scheduleHasTime?: true
  dueEndDate: string | null
  remindAt: string | null
  priority: number
  tagIds: string[]
  /** Recognised names that match no tag; empty when the user chose tags by hand. */
  tagNames: string[]
  repeatRule: string | null
  /** Present (true) only when the recognised text carried a repeat rule and no repeat was set by hand. */
  keepComposerSchedule?: true
}

export interface QuickAddResult {
  requestId: string
  ok: boolean
  error?: string
}

export type QuickAddTagCommand = { kind: 'create'; name: string; color: string } | { kind: 'delete'; tagId: string }

export interface QuickAddTagRequest {
  requestId: string
  scope: string
  command: QuickAddTagCommand
}

export interface QuickAddTagResult {
  requestId: string
  scope: string
  /** Every tag; empty on a refusal. */
  tags: TagRecord[]
  createdId?: string
  error?: string
}

/** The windows that may ask for the tag manager or for note references. */
export type AskingWindow = 'todo-editor' | 'quick-add'

export interface TagManagerRequest {
  requestId: string
  source: AskingWindow
  scope: string
}

export type TagManagerPhase = 'opened' | 'updated' | 'closed'

export interface TagManagerReturn {
  requestId: string
  scope: string
  phase: TagManagerPhase
  /** Grows by one with every return the main window sends, over all requests. */
  revision: number
  /** Absent on an error. */
  tags?: TagRecord[]
  error?: string
}

export type Placement = 'before' | 'after'

/** Every calendar command but `refresh` and `dismiss-editor` carries the scope of the snapshot it acts on. */
export type CalendarCommand = { scope?: string } & (
  | { kind: 'refresh' }
  | { kind: 'autostart-enabled' }
  | { kind: 'dismiss-editor' }
  | { kind: 'ensure-repeat'; from: string; through: string }
  | { kind: 'set-progress'; todoId: string; percent: number; stepId?: string | null }
  | { kind: 'set-completion-time'; todoId: string; completedAt: string | null }
  | {
      kind: 'move'
      todoId: string
      day: string
      targetId: string | null
      placement: Placement
      carryPast: boolean
      fromDay: string | null
      shiftReminders: boolean
      /** Present only when `fromDay` differs from `day`. */
      requestId?: string
    }
  | { kind: 'reorder-special'; list: CalendarSpecialList; todoId: string; targetId: string; placement: Placement }
  | { kind: 'reorder-step'; todoId: string; sourceId: string; targetId: string; placement: Placement }
  | { kind: 'create'; day: string; categoryId: string }
  | { kind: 'edit'; todoId: string; stepId?: string | null }
  | { kind: 'toggle'; todoId: string; stepId?: string | null }
)

export type CalendarCommandKind = CalendarCommand['kind']

export interface RevealStep {
  todoId: string
  stepId: string
}

export type { CalendarViewSnapshot }

export interface CalendarSnapshot {
  /** Null while no account data is loaded. */
  snapshot: CalendarViewSnapshot | null
  /** The account data scope of `snapshot`, which the calendar's commands carry back. */
  scope: string
  revealStep?: RevealStep
}

export interface ExportFlushRequest {
  id: string
}

export interface ExportFlushReady {
  id: string
  /** The empty text on success. */
  error: string
}

export type NoteReferenceRequest =
  | { kind: 'list'; source: AskingWindow; scope: string; id: string }
  | { kind: 'open'; address: string; source: AskingWindow; scope: string; id: string }

export type NoteReferenceReply = { id: string; targets: ReferenceCandidate[] } | { id: string } | { id: string; error: string }

export interface MigrationEditorFlush {
  id: string
}

export interface MigrationEditorReady {
  id: string
  /** The empty text on success. */
  error: string
}

export type SettingsRequestKind =
  | 'load'
  | 'bootstrap'
  | 'save'
  | 'flush'
  | 'action'
  | 'account-closure'
  | 'cloud-sync'
  | 'invoke'

export interface SettingsRequest {
  id: string
  kind: SettingsRequestKind | string
  value: unknown
  /** Scope of the last `load` or `bootstrap`; the empty text before the first. */
  scope: string
}

export type SettingsReply = { id: string; value: unknown } | { id: string; error: string }

export interface SettingsWindowReady {
  attempt: string
  /** Absent on success, else the text the settings window shows. */
  error?: string
}
