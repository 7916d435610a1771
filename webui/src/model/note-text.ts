// Note content and text limits shared by the note editors, search and the store: the timeline
// document a timeline note stores, the plain text of rich and timeline notes, and the limits on
// titles, remarks and entries. Pure functions; bad input gives empty results, never an exception.

import { toLocalTimestamp } from './days'
import { newRecordId } from './record-id'
import type { AdvancedReminder, TitleReference } from './records'
import { normalizeReferences } from './references'

export const RICH_NOTE_PREFIX = 'vm-rich-note-v1:'
export const TIMELINE_PREFIX = 'vm-timeline-v1:'

export const TITLE_LIMIT = 100
export const NOTES_LIMIT = 5000
export const ENTRY_TEXT_LIMIT = 2000
export const ENTRY_REMINDER_LIMIT = 8
export const PREVIEW_LINE_CHOICES = [1, 2, 3, 4, 5, 6, 7, 8] as const
export const DEFAULT_PREVIEW_LINES = 3

const BYTE_ORDER_MARK = '\uFEFF'

/** A node of a rich-text document tree. */
export interface RichNode {
  type?: string
  text?: string
  content?: RichNode[]
}

export interface TimelineEntry {
  id: string
  text: string
  createdAt: string
  updatedAt?: string
  remindAt?: string
  reminderFired?: boolean
  advancedReminders?: AdvancedReminder[]
  archivedAt?: string
  noteReferences?: TitleReference[]
}

export interface TimelineDocument {
  version: 1
  entries: TimelineEntry[]
}

// --- text helpers ---------------------------------------------------------------------------

function textOf(value: unknown): string {
  if (typeof value === 'string') return value
  if (typeof value === 'number' && Number.isFinite(value)) return String(value)
  return ''
}

/** The first `limit` code points of the text (a surrogate pair is never split). */
export function firstCodePoints(text: string, limit: number): string {
  // Fast path: a text of at most `limit` UTF-16 units cannot hold more code points.
  if (text.length <= limit) return text
  let units = 0
  let points = 0
  while (units < text.length && points < limit) {
    const code = text.codePointAt(units)!
    units += code > 0xffff ? 2 : 1
    points += 1
  }
  return text.slice(0, units)
}

export function codePointLength(text: unknown): number {
  const value = textOf(text)
  let points = 0
  for (let i = 0; i < value.length; i += 1) {
    const code = value.charCodeAt(i)
    if (code >= 0xd800 && code <= 0xdbff && i + 1 < value.length) {
      const next = value.charCodeAt(i + 1)
      if (next >= 0xdc00 && next <= 0xdfff) i += 1
    }
    points += 1
  }
  return points
}

export function visibleLength(text: unknown): number {
  return codePointLength(textOf(text).replace(/\s+/g, ''))
}

export function cleanTitle(text: unknown): string {
  return firstCodePoints(textOf(text).trim(), TITLE_LIMIT)
}

export function cleanNotes(text: unknown): string {
  return firstCodePoints(textOf(text), NOTES_LIMIT)
}

export function cleanEntryText(text: unknown): string {
  return firstCodePoints(textOf(text), ENTRY_TEXT_LIMIT)
}

export function normalizePreviewLines(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_PREVIEW_LINES
  return Math.min(8, Math.max(1, Math.trunc(value)))
}

/** White-space runs become one space; longer than `limit` code points: cut and "..." appended. */
export function ellipsize(text: unknown, limit: number): string {
  const flat = textOf(text).replace(/\s+/g, ' ').trim()
  return codePointLength(flat) > limit ? `${firstCodePoints(flat, limit)}...` : flat
}

function jsonText(value: unknown): string | undefined {
  try {
    return JSON.stringify(value)
  } catch {
    return undefined
  }
}

/** True when any field of the patch differs from the record's field, compared as JSON text. */
export function differsFrom(record: object, patch: object): boolean {
  const fields = record as Record<string, unknown>
  return Object.entries(patch).some(([key, value]) => {
    const before = jsonText(fields[key])
    const after = jsonText(value)
    return before === undefined || after === undefined ? fields[key] !== value : before !== after
  })
}

// --- rich text and timeline content ---------------------------------------------------------

const BLOCK_TYPES = new Set(['paragraph', 'heading', 'blockquote', 'listItem'])

export function richNodeText(node: unknown): string {
  const parts: string[] = []
  const walk = (value: unknown, depth: number): void => {
    if (value === null || typeof value !== 'object' || depth > 200) return
    const current = value as RichNode
    if (current.type === 'text') {
      parts.push(typeof current.text === 'string' ? current.text : '')
      return
    }
    if (current.type === 'hardBreak') {
      parts.push('\n')
      return
    }
    if (Array.isArray(current.content)) for (const child of current.content) walk(child, depth + 1)
    if (typeof current.type === 'string' && BLOCK_TYPES.has(current.type)) parts.push('\n')
  }
  walk(node, 0)
  return parts.join('')
}

function stripByteOrderMark(text: string): string {
  return text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown
  } catch {
    return undefined
  }
}

