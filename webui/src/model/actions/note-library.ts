// The note library: groups of notes and the order of its cards, kept in the setting
// `noteLibraryData`, plus archiving and trashing notes chosen there. Every change stores the
// whole normalised library back, which is saved at once.
import { noteGroupNameError, noteLibraryItems } from '../list-names'
import { newRecordId } from '../record-id'
import type { CategoryRecord } from '../records'
import { changedWith, nowText, unchanged, type ActionContext, type ActionResult } from './context'
import type { DropPosition } from './context'
import {
  activeNoteCategories,
  isLiveNote,
  nextLibrarySortOrder,
  noteLibrary,
  renumberLiveNotes,
  storeNoteLibrary,
  todoCategory,
  withEffects,
  type NoteActionResult,
} from './notes'

function todoCategoryId(ctx: ActionContext): string | null {
  return todoCategory(ctx.snapshot.categories)?.id ?? null
}

/** Takes live notes off the rail at one time; `trash` deletes instead of archiving. */
function removeFromRail(ctx: ActionContext, ids: ReadonlySet<string>, trash: boolean): { count: number; activate: string | null } {
  const live = activeNoteCategories(ctx.snapshot.categories)
  const stamp = nowText(ctx)
  let count = 0
  live.forEach((note, position) => {
    if (!ids.has(note.id)) return
    note.archivedFromIndex = position
    note.isFloating = false
    if (trash) note.deletedAt = stamp
    else {
      note.isArchived = true
      note.archivedAt = stamp
    }
    count += 1
  })
  renumberLiveNotes(ctx)
  const active = ctx.snapshot.settings.activeCategoryId
  return { count, activate: ids.has(active) && live.some((note) => note.id === active) ? todoCategoryId(ctx) : null }
}

export function archiveLibraryNotes(ctx: ActionContext, ids: readonly string[]): NoteActionResult<undefined> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(undefined))
  const { count, activate } = removeFromRail(ctx, new Set(ids), false)
  return count > 0 ? withEffects(changedWith(undefined), { activate }) : withEffects(unchanged(undefined))
}

/** Archives the notes placed in a group. */
export function archiveNoteGroup(ctx: ActionContext, groupId: string): NoteActionResult<undefined> {
  const library = noteLibrary(ctx)
  if (!library.groups.some((group) => group.id === groupId)) return withEffects(unchanged(undefined))
  return archiveLibraryNotes(
    ctx,
    library.notes.filter((entry) => entry.groupId === groupId).map((entry) => entry.id),
  )
}

/** Trashes the chosen notes and groups; the notes of a trashed group are trashed with it. */
export function trashLibrarySelection(
  ctx: ActionContext,
  noteIds: readonly string[],
  groupIds: readonly string[],
): NoteActionResult<undefined> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(undefined))
  const library = noteLibrary(ctx)
  const groups = new Set(groupIds)
  const selected = new Set(noteIds)
  for (const entry of library.notes) {
    if (entry.groupId !== null && groups.has(entry.groupId)) {
      selected.add(entry.id)
      entry.groupId = null
    }
  }
  library.groups = library.groups.filter((group) => !groups.has(group.id))
  const { activate } = removeFromRail(ctx, selected, true)
  storeNoteLibrary(ctx, library)
  return withEffects(changedWith(undefined, true), { activate })
}

/** Adds a group at the end of the top level; the value is its id, or null when refused. */
export function createNoteGroup(ctx: ActionContext, name: string): ActionResult<string | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const library = noteLibrary(ctx)
  if (noteGroupNameError(library, name) !== '') return unchanged(null)
  const id = newRecordId()
  const stamp = nowText(ctx)
  const sortOrder = nextLibrarySortOrder(ctx, library, null, id)
  library.groups.push({ id, name: name.trim(), sortOrder, createdAt: stamp, updatedAt: stamp })
  storeNoteLibrary(ctx, library)
  return changedWith(id, true)
}

