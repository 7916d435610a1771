// "@" references: links inside a to-do title, a note title or a timeline entry to a note or a to-do.
// Validation, and carrying references across edits of the text they live in. Offsets are UTF-16
// code units. Pure functions; bad input gives no references.

import type { TitleReference } from './records'

export type ReferenceKind = 'note' | 'todo'

export interface ReferenceTarget {
  id: string
  kind: ReferenceKind
}

export const REFERENCE_LABEL_LIMIT = 5000

const PLAIN_ID = /^[A-Za-z0-9_-]{1,160}$/
const OCCURRENCE_ID = /^occ:[A-Za-z0-9_-]{1,120}:(\d{4})-(\d{2})-(\d{2})$/
const MENTION_SIGNS = /^[@＠]+/

function isRealDay(year: number, month: number, day: number): boolean {
  const date = new Date(Date.UTC(year, month - 1, day))
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day
}

export function isValidTargetId(id: unknown, kind: unknown): boolean {
  if (typeof id !== 'string') return false
  if (PLAIN_ID.test(id)) return kind === 'note' || kind === 'todo'
  if (kind !== 'todo') return false
  const match = OCCURRENCE_ID.exec(id)
  return match !== null && isRealDay(Number(match[1]), Number(match[2]), Number(match[3]))
}

export function isValidTarget(target: unknown): target is ReferenceTarget {
  if (target === null || typeof target !== 'object') return false
  const { id, kind } = target as Record<string, unknown>
  return (kind === 'note' || kind === 'todo') && isValidTargetId(id, kind)
}

export function stripMentionPrefix(label: unknown): string {
  return typeof label === 'string' ? label.replace(MENTION_SIGNS, '') : ''
}

export function mentionLabel(title: unknown): string {
  return `@${stripMentionPrefix(title)}`
}

export function referenceTarget(reference: Pick<TitleReference, 'noteId' | 'kind'>): ReferenceTarget {
  return { id: reference.noteId, kind: reference.kind === 'todo' ? 'todo' : 'note' }
}

export function referenceTargetKey(target: ReferenceTarget): string {
  return `${target.kind}:${target.id}`
}

export function referenceFields(target: ReferenceTarget): Pick<TitleReference, 'noteId' | 'kind'> {
  return target.kind === 'todo' ? { noteId: target.id, kind: 'todo' } : { noteId: target.id }
}

function countCodePoints(text: string): number {
  let points = 0
  for (const _ of text) points += 1
  return points
}

export function isValidReference(reference: unknown): reference is TitleReference {
  if (reference === null || typeof reference !== 'object' || Array.isArray(reference)) return false
  const { noteId, kind, label, followTitle } = reference as Record<string, unknown>
  if (kind !== undefined && kind !== null && kind !== 'todo') return false
  if (!isValidTargetId(noteId, kind === 'todo' ? 'todo' : 'note')) return false
  if (typeof label !== 'string' || label.trim() === '' || /[\r\n]/.test(label)) return false
  if (label.length > REFERENCE_LABEL_LIMIT && countCodePoints(label) > REFERENCE_LABEL_LIMIT) return false
  return typeof followTitle === 'boolean'
}

/** The valid references whose span in `text` equals their label, without overlaps, by `from`. */
export function normalizeReferences(text: unknown, references: unknown): TitleReference[] {
  if (!Array.isArray(references) || typeof text !== 'string') return []
  const candidates: TitleReference[] = []
  for (const item of references) {
    if (!isValidReference(item)) continue
    const { from, to } = item as { from: unknown; to: unknown }
    if (!Number.isInteger(from) || !Number.isInteger(to)) continue
    const start = from as number
    const end = to as number
    if (start < 0 || start >= end || end > text.length || text.slice(start, end) !== item.label) continue
    // Rebuilt in the stored key order, without any stray keys.
    candidates.push(
      item.kind === 'todo'
        ? { noteId: item.noteId, kind: 'todo', label: item.label, followTitle: item.followTitle, from: start, to: end }
        : { noteId: item.noteId, label: item.label, followTitle: item.followTitle, from: start, to: end },
    )
  }
  candidates.sort((a, b) => a.from - b.from)
  const kept: TitleReference[] = []
  let lastEnd = -1
  for (const reference of candidates) {
    if (reference.from < lastEnd) continue
    kept.push(reference)
    lastEnd = reference.to
  }
  return kept
}

/** Carries references across an edit from `oldText` to `newText`; references touching the change fall out. */
export function shiftReferencesForEdit(oldText: string, newText: string, references: unknown): TitleReference[] {
  if (!Array.isArray(references) || references.length === 0) return []
  if (oldText === newText) return normalizeReferences(newText, references)
  const limit = Math.min(oldText.length, newText.length)
  let prefix = 0
  while (prefix < limit && oldText.charCodeAt(prefix) === newText.charCodeAt(prefix)) prefix += 1
  let suffix = 0
  while (
    suffix < limit - prefix &&
    oldText.charCodeAt(oldText.length - 1 - suffix) === newText.charCodeAt(newText.length - 1 - suffix)
  ) {
    suffix += 1
  }
  const oldSuffixStart = oldText.length - suffix
  const delta = newText.length - oldText.length
  const moved: TitleReference[] = []
  for (const reference of normalizeReferences(oldText, references)) {
    if (reference.to <= prefix) moved.push(reference)
    else if (reference.from >= oldSuffixStart) moved.push({ ...reference, from: reference.from + delta, to: reference.to + delta })
  }
  return normalizeReferences(newText, moved)
}

/** Carries references across trimming: offsets move back by the white space removed at the start. */
export function shiftReferencesForTrim(untrimmed: string, trimmed: string, references: unknown): TitleReference[] {
  const removed = untrimmed.length - untrimmed.trimStart().length
  const moved = normalizeReferences(untrimmed, references).map((reference) => ({
    ...reference,
    from: reference.from - removed,
    to: reference.to - removed,
  }))
  return normalizeReferences(trimmed, moved)
}

/** Turns one reference into plain text (its label without the "@"). */
export function unlinkReference(
  text: string,
  references: unknown,
  reference: Pick<TitleReference, 'from' | 'to' | 'noteId' | 'kind'>,
): { text: string; links: TitleReference[] } {
  const links = normalizeReferences(text, references)
  const found = links.find(
    (item) =>
      item.from === reference.from &&
      item.to === reference.to &&
      item.noteId === reference.noteId &&
      (item.kind ?? null) === (reference.kind ?? null),
  )
  if (found === undefined) return { text, links }
  const next = text.slice(0, found.from) + stripMentionPrefix(found.label) + text.slice(found.to)
  const others = links.filter((item) => item !== found)
  return { text: next, links: shiftReferencesForEdit(text, next, others) }
}

/** The text with every referenced span replaced by as many "。" as it has code units. */
export function maskReferences(text: string, references: unknown): string {
  let masked = ''
  let cursor = 0
  for (const reference of normalizeReferences(text, references)) {
    masked += text.slice(cursor, reference.from) + '。'.repeat(reference.to - reference.from)
    cursor = reference.to
  }
  return masked + text.slice(cursor)
}

export function referenceDisplayLabel(
  reference: Pick<TitleReference, 'label' | 'followTitle'>,
  target?: { title?: unknown } | null,
): string {
  if (reference.followTitle && target && typeof target.title === 'string' && target.title !== '') return target.title
  return reference.label
}
