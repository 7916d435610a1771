// Actions on notes (categories of kind 0): creating and renaming them, their order and pins on the
// side rail, archive, trash and restore, hiding them from the rail, their content and remembered
// scroll offsets. What only the store can do (activating a category, remembering which notes wait
// for a save confirmation, an immediate forced save) is handed back in the result value.
import { DEFAULT_NOTE_TITLE, defaultCategory } from '../defaults'
import { noteLibraryItems, normalizeNoteLibrary, type NoteLibraryData } from '../list-names'
import { codePointLength, isTimelineNote, newTimelineContent, parseTimeline, serializeTimeline, timelineContent } from '../note-text'
import { newRecordId } from '../record-id'
import { CATEGORY_KIND_LIST, CATEGORY_KIND_NOTE, type CategoryRecord, type TitleReference } from '../records'
import { normalizeReferences, shiftReferencesForEdit } from '../references'
import { changedWith, nowText, unchanged, type ActionContext, type ActionResult } from './context'

/** Longest note title, in characters (code points) — the same count at creation and at rename. */
export const NOTE_TITLE_LIMIT = 20
/** Scroll offsets are saved after this delay (ms) rather than the default one. */
export const NOTE_SCROLL_SAVE_DELAY = 800

import type { DropPosition } from './context'

/** What the store does after a note action besides saving. */
export interface NoteEffects {
  /** A category to activate (the store's own activation), or null for none. */
  activate: string | null
  /** Notes that now wait for a save confirmation (`noteSavePending` becomes true when any). */
  pendingNoteIds: string[]
  /** Save at once, forced, after scheduling. */
  saveNow: boolean
}

export type NoteActionResult<T> = ActionResult<T> & { effects: NoteEffects }

export function noEffects(): NoteEffects {
  return { activate: null, pendingNoteIds: [], saveNow: false }
}

// --- reading the notes ------------------------------------------------------------------------

export function isNote(category: CategoryRecord | undefined): category is CategoryRecord {
  return category !== undefined && category.kind === CATEGORY_KIND_NOTE
}

export function isLiveNote(category: CategoryRecord | undefined): category is CategoryRecord {
  return isNote(category) && !category.isArchived && !category.deletedAt
}

export function findNote(ctx: ActionContext, id: unknown): CategoryRecord | undefined {
  if (typeof id !== 'string') return undefined
  const category = ctx.snapshot.categories.find((c) => c.id === id)
  return isNote(category) ? category : undefined
}

function idOf(noteOrId: CategoryRecord | string): string {
  return typeof noteOrId === 'string' ? noteOrId : noteOrId.id
}

const isPinned = (note: CategoryRecord): boolean => note.railPinOrder > 0

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

/** Rail order: pinned first (highest pin order first), then by `sortOrder` and `createdAt`. */
export function compareRailNotes(a: CategoryRecord, b: CategoryRecord): number {
  if (isPinned(a) !== isPinned(b)) return isPinned(a) ? -1 : 1
  if (isPinned(a)) return b.railPinOrder - a.railPinOrder
  return a.sortOrder - b.sortOrder || compareText(a.createdAt, b.createdAt)
}

/** The live notes in rail order. */
export function activeNoteCategories(categories: readonly CategoryRecord[]): CategoryRecord[] {
  return categories.filter(isLiveNote).sort(compareRailNotes)
}

/** The to-do list category: the first list category that is not archived. */
export function todoCategory(categories: readonly CategoryRecord[]): CategoryRecord | null {
  return categories.find((c) => c.kind === CATEGORY_KIND_LIST && !c.isArchived) ?? null
}

export function archivedCategories(categories: readonly CategoryRecord[]): CategoryRecord[] {
  return categories
    .filter((c) => isNote(c) && c.isArchived && !c.deletedAt)
    .sort((a, b) => compareText(b.archivedAt ?? '', a.archivedAt ?? ''))
}

export function trashedNotes(categories: readonly CategoryRecord[]): CategoryRecord[] {
  return categories.filter((c) => isNote(c) && !!c.deletedAt).sort((a, b) => compareText(b.deletedAt ?? '', a.deletedAt ?? ''))
}