function timelineBody(text: string): { version: unknown; entries: unknown } | null {
  if (!text.startsWith(TIMELINE_PREFIX)) return null
  const body = parseJson(text.slice(TIMELINE_PREFIX.length))
  if (body === null || typeof body !== 'object' || Array.isArray(body)) return null
  const document = body as { version?: unknown; entries?: unknown }
  if (document.version !== 1 || !Array.isArray(document.entries)) return null
  return { version: 1, entries: document.entries }
}

export function isTimelineDocumentText(text: unknown): boolean {
  return typeof text === 'string' && timelineBody(text) !== null
}

/** The timeline text a note's content holds (a timeline pasted into a rich note counts), or null. */
export function timelineContent(content: unknown): string | null {
  if (typeof content !== 'string') return null
  const text = stripByteOrderMark(content)
  if (text.startsWith(TIMELINE_PREFIX)) return text
  if (!text.startsWith(RICH_NOTE_PREFIX)) return null
  const tree = parseJson(text.slice(RICH_NOTE_PREFIX.length))
  if (tree === undefined) return null
  const plain = stripByteOrderMark(richNodeText(tree)).trim()
  if (isTimelineDocumentText(plain)) return plain
  const joined = plain.replace(/[\r\n]/g, '')
  return isTimelineDocumentText(joined) ? joined : null
}

export function isTimelineNote(content: unknown): boolean {
  return timelineContent(content) !== null
}

export function newTimelineContent(): string {
  return serializeTimeline({ version: 1, entries: [] })
}

function isReadableTime(value: unknown): boolean {
  return typeof value === 'string' && value !== '' && !Number.isNaN(new Date(value).getTime())
}

const ENTRY_REMINDER_STATUSES = new Set(['scheduled', 'fired', 'dismissed'])
const ENTRY_REMINDER_KINDS = new Set(['advance', 'follow_up', 'custom'])

function isValidEntryReminder(value: unknown, entryId: string): value is AdvancedReminder {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false
  const reminder = value as Record<string, unknown>
  return (
    typeof reminder.id === 'string' &&
    reminder.todoId === entryId &&
    isReadableTime(reminder.remindAt) &&
    ENTRY_REMINDER_STATUSES.has(reminder.status as string) &&
    ENTRY_REMINDER_KINDS.has(reminder.kind as string)
  )
}

export function normalizeTimelineEntry(value: unknown): TimelineEntry | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null
  const raw = value as Record<string, unknown>
  const id = textOf(raw.id).trim()
  const createdAt = textOf(raw.createdAt).trim()
  if (id === '' || createdAt === '') return null
  const entry: TimelineEntry = { id, text: textOf(raw.text), createdAt }
  if (raw.updatedAt) entry.updatedAt = textOf(raw.updatedAt)
  if (raw.remindAt) entry.remindAt = textOf(raw.remindAt)
  if (raw.reminderFired) entry.reminderFired = true
  if (Array.isArray(raw.advancedReminders)) {
    const reminders = raw.advancedReminders.filter((item) => isValidEntryReminder(item, id))
    if (reminders.length > 0) entry.advancedReminders = reminders.slice(0, ENTRY_REMINDER_LIMIT)
  }
  if (raw.archivedAt) entry.archivedAt = textOf(raw.archivedAt)
  const references = normalizeReferences(entry.text, raw.noteReferences)
  if (references.length > 0) entry.noteReferences = references
  return entry
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

/** Newest first: `createdAt` descending, then `id` descending. */
export function sortTimelineEntries(entries: readonly TimelineEntry[]): TimelineEntry[] {
  return [...entries].sort((a, b) => compareText(b.createdAt, a.createdAt) || compareText(b.id, a.id))
}

export function parseTimeline(content: unknown): TimelineDocument {
  const text = timelineContent(content)
  const body = text === null ? null : timelineBody(text)
  if (body === null) return { version: 1, entries: [] }
  const entries: TimelineEntry[] = []
  for (const item of body.entries as unknown[]) {
    const entry = normalizeTimelineEntry(item)
    if (entry !== null) entries.push(entry)
  }
  return { version: 1, entries: sortTimelineEntries(entries) }
}

export function serializeTimeline(document: { version?: unknown; entries?: readonly TimelineEntry[] }): string {
  const entries = Array.isArray(document.entries) ? sortTimelineEntries(document.entries) : []
  return TIMELINE_PREFIX + JSON.stringify({ version: 1, entries })
}

export function timelinePlainText(content: unknown): string {
  return parseTimeline(content)
    .entries.map((entry) => entry.text.trim())
    .filter((text) => text !== '')
    .join('\n')
}

export function timelineFirstLine(content: unknown): string {
  const newest = parseTimeline(content).entries[0]
  return newest === undefined ? '' : newest.text.trim().replace(/\s+/g, ' ')
}

export function newTimelineEntry(
  text: string,
  createdAt: Date | string = new Date(),
  remindAt?: string | null,
): TimelineEntry {
  const entry: TimelineEntry = {
    id: newRecordId(),
    text: cleanEntryText(text),
    createdAt: typeof createdAt === 'string' ? createdAt : toLocalTimestamp(createdAt),
  }
  if (remindAt) {
    entry.remindAt = remindAt
    entry.reminderFired = false
  }
  return entry
}
