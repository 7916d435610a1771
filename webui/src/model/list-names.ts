// The user's to-do lists (names, colours, membership by list id or by the older date-and-tag
// filter, hiding from date views and the calendar) and the groups of the note library. Pure
// functions; bad stored data is dropped or replaced by defaults, never thrown on.

import { isCalendarDay } from './days'
import { codePointLength } from './note-text'
import { DEFAULT_TODO_LIST_ID } from './records'
import { scheduleRange } from './schedule'

export const TODO_LIST_NAME_LIMIT = 30
export const NOTE_GROUP_NAME_LIMIT = 20
export const SHORT_LIST_NAME_LIMIT = 12
export const DEFAULT_TODO_LIST_COLOR = '#E8734A'
/** Colours offered for new lists, in order. */
export const TODO_LIST_COLORS = ['#E8734A', '#C98A32', '#5B8C5A', '#4D7FA8', '#7A68A6', '#697483'] as const

export interface LegacyListFilter {
  startDate: string
  endDate: string
  tagId: string | null
}

export interface TodoList {
  id: string
  name: string
  /** Day keys of the older form; empty in membership version 2. */
  startDate: string
  endDate: string
  /** Tag of the older form; always null in membership version 2. */
  tagId: string | null
  color: string
  /** 2: the members are the to-dos with this `listId`. Absent: the older date-and-tag form. */
  membershipVersion?: 2
  legacyFilter?: LegacyListFilter
  isPinned?: true
  sortOrder?: number
  showInDateViews?: false
  showInCalendar?: false
}

/** The fields of a to-do that list membership reads. */
export interface ListMemberTodo {
  id?: string
  listId?: string | null
  dueDate?: string | null
  dueEndDate?: string | null
  tagIds?: readonly string[] | null
  deletedAt?: string | null
}

export interface NoteGroup {
  id: string
  name: string
  sortOrder: number
  createdAt: string
  updatedAt: string
}

export interface NoteLibraryEntry {
  id: string
  groupId: string | null
  sortOrder: number
}

export interface NoteLibraryData {
  version: 1
  groups: NoteGroup[]
  notes: NoteLibraryEntry[]
}

/** The fields of a category the note library reads. */
export interface LibraryCategory {
  id?: string
  kind?: number
  sortOrder?: number
  isArchived?: boolean
  deletedAt?: string | null
}

export type NoteLibraryItem<C extends LibraryCategory = LibraryCategory> =
  | { id: string; kind: 'group'; group: NoteGroup; sortOrder: number }
  | { id: string; kind: 'note'; note: C; sortOrder: number }

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== ''
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback
}

function firstCodePoints(text: string, limit: number): string {
  return codePointLength(text) > limit ? Array.from(text).slice(0, limit).join('') : text
}

function isVersion2(list: { membershipVersion?: unknown }): boolean {
  return list.membershipVersion === 2
}

const COLOR_SHAPE = /^#[0-9a-fA-F]{6}$/

// ---- to-do lists ----

/** "" when the list's name (and, in the older form, its dates) may be saved, else the message. */
export function todoListNameError(list: unknown, lists: unknown, editingId?: string | null): string {
  const draft = isObject(list) ? list : {}
  const name = textOr(draft.name, '').trim()
  if (name === '') return '请输入清单名称'
  if (codePointLength(name) > TODO_LIST_NAME_LIMIT) return '清单名称最多30个字'
  const lowered = name.toLowerCase()
  const others = Array.isArray(lists) ? lists : []
  if (others.some((other) => isObject(other) && other.id !== editingId && textOr(other.name, '').trim().toLowerCase() === lowered)) {
    return '已有同名清单，请换一个名称'
  }
  if (!isVersion2(draft)) {
    if (!isCalendarDay(draft.startDate) || !isCalendarDay(draft.endDate)) return '请选择有效的开始和结束日期'
    if (draft.startDate > draft.endDate) return '结束日期不能早于开始日期'
  }
  return ''
}

function normalizeLegacyFilter(value: Record<string, unknown>): LegacyListFilter {
  return {
    startDate: textOr(value.startDate, ''),
    endDate: textOr(value.endDate, ''),
    tagId: nonEmptyText(value.tagId) ? value.tagId : null,
  }
}

