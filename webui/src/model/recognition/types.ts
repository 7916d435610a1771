// What the to-do recogniser finds in one sentence, and what a submission of the composer adds.
// Spans are UTF-16 offsets into the text as typed; local times are written YYYY-MM-DDTHH:MM:SS.
import type { TitleReference } from '../records'

export type RecognizedKind = 'schedule' | 'reminder' | 'priority' | 'repeat' | 'tag'

/** A span of the input, end exclusive. */
export interface TextSpan {
  start: number
  end: number
}

interface RecognizedBase extends TextSpan {
  /** kind + "-" + start + "-" + end */
  id: string
  label: string
  /** A guess: it takes effect only once the user adopts it. */
  confirm: boolean
}

export interface ScheduleItem extends RecognizedBase {
  kind: 'schedule'
  startAt: string
  endAt: string | null
  /** False for a whole day (time 00:00). */
  timed: boolean
  /** The span of a separately written time joined to the date. */
  clockRange: TextSpan | null
}

export interface ReminderItem extends RecognizedBase {
  kind: 'reminder'
  at: string
  /** Id of the schedule or repeat item this reminder is timed from, or null. */
  anchorId: string | null
}

export interface PriorityItem extends RecognizedBase {
  kind: 'priority'
  /** 3 high, 2 medium, 1 low */
  value: 1 | 2 | 3
}

export interface RepeatItem extends RecognizedBase {
  kind: 'repeat'
  rule: string
  /** Day key of the first occurrence of a custom rule, else null. */
  firstDay: string | null
}

export interface TagItem extends RecognizedBase {
  kind: 'tag'
  name: string
}

export type RecognizedItem = ScheduleItem | ReminderItem | PriorityItem | RepeatItem | TagItem

export interface RecognitionResult {
  /** By kind (schedule, reminder, priority, repeat, tag), then by start. */
  items: RecognizedItem[]
  /** Texts for the issue line, each at most once. */
  issues: string[]
}

/** Item id → adopted (true) or rejected (false). */
export type RecognitionChoices = Readonly<Record<string, boolean>>

/** What a composer submission adds besides the title. */
export interface ComposerDetails {
  title: string
  titleReferences?: TitleReference[]
  dueDate: string | null
  dueEndDate: string | null
  scheduleHasTime: boolean
  remindAt: string | null
  /** 0 when none. */
  priority: number
  repeatRule: string | null
  tagNames: string[]
}

export interface PasteOptions {
  recognitionCancelled?: boolean
  keepOriginalTitle?: boolean
}

export interface PastedTodo {
  todo: ComposerDetails & { notes: string }
  title: string
  /** Detail lines shown in the review. */
  details: string[]
}

/** null: an ordinary paste. */
export type PastedTodosResult = null | { error: string } | { items: PastedTodo[] }
