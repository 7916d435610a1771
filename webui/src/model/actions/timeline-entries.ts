// Actions on the entries of a timeline note: adding, editing and deleting entries, and firing
// their reminders. Each action reads the note's timeline document, changes a parsed copy and
// stores the result through `updateNote`, so the note's own refusals (locked, deleted) and its
// save rules apply; the snapshot changes only when that save takes the new content.
import { toLocalTimestamp } from '../days'
import {
  ENTRY_REMINDER_LIMIT,
  cleanEntryText,
  isTimelineNote,
  parseTimeline,
  serializeTimeline,
  type TimelineDocument,
  type TimelineEntry,
} from '../note-text'
import { newRecordId } from '../record-id'
import type { AdvancedReminder, TitleReference } from '../records'
import { normalizeReferences, shiftReferencesForEdit } from '../references'
import { firstFollowUpTime } from '../reminders'
import { advanceCycle, instantOf, intervalOf, type TimeInput } from './advanced-reminders'
import { nowText, unchanged, type ActionContext } from './context'
import { findNote, isLiveNote, updateNote, withEffects, type NoteActionResult } from './notes'

const MINUTE_MS = 60_000

/** The changes `updateTimelineEntryDetails` takes; a missing `createdAt` keeps the entry's. */
export interface TimelineEntryDetails {
  text: string
  createdAt?: string | null
  remind?: boolean
  remindAt?: string | null
  advancedReminders?: readonly AdvancedReminder[] | null
  noteReferences?: readonly TitleReference[] | null
}

/** Entry text as stored: LF line breaks, no trailing white space, at most 2,000 characters. */
export function cleanTimelineEntryText(text: unknown): string {
  if (typeof text !== 'string') return ''
  return cleanEntryText(text.replace(/\r\n/g, '\n').trimEnd())
}

function refused<T>(value: T): NoteActionResult<T> {
  return withEffects(unchanged(value))
}

/** The timeline of a note the entry actions may change, or null (missing, deleted, not a timeline). */
function editableTimeline(ctx: ActionContext, noteId: string, live = false): TimelineDocument | null {
  if (!ctx.mutationsAllowed) return null
  const note = findNote(ctx, noteId)
  if (!note || note.deletedAt || !isTimelineNote(note.content)) return null
  if (live && !isLiveNote(note)) return null
  return parseTimeline(note.content)
}

/** Stores the changed document through the note's content rule. */
function save(ctx: ActionContext, noteId: string, document: TimelineDocument): NoteActionResult<boolean> {
  const result = updateNote(ctx, serializeTimeline(document), noteId)
  return { ...result, value: result.changed }
}

function isFuture(ctx: ActionContext, reminder: AdvancedReminder): boolean {
  return instantOf(reminder.remindAt) > ctx.now.getTime()
}

/** The reminders as the entry's own: owned by it, past scheduled ones dropped, at most the limit. */
function ownReminders(ctx: ActionContext, entryId: string, reminders: readonly AdvancedReminder[]): AdvancedReminder[] {
  return reminders
    .map((reminder) => ({ ...reminder, todoId: entryId }))
    .filter((reminder) => reminder.status !== 'scheduled' || isFuture(ctx, reminder))
    .slice(0, ENTRY_REMINDER_LIMIT)
}

function setReferences(entry: TimelineEntry, references: TitleReference[]): void {
  if (references.length > 0) entry.noteReferences = references
  else delete entry.noteReferences
}

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

/**
 * Adds an entry first in the timeline. `remind` true reminds at the created time, a text at that
 * time. Null when refused (read-only, unusable note, blank text, unreadable reminder time).
 */
export function addTimelineEntry(
  ctx: ActionContext,
  noteId: string,
  text: string,
  createdAt?: string | null,
  remind: boolean | string = false,
  advancedReminders: readonly AdvancedReminder[] = [],
  references?: readonly TitleReference[] | null,
): NoteActionResult<TimelineEntry | null> {
  const document = editableTimeline(ctx, noteId)
  const cleaned = cleanTimelineEntryText(text)
  if (document === null || cleaned.trim() === '') return refused(null)
  const created = trimmedText(createdAt) || nowText(ctx)
  const remindAt = typeof remind === 'string' ? remind : remind === true ? created : null
  if (remindAt !== null && !Number.isFinite(instantOf(remindAt))) return refused(null)

  const entry: TimelineEntry = { id: newRecordId(), text: cleaned, createdAt: created }
  if (remindAt !== null) {
    entry.remindAt = remindAt
    entry.reminderFired = false
  }
  setReferences(entry, normalizeReferences(cleaned, references))
  if (remindAt !== null && advancedReminders.length > 0) {
    const own = ownReminders(ctx, entry.id, advancedReminders)
    if (own.length > 0) entry.advancedReminders = own
  }
  document.entries.unshift(entry)
  const saved = save(ctx, noteId, document)
  if (!saved.changed) return refused(null)
  const stored = parseTimeline(findNote(ctx, noteId)?.content).entries.find((e) => e.id === entry.id) ?? entry
  return { ...saved, value: stored }
}