export function normalizeTodoLists(value: unknown): TodoList[] {
  if (!Array.isArray(value)) return []
  const seen = new Set<string>()
  const lists: TodoList[] = []
  for (const entry of value) {
    if (!isObject(entry) || !nonEmptyText(entry.id) || entry.id === DEFAULT_TODO_LIST_ID || seen.has(entry.id)) continue
    const name = textOr(entry.name, '').trim()
    if (name === '') continue
    const version2 = isVersion2(entry)
    if (!version2) {
      if (!isCalendarDay(entry.startDate) || !isCalendarDay(entry.endDate) || entry.startDate > entry.endDate) continue
    }
    seen.add(entry.id)
    const list: TodoList = {
      id: entry.id,
      name: firstCodePoints(name, TODO_LIST_NAME_LIMIT),
      startDate: version2 ? '' : (entry.startDate as string),
      endDate: version2 ? '' : (entry.endDate as string),
      tagId: !version2 && nonEmptyText(entry.tagId) ? entry.tagId : null,
      color: typeof entry.color === 'string' && COLOR_SHAPE.test(entry.color) ? entry.color : DEFAULT_TODO_LIST_COLOR,
    }
    if (version2) {
      list.membershipVersion = 2
      if (isObject(entry.legacyFilter)) list.legacyFilter = normalizeLegacyFilter(entry.legacyFilter)
    }
    if (entry.isPinned === true) list.isPinned = true
    if (typeof entry.sortOrder === 'number' && Number.isFinite(entry.sortOrder)) list.sortOrder = entry.sortOrder
    if (entry.showInDateViews === false) list.showInDateViews = false
    if (entry.showInCalendar === false) list.showInCalendar = false
    lists.push(list)
  }
  return lists
}

function hasTag(todo: ListMemberTodo, tagId: string): boolean {
  return Array.isArray(todo.tagIds) && todo.tagIds.includes(tagId)
}

export function isInTodoList(todo: ListMemberTodo | null | undefined, list: Partial<TodoList> | null | undefined): boolean {
  if (!isObject(todo) || !isObject(list)) return false
  if (isVersion2(list)) return (todo.listId || DEFAULT_TODO_LIST_ID) === list.id
  const range = scheduleRange(todo.dueDate as string | null | undefined, todo.dueEndDate as string | null | undefined)
  if (range.start === '' || !nonEmptyText(list.startDate) || !nonEmptyText(list.endDate)) return false
  if (range.start > list.endDate || range.end < list.startDate) return false
  return !nonEmptyText(list.tagId) || hasTag(todo, list.tagId)
}

/** The list a to-do moves to when `chosenId` is picked: picking its own list again moves it back to the default list. */
export function chosenListId(currentListId: string | null | undefined, chosenId: string): string {
  return chosenId === (currentListId || DEFAULT_TODO_LIST_ID) ? DEFAULT_TODO_LIST_ID : chosenId
}

/** The day a new to-do of the list is scheduled on when added on `day`. */
export function todoListAddDay(list: Partial<TodoList> | null | undefined, day: string): string {
  if (!isObject(list) || isVersion2(list)) return day
  const start = textOr(list.startDate, '')
  const end = textOr(list.endDate, '')
  return day >= start && day <= end ? day : start
}

/** Ids of the to-dos that lists hide from the date views ("date") or the calendar ("calendar"). */
export function hiddenTodoIds(
  todos: readonly ListMemberTodo[] | null | undefined,
  lists: readonly Partial<TodoList>[] | null | undefined,
  tagIds: Iterable<string> | null | undefined,
  view: 'date' | 'calendar' | string,
): Set<string> {
  const hidden = new Set<string>()
  if (view !== 'date' && view !== 'calendar') return hidden
  const tags = new Set(tagIds ?? [])
  const hiding = (Array.isArray(lists) ? lists : []).filter((list) => {
    if (!isObject(list)) return false
    if (view === 'date' ? list.showInDateViews !== false : list.showInCalendar !== false) return false
    // A version 2 list never hides its to-dos from the calendar.
    if (view === 'calendar' && isVersion2(list)) return false
    return isVersion2(list) || !nonEmptyText(list.tagId) || tags.has(list.tagId)
  })
  if (hiding.length === 0) return hidden
  for (const todo of Array.isArray(todos) ? todos : []) {
    if (!isObject(todo) || todo.deletedAt || typeof todo.id !== 'string') continue
    if (hiding.some((list) => isInTodoList(todo, list))) hidden.add(todo.id)
  }
  return hidden
}

/**
 * Converts every older-form list to membership version 2. To-dos without a list join the one
 * older-form list they match, or the default list when they match none or several; the to-dos are
 * changed in place.
 */
export function migrateTodoLists(todos: ListMemberTodo[] | null | undefined, lists: unknown): TodoList[] {
  const normalized = normalizeTodoLists(lists)
  const older = normalized.filter((list) => !isVersion2(list))
  for (const todo of Array.isArray(todos) ? todos : []) {
    if (!isObject(todo) || todo.listId) continue
    const matches = older.filter((list) => isInTodoList(todo, list))
    todo.listId = matches.length === 1 ? matches[0]!.id : DEFAULT_TODO_LIST_ID
  }
  return normalized.map((list) => {
    if (isVersion2(list)) return list
    return {
      ...list,
      membershipVersion: 2,
      legacyFilter: { startDate: list.startDate, endDate: list.endDate, tagId: list.tagId },
      startDate: '',
      endDate: '',
      tagId: null,
    }
  })
}

