// What the quick-add card holds besides the sentence: the values the user set by hand, each with a
// flag that says so, and the values a submission sends, where a hand-set value always wins over
// what the recogniser found in the sentence.
import { addDaysToKey, dayKey, isDayKey } from '../days'
import type { ComposerDetails } from '../recognition'
import type { TagRecord, TitleReference } from '../records'
import { scheduleClock } from '../schedule'

export type DueMode = 'today' | 'tomorrow' | 'none' | 'custom'
export type ReminderMode = 'none' | 'custom'
export const DUE_MODES: readonly DueMode[] = ['today', 'tomorrow', 'none', 'custom']
export const DEFAULT_CLOCK = '09:00'

export interface ManualFlags {
  due: boolean
  reminder: boolean
  priority: boolean
  tags: boolean
  repeat: boolean
}

export interface QuickAddChoices {
  dueMode: DueMode
  /** YYYY-MM-DD */
  dueKey: string
  dueEndDate: string | null
  scheduleHasTime: boolean
  /** HH:MM */
  startClock: string
  reminderMode: ReminderMode
  /** An exact reminder time set by hand; else the reminder falls on the due day at `reminderTime`. */
  remindAt: string | null
  reminderTime: string
  priority: number
  repeatRule: string | null
  tagIds: string[]
  manual: ManualFlags
}

export function blankChoices(today: string): QuickAddChoices {
  return {
    dueMode: 'today',
    dueKey: today,
    dueEndDate: null,
    scheduleHasTime: false,
    startClock: DEFAULT_CLOCK,
    reminderMode: 'none',
    remindAt: null,
    reminderTime: DEFAULT_CLOCK,
    priority: 0,
    repeatRule: null,
    tagIds: [],
    manual: { due: false, reminder: false, priority: false, tags: false, repeat: false },
  }
}

/** The mode a due day stands for, seen from today. */
export function dueModeOfDay(day: string | null, today: string): DueMode {
  if (!day) return 'none'
  if (day === today) return 'today'
  if (day === addDaysToKey(today, 1)) return 'tomorrow'
  return 'custom'
}

/** YYYY-MM-DDTHH:MM:SS of a day at a clock ("00:00" for a whole day). */
export function localStamp(day: string, clock: string): string {
  return `${day}T${clock}:00`
}

export interface QuickAddDraft {
  /** The sentence as typed. */
  text: string
  titleReferences: TitleReference[]
  notes: string
  stepTitles: string[]
  choices: QuickAddChoices
  /** What the recogniser adopted, or null when nothing takes effect. */
  recognized: ComposerDetails | null
  tags: readonly TagRecord[]
  today: string
}

export interface EffectiveValues {
  title: string
  titleReferences: TitleReference[]
  dueDate: string | null
  dueEndDate: string | null
  scheduleHasTime: boolean
  remindAt: string | null
  priority: number
  repeatRule: string | null
  tagIds: string[]
  tagNames: string[]
  /** The recognised sentence carried a repeat and none was set by hand. */
  keepComposerSchedule: boolean
}

function handSetDueDate(choices: QuickAddChoices): string | null {
  if (choices.dueMode === 'none' || !isDayKey(choices.dueKey)) return null
  return localStamp(choices.dueKey, choices.scheduleHasTime ? choices.startClock : '00:00')
}

function effectiveRemindAt(draft: QuickAddDraft, dueDate: string | null): string | null {
  const { choices } = draft
  if (!choices.manual.reminder) return draft.recognized?.remindAt ?? null
  if (choices.reminderMode === 'none') return null
  if (choices.remindAt) return choices.remindAt
  const day = dayKey(dueDate)
  return day ? localStamp(day, choices.reminderTime) : null
}

function effectiveTags(draft: QuickAddDraft): { tagIds: string[]; tagNames: string[] } {
  if (draft.choices.manual.tags) return { tagIds: [...draft.choices.tagIds], tagNames: [] }
  const tagIds: string[] = []
  const tagNames: string[] = []
  for (const name of draft.recognized?.tagNames ?? []) {
    const found = draft.tags.find((tag) => tag.name.toLowerCase() === name.toLowerCase())
    if (!found) tagNames.push(name)
    else if (!tagIds.includes(found.id)) tagIds.push(found.id)
  }
  return { tagIds, tagNames }
}

export function effectiveValues(draft: QuickAddDraft): EffectiveValues {
  const { choices, recognized } = draft
  const manual = choices.manual
  const dueDate = manual.due ? handSetDueDate(choices) : (recognized?.dueDate ?? localStamp(draft.today, '00:00'))
  const repeatRule = manual.repeat ? choices.repeatRule : (recognized?.repeatRule ?? null)
  return {
    title: recognized ? recognized.title : draft.text.trim(),
    titleReferences: recognized ? (recognized.titleReferences ?? []) : draft.titleReferences,
    dueDate,
    dueEndDate: manual.due ? (dueDate ? choices.dueEndDate : null) : (recognized?.dueEndDate ?? null),
    scheduleHasTime: manual.due ? choices.scheduleHasTime && dueDate !== null : (recognized?.scheduleHasTime ?? false),
    remindAt: effectiveRemindAt(draft, dueDate),
    priority: manual.priority ? choices.priority : (recognized?.priority ?? 0),
    repeatRule,
    ...effectiveTags(draft),
    keepComposerSchedule: !manual.repeat && (recognized?.repeatRule ?? null) !== null,
  }
}

/** The clock (HH:MM) of a local time, or the default clock without one. */
export function clockOf(stamp: string | null): string {
  return stamp ? scheduleClock(stamp) || DEFAULT_CLOCK : DEFAULT_CLOCK
}