/** Replaces an entry's text, carrying its references across the edit. */
export function updateTimelineEntry(
  ctx: ActionContext,
  noteId: string,
  entryId: string,
  text: string,
): NoteActionResult<boolean> {
  const document = editableTimeline(ctx, noteId)
  const cleaned = cleanTimelineEntryText(text)
  if (document === null || cleaned.trim() === '') return refused(false)
  const entry = document.entries.find((e) => e.id === entryId)
  if (!entry || entry.text === cleaned) return refused(false)
  setReferences(entry, shiftReferencesForEdit(entry.text, cleaned, entry.noteReferences))
  entry.text = cleaned
  entry.updatedAt = nowText(ctx)
  return save(ctx, noteId, document)
}

/** Moves the entry's scheduled reminders along with a changed reminder time. */
function followNewTime(reminders: AdvancedReminder[], remindAt: string): void {
  const base = instantOf(remindAt)
  for (const reminder of reminders) {
    if (reminder.status !== 'scheduled') continue
    if (reminder.kind === 'advance' && typeof reminder.offsetMinutes === 'number' && Number.isFinite(reminder.offsetMinutes)) {
      reminder.remindAt = toLocalTimestamp(base - reminder.offsetMinutes * MINUTE_MS)
    } else if (reminder.kind === 'follow_up') {
      const interval = intervalOf(reminder)
      if (interval === null) continue
      const next = firstFollowUpTime(remindAt, interval, reminder.cycleMode, reminder.calendarRule)
      if (Number.isFinite(next.getTime())) reminder.remindAt = toLocalTimestamp(next)
    }
  }
}

/** Edits an entry's text, time, reminder and references at once. */
export function updateTimelineEntryDetails(
  ctx: ActionContext,
  noteId: string,
  entryId: string,
  details: TimelineEntryDetails,
): NoteActionResult<boolean> {
  const document = editableTimeline(ctx, noteId)
  const cleaned = cleanTimelineEntryText(details?.text)
  if (document === null || cleaned.trim() === '') return refused(false)
  const entry = document.entries.find((e) => e.id === entryId)
  if (!entry) return refused(false)
  const created = details.createdAt === undefined || details.createdAt === null ? entry.createdAt : trimmedText(details.createdAt)
  if (!Number.isFinite(instantOf(created))) return refused(false)
  const remindAt = details.remind ? trimmedText(details.remindAt) || created : null
  if (remindAt !== null && !Number.isFinite(instantOf(remindAt))) return refused(false)

  const references =
    details.noteReferences !== undefined && details.noteReferences !== null
      ? normalizeReferences(cleaned, details.noteReferences)
      : shiftReferencesForEdit(entry.text, cleaned, entry.noteReferences)
  setReferences(entry, references)
  entry.text = cleaned
  entry.createdAt = created
  entry.updatedAt = nowText(ctx)

  if (remindAt === null) {
    delete entry.remindAt
    delete entry.reminderFired
    delete entry.advancedReminders
    return save(ctx, noteId, document)
  }
  const timeChanged = instantOf(entry.remindAt) !== instantOf(remindAt)
  entry.remindAt = remindAt
  if (timeChanged) entry.reminderFired = false
  let reminders = (details.advancedReminders ?? entry.advancedReminders ?? []).map((r) => ({ ...r, todoId: entry.id }))
  if (timeChanged) followNewTime(reminders, remindAt)
  reminders = ownReminders(ctx, entry.id, reminders)
  if (reminders.length > 0) entry.advancedReminders = reminders
  else delete entry.advancedReminders
  return save(ctx, noteId, document)
}

export function deleteTimelineEntry(ctx: ActionContext, noteId: string, entryId: string): NoteActionResult<boolean> {
  const document = editableTimeline(ctx, noteId)
  const index = document?.entries.findIndex((e) => e.id === entryId) ?? -1
  if (document === null || index < 0) return refused(false)
  document.entries.splice(index, 1)
  return save(ctx, noteId, document)
}

/** Marks an entry's own reminder fired; false when it has none or it already fired. */
export function fireTimelineEntryReminder(ctx: ActionContext, noteId: string, entryId: string): NoteActionResult<boolean> {
  const document = editableTimeline(ctx, noteId)
  const entry = document?.entries.find((e) => e.id === entryId)
  if (document === null || !entry || !entry.remindAt || entry.reminderFired) return refused(false)
  entry.reminderFired = true
  return save(ctx, noteId, document)
}

/**
 * Fires a scheduled extra reminder of an entry in a live note and re-arms a cycling one or a
 * counted follow-up.
 */
export function fireTimelineAdvancedReminder(
  ctx: ActionContext,
  noteId: string,
  entryId: string,
  reminderId: string,
  time: TimeInput = ctx.now,
): NoteActionResult<boolean> {
  const document = editableTimeline(ctx, noteId, true)
  const entry = document?.entries.find((e) => e.id === entryId)
  const reminder = entry?.advancedReminders?.find((r) => r.id === reminderId)
  const now = instantOf(time)
  if (document === null || !reminder || reminder.status !== 'scheduled' || !Number.isFinite(now)) return refused(false)
  const stamp = toLocalTimestamp(now)
  reminder.status = 'fired'
  reminder.firedAt = stamp
  reminder.updatedAt = stamp
  const interval = intervalOf(reminder)
  if (reminder.cycleMode) {
    advanceCycle(reminder, now)
  } else if (reminder.kind === 'follow_up' && interval !== null && reminder.repeatRemaining > 0) {
    reminder.remindAt = toLocalTimestamp(Math.max(now, instantOf(reminder.remindAt) + interval * MINUTE_MS))
    reminder.repeatRemaining -= 1
    reminder.status = 'scheduled'
    reminder.firedAt = null
  }
  return save(ctx, noteId, document)
}
