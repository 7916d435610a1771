// The "@" picker: the query typed after an "@", the notes and to-dos it can link, and the search
// among them that fills its two lists.

import { codePointLength, isTimelineNote } from './note-text'
import type { CategoryRecord, TodoRecord } from './records'
import type { ReferenceKind, ReferenceTarget } from './references'

export interface ReferenceCandidate {
  kind: ReferenceKind
  id: string
  title: string
  group: string
  timeline: boolean
  locked: boolean
  archived: boolean
  updatedAt: string
  openedAt: number
}

export const CANDIDATES_PER_KIND = 10
const MENTION_QUERY_LIMIT = 32

const SIGN_BLOCKERS = /[A-Za-z0-9_.+%/-]/
const QUERY_STOPS = /[\s@＠，。！？、；：,.!?;:/]/

/** The "@" query being typed at the end of the text: {length (query + sign), query}, or null. */
export function activeMentionQuery(textBeforeCaret: unknown): { length: number; query: string } | null {
  if (typeof textBeforeCaret !== 'string') return null
  const text = textBeforeCaret
  const lowest = Math.max(0, text.length - MENTION_QUERY_LIMIT * 2 - 1)
  for (let i = text.length - 1; i >= lowest; i -= 1) {
    const char = text[i]!
    if (char === '@' || char === '＠') {
      const query = text.slice(i + 1)
      if (codePointLength(query) > MENTION_QUERY_LIMIT) return null
      const before = i > 0 ? text[i - 1]! : ''
      if (before !== '' && SIGN_BLOCKERS.test(before)) return null
      return { length: query.length + 1, query }
    }
    if (QUERY_STOPS.test(char)) return null
  }
  return null
}

interface LibraryShape {
  groups?: unknown
  notes?: unknown
}

function libraryGroupNames(library: unknown): Map<string, string> {
  const byNote = new Map<string, string>()
  if (library === null || typeof library !== 'object') return byNote
  const { groups, notes } = library as LibraryShape
  const groupNames = new Map<string, string>()
  if (Array.isArray(groups)) {
    for (const group of groups) {
      const { id, name } = (group ?? {}) as Record<string, unknown>
      if (typeof id === 'string' && typeof name === 'string') groupNames.set(id, name)
    }
  }
  if (Array.isArray(notes)) {
    for (const note of notes) {
      const { id, groupId } = (note ?? {}) as Record<string, unknown>
      if (typeof id === 'string' && typeof groupId === 'string' && groupNames.has(groupId)) {
        byNote.set(id, groupNames.get(groupId)!)
      }
    }
  }
  return byNote
}

/** Candidates for every note that is not in the trash. */
export function noteCandidates(
  categories: readonly CategoryRecord[],
  noteLibraryData: unknown,
  openedAt: Readonly<Record<string, unknown>> | null | undefined,
): ReferenceCandidate[] {
  const groups = libraryGroupNames(noteLibraryData)
  const candidates: ReferenceCandidate[] = []
  for (const category of categories) {
    if (category.kind !== 0 || category.deletedAt) continue
    const opened = openedAt?.[category.id]
    candidates.push({
      kind: 'note',
      id: category.id,
      title: typeof category.title === 'string' ? category.title : '',
      group: groups.get(category.id) ?? '',
      timeline: isTimelineNote(category.content),
      locked: category.privacyLocked === true,
      archived: category.isArchived === true,
      updatedAt: typeof category.updatedAt === 'string' ? category.updatedAt : '',
      openedAt: typeof opened === 'number' && Number.isFinite(opened) ? opened : 0,
    })
  }
  return candidates
}

/** Candidates for every to-do that is not in the trash. */
export function todoCandidates(
  todos: readonly TodoRecord[],
  lists: readonly unknown[] | null | undefined,
): ReferenceCandidate[] {
  const listNames = new Map<string, string>()
  for (const list of lists ?? []) {
    const { id, name } = (list ?? {}) as Record<string, unknown>
    if (typeof id === 'string' && typeof name === 'string') listNames.set(id, name)
  }
  return todos
    .filter((todo) => !todo.deletedAt)
    .map((todo) => ({
      kind: 'todo' as const,
      id: todo.id,
      title: typeof todo.title === 'string' ? todo.title : '',
      group: [listNames.get(todo.listId ?? '') ?? '', todo.isDone ? '已完成' : '未完成']
        .filter((part) => part !== '')
        .join(' · '),
      timeline: false,
      locked: false,
      archived: false,
      updatedAt: todo.updatedAt || todo.createdAt || '',
      openedAt: 0,
    }))
}

function searchForm(text: unknown): string {
  return typeof text === 'string' ? text.trim().normalize('NFC').toLowerCase() : ''
}

export function searchCandidates(
  candidates: readonly ReferenceCandidate[],
  query: unknown,
  excluded?: ReferenceTarget | null,
): { note: ReferenceCandidate[]; todo: ReferenceCandidate[] } {
  const needle = searchForm(query)
  const matches = candidates
    .filter((candidate) => !(excluded && candidate.id === excluded.id && candidate.kind === excluded.kind))
    .filter((candidate) => !candidate.archived || needle !== '')
    .map((candidate) => ({ candidate, title: searchForm(candidate.title), group: searchForm(candidate.group) }))
    .filter((item) => needle === '' || item.title.includes(needle) || item.group.includes(needle))
  matches.sort((a, b) => {
    const aStarts = a.title.startsWith(needle) ? 0 : 1
    const bStarts = b.title.startsWith(needle) ? 0 : 1
    if (aStarts !== bStarts) return aStarts - bStarts
    if (a.candidate.archived !== b.candidate.archived) return a.candidate.archived ? 1 : -1
    const opened = (b.candidate.openedAt || 0) - (a.candidate.openedAt || 0)
    if (opened !== 0) return opened
    return a.candidate.updatedAt < b.candidate.updatedAt ? 1 : a.candidate.updatedAt > b.candidate.updatedAt ? -1 : 0
  })
  const note: ReferenceCandidate[] = []
  const todo: ReferenceCandidate[] = []
  for (const { candidate } of matches) {
    const bucket = candidate.kind === 'note' ? note : todo
    if (bucket.length < CANDIDATES_PER_KIND) bucket.push(candidate)
  }
  return { note, todo }
}
