// The tags shared by to-dos, steps and notes: creating, renaming and recolouring, ordering,
// deleting (with every use of the tag), and tagging a note. Removing a deleted tag from the view's
// filters is the store's job: the result names the tag so it can.
import { newRecordId } from '../record-id'
import type { TagRecord } from '../records'
import { changedWith, nowText, unchanged, type ActionContext, type ActionResult } from './context'
import type { DropPosition } from './context'
import { findNote, withEffects, type NoteActionResult } from './notes'

export const DEFAULT_TAG_COLOR = '#E8734A'
const COLOR_SHAPE = /^#[0-9a-fA-F]{6}$/

function nameTaken(tags: readonly TagRecord[], name: string, exceptId: string | null): boolean {
  const key = name.toLowerCase()
  return tags.some((tag) => tag.id !== exceptId && tag.name.toLowerCase() === key)
}

/** Adds a tag that sorts first; null for an empty or taken name. */
export function createTag(ctx: ActionContext, name: string, color: string = DEFAULT_TAG_COLOR): ActionResult<TagRecord | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const trimmed = typeof name === 'string' ? name.trim() : ''
  const tags = ctx.snapshot.tags
  if (trimmed === '' || nameTaken(tags, trimmed, null)) return unchanged(null)
  let lowest = 0
  for (const tag of tags) if (Number.isFinite(tag.sortOrder)) lowest = Math.min(lowest, tag.sortOrder)
  const tag: TagRecord = { id: newRecordId(), name: trimmed, color, sortOrder: lowest - 1 }
  tags.unshift(tag)
  return changedWith(tag)
}

/** Renames or recolours a tag; a colour that is not "#" and six hex digits is ignored. */
export function updateTag(ctx: ActionContext, id: string, changes: { name?: string; color?: string }): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const tag = ctx.snapshot.tags.find((t) => t.id === id)
  if (!tag) return unchanged(false)
  let name = tag.name
  if (changes.name !== undefined) {
    name = typeof changes.name === 'string' ? changes.name.trim() : ''
    if (name === '' || nameTaken(ctx.snapshot.tags, name, tag.id)) return unchanged(false)
  }
  const color = typeof changes.color === 'string' && COLOR_SHAPE.test(changes.color) ? changes.color : tag.color
  if (name === tag.name && color === tag.color) return unchanged(true)
  tag.name = name
  tag.color = color
  return changedWith(true)
}

/** Moves a tag before or after another and numbers all tags 0, 1, 2, ... in the new order. */
export function reorderTag(ctx: ActionContext, id: string, targetId: string, position: DropPosition): ActionResult<boolean> {
  if (!ctx.mutationsAllowed || id === targetId) return unchanged(false)
  const sorted = [...ctx.snapshot.tags].sort((a, b) => a.sortOrder - b.sortOrder)
  const moved = sorted.find((tag) => tag.id === id)
  const target = sorted.find((tag) => tag.id === targetId)
  if (!moved || !target) return unchanged(false)
  const order = sorted.filter((tag) => tag !== moved)
  order.splice(order.indexOf(target) + (position === 'after' ? 1 : 0), 0, moved)
  if (order.every((tag, index) => tag === sorted[index])) return unchanged(false)
  order.forEach((tag, index) => (tag.sortOrder = index))
  ctx.snapshot.tags.splice(0, ctx.snapshot.tags.length, ...order)
  return changedWith(true)
}

function without(ids: readonly string[] | undefined, id: string): string[] | null {
  return Array.isArray(ids) && ids.includes(id) ? ids.filter((other) => other !== id) : null
}

/**
 * Deletes a tag and takes it off every to-do, step and note. To-dos and steps keep their edit
 * time; notes are touched and wait for a save confirmation. The store also drops the tag from the
 * to-do filter and the search's selected tags.
 */
export function deleteTag(ctx: ActionContext, id: string): NoteActionResult<undefined> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(undefined))
  const index = ctx.snapshot.tags.findIndex((tag) => tag.id === id)
  if (index < 0) return withEffects(unchanged(undefined))
  ctx.snapshot.tags.splice(index, 1)
  for (const todo of ctx.snapshot.todos) {
    const tagIds = without(todo.tagIds, id)
    if (tagIds) todo.tagIds = tagIds
    for (const step of todo.steps) {
      const stepTags = without(step.tagIds, id)
      if (stepTags) step.tagIds = stepTags
    }
  }
  const pendingNoteIds: string[] = []
  const stamp = nowText(ctx)
  for (const category of ctx.snapshot.categories) {
    const tagIds = without(category.tagIds, id)
    if (!tagIds) continue
    category.tagIds = tagIds
    category.updatedAt = stamp
    pendingNoteIds.push(category.id)
  }
  return withEffects(changedWith(undefined), { pendingNoteIds })
}

/** Adds a tag to a note or removes it; the value says whether the note's tags changed. */
export function setNoteTag(ctx: ActionContext, noteId: string, tagId: string, add: boolean): NoteActionResult<boolean> {
  if (!ctx.mutationsAllowed) return withEffects(unchanged(false))
  const note = findNote(ctx, noteId)
  if (!note || note.deletedAt) return withEffects(unchanged(false))
  if (add && !ctx.snapshot.tags.some((tag) => tag.id === tagId)) return withEffects(unchanged(false))
  const has = note.tagIds.includes(tagId)
  if (has === add) return withEffects(unchanged(false))
  note.tagIds = add ? [...note.tagIds, tagId] : note.tagIds.filter((other) => other !== tagId)
  note.updatedAt = nowText(ctx)
  return withEffects(changedWith(true), { pendingNoteIds: [note.id] })
}