export function hiddenRailNoteIds(ctx: ActionContext): Set<string> {
  const value = ctx.snapshot.settings.hiddenRailNoteIds
  return new Set(Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [])
}

/** Numbers the unpinned notes of a live list (in its order) 1, 2, 3, ... */
export function numberUnpinned(live: readonly CategoryRecord[]): void {
  let next = 1
  for (const note of live) if (!isPinned(note)) note.sortOrder = next++
}

/** Numbers the unpinned live notes from 1 in their current rail order. */
export function renumberLiveNotes(ctx: ActionContext): void {
  numberUnpinned(activeNoteCategories(ctx.snapshot.categories))
}

function todoCategoryId(ctx: ActionContext): string | null {
  return todoCategory(ctx.snapshot.categories)?.id ?? null
}

export function noteLibrary(ctx: ActionContext): NoteLibraryData {
  return normalizeNoteLibrary(ctx.snapshot.settings.noteLibraryData, ctx.snapshot.categories)
}

export function storeNoteLibrary(ctx: ActionContext, library: NoteLibraryData): void {
  ctx.snapshot.settings.noteLibraryData = library
}

/** 1 + the highest `sortOrder` of the items of one library level other than `exceptId` (at least 1). */
export function nextLibrarySortOrder(ctx: ActionContext, library: NoteLibraryData, groupId: string | null, exceptId: string): number {
  let highest = 0
  for (const item of noteLibraryItems(library, ctx.snapshot.categories, groupId)) {
    if (item.id !== exceptId) highest = Math.max(highest, item.sortOrder)
  }
  return Math.max(1, highest + 1)
}

// --- creating and naming ----------------------------------------------------------------------

export function suggestNoteTitle(categories: readonly CategoryRecord[]): string {
  const used = new Set(categories.map((c) => c.title))
  if (!used.has(DEFAULT_NOTE_TITLE)) return DEFAULT_NOTE_TITLE
  for (let n = 2; ; n += 1) if (!used.has(DEFAULT_NOTE_TITLE + n)) return DEFAULT_NOTE_TITLE + n
}

export type NoteKind = 'plain' | 'timeline'

/** Adds a note first among the unpinned notes and activates it; null when refused. */
export function addNoteCategory(
  ctx: ActionContext,
  title: string,
  kind: NoteKind = 'plain',
  groupId: string | null = null,
): NoteActionResult<CategoryRecord | null> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(null))
  const trimmed = typeof title === 'string' ? title.trim() : ''
  if (trimmed === '' || codePointLength(trimmed) > NOTE_TITLE_LIMIT) return withEffects(unchanged(null))
  for (const note of activeNoteCategories(ctx.snapshot.categories)) if (!isPinned(note)) note.sortOrder += 1
  const note = defaultCategory(trimmed, CATEGORY_KIND_NOTE, 1, newRecordId())
  note.createdAt = note.updatedAt = nowText(ctx)
  const privacy = ctx.snapshot.privacy as { allNotes?: unknown } | null | undefined
  if (privacy?.allNotes === true) note.privacyProtected = note.privacyLocked = true
  if (kind === 'timeline') note.content = newTimelineContent()
  ctx.snapshot.categories.push(note)

  const library = noteLibrary(ctx)
  const placement = library.notes.find((entry) => entry.id === note.id)
  if (placement) {
    const level = groupId !== null && library.groups.some((group) => group.id === groupId) ? groupId : null
    placement.groupId = level
    placement.sortOrder = nextLibrarySortOrder(ctx, library, level, note.id)
  }
  storeNoteLibrary(ctx, library)
  return withEffects(changedWith(note, true), { activate: note.id })
}

function nameKey(title: string): string {
  return title.trim().normalize('NFC').toLocaleLowerCase()
}