/** Renames a group; the value is empty text or the reason it was refused. */
export function renameNoteGroup(ctx: ActionContext, groupId: string, name: string): ActionResult<string> {
  if (!ctx.mutationsAllowed) return unchanged('当前为只读状态')
  const library = noteLibrary(ctx)
  const error = noteGroupNameError(library, name, groupId)
  if (error !== '') return unchanged(error)
  const group = library.groups.find((g) => g.id === groupId)
  if (!group) return unchanged('分组已不存在')
  group.name = name.trim()
  group.updatedAt = nowText(ctx)
  storeNoteLibrary(ctx, library)
  return changedWith('', true)
}

/** Puts a note at the end of a group (or of the top level for null). */
export function moveLibraryNote(ctx: ActionContext, noteId: string, groupId: string | null): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const library = noteLibrary(ctx)
  const placement = library.notes.find((entry) => entry.id === noteId)
  if (!placement || (groupId !== null && !library.groups.some((group) => group.id === groupId))) return unchanged(false)
  placement.groupId = groupId
  placement.sortOrder = nextLibrarySortOrder(ctx, library, groupId, noteId)
  storeNoteLibrary(ctx, library)
  return changedWith(true, true)
}

/** Moves a card before or after another of the level being viewed and numbers the level 0, 1, 2, ... */
export function reorderLibraryCard(
  ctx: ActionContext,
  id: string,
  targetId: string,
  position: DropPosition,
  viewedGroupId: string | null = null,
): ActionResult<boolean> {
  if (!ctx.mutationsAllowed || id === targetId) return unchanged(false)
  const library = noteLibrary(ctx)
  const items = noteLibraryItems(library, ctx.snapshot.categories, viewedGroupId)
  const moved = items.find((item) => item.id === id)
  const target = items.find((item) => item.id === targetId)
  if (!moved || !target) return unchanged(false)
  const order = items.filter((item) => item !== moved)
  order.splice(order.indexOf(target) + (position === 'after' ? 1 : 0), 0, moved)
  order.forEach((item, index) => {
    const record =
      item.kind === 'group'
        ? library.groups.find((group) => group.id === item.id)
        : library.notes.find((entry) => entry.id === item.id)
    if (record) record.sortOrder = index
  })
  storeNoteLibrary(ctx, library)
  return changedWith(true, true)
}

export interface GroupDeletion {
  /** The library view was inside the deleted group and returns to the top level. */
  leaveGroup: boolean
}

/** Removes a group; its notes go to the top level, or to the trash with `trashNotes`. */
export function deleteNoteGroup(
  ctx: ActionContext,
  groupId: string,
  trashNotes = false,
  viewedGroupId: string | null = null,
): NoteActionResult<GroupDeletion> {
  const none = { leaveGroup: false }
  if (!ctx.mutationsAllowed) return withEffects(unchanged(none))
  const library = noteLibrary(ctx)
  if (!library.groups.some((group) => group.id === groupId)) return withEffects(unchanged(none))
  library.groups = library.groups.filter((group) => group.id !== groupId)
  const members = new Set<string>()
  for (const entry of library.notes) {
    if (entry.groupId !== groupId) continue
    entry.groupId = null
    members.add(entry.id)
  }
  let activate: string | null = null
  if (trashNotes) {
    const stamp = nowText(ctx)
    for (const note of ctx.snapshot.categories) {
      if (!members.has(note.id) || !isLiveNote(note)) continue
      note.deletedAt = stamp
      note.isFloating = false
      if (note.id === ctx.snapshot.settings.activeCategoryId) activate = todoCategoryId(ctx)
    }
  }
  storeNoteLibrary(ctx, library)
  return withEffects(changedWith({ leaveGroup: viewedGroupId === groupId }, true), { activate })
}

/** Adds a note copied elsewhere and files it into a group. */
export function acceptLibraryCopy(ctx: ActionContext, record: CategoryRecord, groupId: string | null): ActionResult {
  if (!ctx.mutationsAllowed) return unchanged(undefined)
  ctx.snapshot.categories.push(record)
  moveLibraryNote(ctx, record.id, groupId)
  return changedWith(undefined, true)
}