export function shortListName(name: unknown): string {
  const text = textOr(name, '')
  return codePointLength(text) > SHORT_LIST_NAME_LIMIT ? `${firstCodePoints(text, SHORT_LIST_NAME_LIMIT)}...` : text
}

// ---- note library ----

function isNoteCategory<C extends LibraryCategory>(category: C | null | undefined): category is C & { id: string } {
  return isObject(category) && category.kind === 0 && nonEmptyText(category.id)
}

function finite(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

export function normalizeNoteLibrary(value: unknown, categories: readonly LibraryCategory[] | null | undefined): NoteLibraryData {
  const data = isObject(value) ? value : {}
  const groups: NoteGroup[] = []
  const groupIds = new Set<string>()
  const rawGroups = Array.isArray(data.groups) ? data.groups : []
  rawGroups.forEach((entry, position) => {
    if (!isObject(entry) || !nonEmptyText(entry.id) || groupIds.has(entry.id)) return
    const name = textOr(entry.name, '').trim()
    if (name === '') return
    groupIds.add(entry.id)
    groups.push({
      id: entry.id,
      name: firstCodePoints(name, NOTE_GROUP_NAME_LIMIT),
      sortOrder: finite(entry.sortOrder) ? entry.sortOrder : position,
      createdAt: textOr(entry.createdAt, ''),
      updatedAt: textOr(entry.updatedAt, ''),
    })
  })

  const noteCategories = new Map<string, LibraryCategory>()
  for (const category of Array.isArray(categories) ? categories : []) {
    if (isNoteCategory(category) && !noteCategories.has(category.id)) noteCategories.set(category.id, category)
  }
  const entries = new Map<string, Record<string, unknown>>()
  for (const entry of Array.isArray(data.notes) ? data.notes : []) {
    if (isObject(entry) && nonEmptyText(entry.id) && !entries.has(entry.id)) entries.set(entry.id, entry)
  }
  const notes: NoteLibraryEntry[] = []
  for (const id of new Set([...entries.keys(), ...noteCategories.keys()])) {
    const category = noteCategories.get(id)
    if (!category) continue
    const entry = entries.get(id) ?? {}
    notes.push({
      id,
      groupId: nonEmptyText(entry.groupId) && groupIds.has(entry.groupId) ? entry.groupId : null,
      sortOrder: finite(entry.sortOrder) ? entry.sortOrder : finite(category.sortOrder) ? category.sortOrder : notes.length,
    })
  }
  return { version: 1, groups, notes }
}

/** The items of one level of the note library: the top level (no group id) or one group. */
export function noteLibraryItems<C extends LibraryCategory>(
  data: unknown,
  categories: readonly C[] | null | undefined,
  groupId?: string | null,
): NoteLibraryItem<C>[] {
  const library = normalizeNoteLibrary(data, categories)
  const visible = new Map<string, C>()
  for (const category of Array.isArray(categories) ? categories : []) {
    if (isNoteCategory(category) && category.isArchived !== true && !category.deletedAt && !visible.has(category.id)) {
      visible.set(category.id, category)
    }
  }
  const items: NoteLibraryItem<C>[] = []
  const atTop = !groupId
  if (atTop) for (const group of library.groups) items.push({ id: group.id, kind: 'group', group, sortOrder: group.sortOrder })
  for (const entry of library.notes) {
    const note = visible.get(entry.id)
    if (!note || (atTop ? entry.groupId !== null : entry.groupId !== groupId)) continue
    items.push({ id: entry.id, kind: 'note', note, sortOrder: entry.sortOrder })
  }
  return items.sort((a, b) => a.sortOrder - b.sortOrder || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
}

function groupNameKey(name: string): string {
  return name.trim().normalize('NFC').toLowerCase()
}

/** "" when the group name may be saved, else the message. */
export function noteGroupNameError(data: unknown, name: unknown, editingId?: string | null): string {
  const trimmed = textOr(name, '').trim()
  if (trimmed === '') return '请输入分组名称'
  if (codePointLength(trimmed) > NOTE_GROUP_NAME_LIMIT) return '分组名称最多 20 个字符'
  const key = groupNameKey(trimmed)
  const groups = isObject(data) && Array.isArray(data.groups) ? data.groups : []
  if (groups.some((group) => isObject(group) && group.id !== editingId && groupNameKey(textOr(group.name, '')) === key)) {
    return '已有同名分组，请换一个名称'
  }
  return ''
}