/** Empty text when the note may take the title, else the reason. */
export function categoryRenameError(ctx: ActionContext, noteOrId: CategoryRecord | string, title: string): string {
  const note = ctx.snapshot.categories.find((c) => c.id === idOf(noteOrId))
  if (!note) return '此页签已不存在，请重新打开后再试'
  const trimmed = typeof title === 'string' ? title.trim() : ''
  if (trimmed === '') return '请输入便签名称'
  if (codePointLength(trimmed) > NOTE_TITLE_LIMIT) return '名称最多 20 个字符'
  if (trimmed === note.title) return ''
  if (!ctx.mutationsAllowed) return '当前为只读状态，暂时不能修改名称'
  if (note.privacyLocked) return '请先解锁便签后再修改名称'
  if (!note.isArchived && !note.deletedAt) {
    const key = nameKey(trimmed)
    const clash = ctx.snapshot.categories.some(
      (other) => other !== note && !other.isArchived && !other.deletedAt && nameKey(other.title) === key,
    )
    if (clash) return '已有同名页签，请换一个名称'
  }
  return ''
}

/** Renames a note; the value says whether the title was accepted. */
export function renameCategory(
  ctx: ActionContext,
  noteOrId: CategoryRecord | string,
  title: string,
  references?: readonly TitleReference[] | null,
): ActionResult<boolean> {
  if (categoryRenameError(ctx, noteOrId, title) !== '') return unchanged(false)
  const note = ctx.snapshot.categories.find((c) => c.id === idOf(noteOrId))!
  const trimmed = title.trim()
  const old = note.titleReferences ?? []
  const next = references
    ? normalizeReferences(trimmed, references)
    : shiftReferencesForEdit(note.title, trimmed, old)
  if (trimmed === note.title && JSON.stringify(next) === JSON.stringify(old)) return unchanged(true)
  note.title = trimmed
  if (next.length > 0) note.titleReferences = next
  else delete note.titleReferences
  note.updatedAt = nowText(ctx)
  return changedWith(true)
}

// --- rail order and pins ----------------------------------------------------------------------

/** Moves a note before or after another of the same pin state on the rail. */
export function reorderCategory(ctx: ActionContext, id: string, targetId: string, position: DropPosition = 'before'): ActionResult {
  if (!ctx.mutationsAllowed || id === targetId) return unchanged(undefined)
  const live = activeNoteCategories(ctx.snapshot.categories)
  const moved = live.find((note) => note.id === id)
  const target = live.find((note) => note.id === targetId)
  if (!moved || !target || isPinned(moved) !== isPinned(target)) return unchanged(undefined)
  const order = live.filter((note) => note !== moved)
  order.splice(order.indexOf(target) + (position === 'after' ? 1 : 0), 0, moved)
  if (isPinned(moved)) {
    const pinned = order.filter(isPinned)
    const values = pinned.map((note) => note.railPinOrder).sort((a, b) => b - a)
    pinned.forEach((note, index) => (note.railPinOrder = values[index]!))
  } else {
    numberUnpinned(order)
  }
  return changedWith(undefined)
}

export function toggleNotePin(ctx: ActionContext, noteOrId: CategoryRecord | string): ActionResult {
  const note = findNote(ctx, idOf(noteOrId))
  if (!ctx.mutationsAllowed || !isLiveNote(note)) return unchanged(undefined)
  if (isPinned(note)) {
    for (const other of activeNoteCategories(ctx.snapshot.categories)) if (!isPinned(other)) other.sortOrder += 1
    note.railPinOrder = 0
    note.sortOrder = 1
  } else {
    let highest = 0
    for (const other of ctx.snapshot.categories) if (isNote(other)) highest = Math.max(highest, other.railPinOrder)
    note.railPinOrder = highest + 1
  }
  note.updatedAt = nowText(ctx)
  return changedWith(undefined, true)
}

// --- archive and trash ------------------------------------------------------------------------

export function withEffects<T>(result: ActionResult<T>, effects: Partial<NoteEffects> = {}): NoteActionResult<T> {
  return { ...result, effects: { ...noEffects(), ...effects } }
}

/**
 * Takes a live note off the rail, keeping its position; returns the category to activate next:
 * the note now at that position, the last one when it was last, else the to-do list.
 */
function leaveRail(ctx: ActionContext, note: CategoryRecord): string | null {
  const live = activeNoteCategories(ctx.snapshot.categories)
  const position = live.indexOf(note)
  const rest = live.filter((other) => other !== note)
  note.archivedFromIndex = position
  note.isFloating = false
  numberUnpinned(rest)
  return (rest[Math.min(position, rest.length - 1)] ?? null)?.id ?? todoCategoryId(ctx)
}

export function archiveCategory(ctx: ActionContext, noteOrId: CategoryRecord | string): NoteActionResult<undefined> {
  const note = findNote(ctx, idOf(noteOrId))
  if (!ctx.mutationsAllowed || !isLiveNote(note)) return withEffects(unchanged(undefined))
  const activate = leaveRail(ctx, note)
  note.isArchived = true
  note.archivedAt = nowText(ctx)
  return withEffects(changedWith(undefined), { activate })
}

export function trashCategory(ctx: ActionContext, noteOrId: CategoryRecord | string): NoteActionResult<undefined> {
  const note = findNote(ctx, idOf(noteOrId))
  if (!ctx.mutationsAllowed || !note || note.deletedAt) return withEffects(unchanged(undefined))
  const activate = isLiveNote(note) ? leaveRail(ctx, note) : null
  note.deletedAt = nowText(ctx)
  return withEffects(changedWith(undefined, true), { activate, saveNow: true })
}

/** Puts a note back into the live list at its remembered position (clamped; missing: the end). */
function returnToRail(ctx: ActionContext, note: CategoryRecord): void {
  const live = activeNoteCategories(ctx.snapshot.categories).filter((other) => other !== note)
  const wanted = note.archivedFromIndex
  const index = typeof wanted === 'number' && Number.isFinite(wanted) ? Math.min(Math.max(0, Math.trunc(wanted)), live.length) : live.length
  live.splice(index, 0, note)
  numberUnpinned(live)
  note.archivedFromIndex = null
}

function restoreArchived(ctx: ActionContext, note: CategoryRecord | undefined): boolean {
  if (!note || !note.isArchived || note.deletedAt) return false
  note.isArchived = false
  note.archivedAt = null
  returnToRail(ctx, note)
  return true
}

export function restoreCategory(ctx: ActionContext, noteOrId: CategoryRecord | string): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  return restoreArchived(ctx, findNote(ctx, idOf(noteOrId))) ? changedWith(undefined) : unchanged(undefined)
}

export function restoreCategories(ctx: ActionContext, ids: readonly string[]): ActionResult<number> {
  if (!ctx.mutationsAllowed) return unchanged(0)
  let count = 0
  for (const id of ids) if (restoreArchived(ctx, findNote(ctx, id))) count += 1
  return count > 0 ? changedWith(count) : unchanged(0)
}

export function restoreTrashedCategory(ctx: ActionContext, noteOrId: CategoryRecord | string): ActionResult {
  const note = findNote(ctx, idOf(noteOrId))
  if (!ctx.mutationsAllowed || !note || !note.deletedAt) return unchanged(undefined)
  note.deletedAt = null
  if (!note.isArchived) returnToRail(ctx, note)
  return changedWith(undefined)
}

function removeSettingEntry(ctx: ActionContext, key: string, id: string): void {
  const map = ctx.snapshot.settings[key]
  if (map !== null && typeof map === 'object' && !Array.isArray(map) && Object.hasOwn(map, id)) {
    delete (map as Record<string, unknown>)[id]
  }
}

function deleteOne(ctx: ActionContext, id: string): boolean {
  const categories = ctx.snapshot.categories
  const index = categories.findIndex((c) => c.id === id)
  const note = categories[index]
  if (!isNote(note) || note.privacyLocked) return false
  categories.splice(index, 1)
  removeSettingEntry(ctx, 'timelineViewById', id)
  removeSettingEntry(ctx, 'noteScrollTopById', id)
  return true
}

function afterDelete(ctx: ActionContext): string | null {
  renumberLiveNotes(ctx)
  return activeNoteCategories(ctx.snapshot.categories)[0]?.id ?? todoCategoryId(ctx)
}

/** Removes a note for good (a locked one stays). */
export function deleteCategory(ctx: ActionContext, noteOrId: CategoryRecord | string): NoteActionResult<undefined> {
  if (!ctx.mutationsAllowed || !deleteOne(ctx, idOf(noteOrId))) return withEffects(unchanged(undefined))
  return withEffects(changedWith(undefined), { activate: afterDelete(ctx) })
}

export function deleteCategories(ctx: ActionContext, ids: readonly string[]): NoteActionResult<number> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(0))
  let count = 0
  for (const id of ids) if (deleteOne(ctx, id)) count += 1
  if (count === 0) return withEffects(unchanged(0))
  return withEffects(changedWith(count), { activate: afterDelete(ctx) })
}

export function emptyNoteTrash(ctx: ActionContext): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  const doomed = ctx.snapshot.categories.filter((c) => isNote(c) && !!c.deletedAt && !c.privacyLocked).map((c) => c.id)
  for (const id of doomed) deleteOne(ctx, id)
  return doomed.length > 0 ? changedWith(undefined) : unchanged(undefined)
}

// --- rail visibility (allowed in a read-only store: it changes only the view) ----------------

function setHidden(ctx: ActionContext, ids: readonly string[], hidden: boolean): ActionResult {
  const live = new Set(activeNoteCategories(ctx.snapshot.categories).map((note) => note.id))
  const current = hiddenRailNoteIds(ctx)
  const next = new Set(current)
  for (const id of ids) {
    if (!live.has(id)) continue
    if (hidden) next.add(id)
    else next.delete(id)
  }
  if (next.size === current.size && [...next].every((id) => current.has(id))) return unchanged(undefined)
  ctx.snapshot.settings.hiddenRailNoteIds = [...next]
  return changedWith(undefined, true)
}

export function setNoteHiddenInRail(ctx: ActionContext, id: string, hidden: boolean): ActionResult {
  return setHidden(ctx, [id], hidden)
}

export function setAllRailNotesVisible(ctx: ActionContext, visible: boolean): ActionResult {
  return setHidden(ctx, activeNoteCategories(ctx.snapshot.categories).map((note) => note.id), !visible)
}

export function setLibraryNotesVisible(ctx: ActionContext, ids: readonly string[], visible: boolean): ActionResult {
  return setHidden(ctx, ids, !visible)
}

// --- content ----------------------------------------------------------------------------------

/**
 * The content a note stores for an edit, or null when the edit is refused: a timeline note only
 * takes a timeline document; any timeline document is stored in its normalised form.
 */
export function acceptedNoteContent(note: CategoryRecord, content: string): string | null {
  const timeline = timelineContent(content)
  if (timeline !== null) return serializeTimeline(parseTimeline(timeline))
  return isTimelineNote(note.content) ? null : content
}

/** Stores a note's content; a protected note is saved at once. */
export function updateNote(ctx: ActionContext, content: string, noteId?: string | null): NoteActionResult<undefined> {
  if (!ctx.mutationsAllowed || typeof content !== 'string') return withEffects(unchanged(undefined))
  const note = findNote(ctx, noteId ?? ctx.snapshot.settings.activeCategoryId)
  if (!note || note.deletedAt || note.privacyLocked) return withEffects(unchanged(undefined))
  const next = acceptedNoteContent(note, content)
  if (next === null || next === note.content) return withEffects(unchanged(undefined))
  note.content = next
  note.updatedAt = nowText(ctx)
  return withEffects(changedWith(undefined, note.privacyProtected), { pendingNoteIds: [note.id] })
}

/** The active category when it is a note: it waits for a save confirmation. */
export function markActiveNoteSavePending(ctx: ActionContext): NoteActionResult<undefined> {
  const note = findNote(ctx, ctx.snapshot.settings.activeCategoryId)
  return withEffects(unchanged(undefined), { pendingNoteIds: note ? [note.id] : [] })
}

/** Remembers a note's scroll offset (saved after `NOTE_SCROLL_SAVE_DELAY`). */
export function rememberNoteScroll(ctx: ActionContext, id: string, offset: number): ActionResult {
  if (typeof id !== 'string' || id === '') return unchanged(undefined)
  const value = Math.max(0, Math.round(Number.isFinite(offset) ? offset : 0))
  if (value === noteScrollTop(ctx, id)) return unchanged(undefined)
  const map = { ...ctx.snapshot.settings.noteScrollTopById }
  if (value === 0) delete map[id]
  else map[id] = value
  ctx.snapshot.settings.noteScrollTopById = map
  return changedWith(undefined)
}

export function noteScrollTop(ctx: ActionContext, id: string): number {
  const value = ctx.snapshot.settings.noteScrollTopById?.[id]
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, value) : 0
}
