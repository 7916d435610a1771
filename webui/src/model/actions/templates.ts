// To-do templates: saving and deleting them, and adding a to-do from one. Also the small rules the
// other reusable records share (names, sort order, tag ids, day offsets).
import { addDaysToKey } from '../days'
import { blankStep } from '../defaults'
import { cleanNotes, cleanTitle } from '../note-text'
import { newRecordId } from '../record-id'
import type { TodoRecord, TodoTemplate } from '../records'
import { copyStepsForOccurrence } from '../repeat'
import { changedWith, nowText, todayOf, touchRecord, unchanged, type ActionContext, type ActionResult } from './context'
import { addTodoWithDetails } from './todos'

export const TEMPLATE_LIMIT = 50
export const TEMPLATE_STEP_LIMIT = 12
export const RECORD_NAME_LIMIT = 30
export const DUE_OFFSET_LIMIT = 365

export interface TemplateInput {
  name: string
  title: string
  notes?: string
  priority?: number
  tagIds?: readonly string[]
  stepTitles?: readonly string[]
  dueOffsetDays?: number | null
}

/** A record name: trimmed and cut to 30 characters. */
export function cleanRecordName(value: unknown): string {
  const name = typeof value === 'string' ? value.trim() : ''
  return Array.from(name).slice(0, RECORD_NAME_LIMIT).join('')
}

export function sameRecordName(a: string, b: string): boolean {
  return a.toLocaleLowerCase() === b.toLocaleLowerCase()
}

/** 1 + the highest `sortOrder` of the records; 0 for the first. */
export function nextSortOrder(records: readonly { sortOrder: number }[]): number {
  let highest = -1
  for (const record of records) if (Number.isFinite(record.sortOrder)) highest = Math.max(highest, record.sortOrder)
  return highest + 1
}

/** Records in display order: by `sortOrder`, then `createdAt`. */
export function sortedRecords<T extends { sortOrder: number; createdAt: string }>(records: readonly T[]): T[] {
  return [...records].sort((a, b) => a.sortOrder - b.sortOrder || (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0))
}

export function clampPriority(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(3, Math.max(0, Math.trunc(value))) : 0
}

/** null, or a whole number of days 0..365. */
export function clampDueOffset(value: unknown): number | null {
  if (typeof value !== 'number' || !Number.isFinite(value)) return null
  return Math.min(DUE_OFFSET_LIMIT, Math.max(0, Math.trunc(value)))
}

/** The distinct given ids that name existing tags. */
export function existingTagIds(ctx: ActionContext, ids: unknown): string[] {
  if (!Array.isArray(ids)) return []
  const known = new Set(ctx.snapshot.tags.map((tag) => tag.id))
  return [...new Set(ids.filter((id): id is string => typeof id === 'string' && known.has(id)))]
}

/** Updates the template with the id, or makes a new one; null when refused. */
export function saveTodoTemplate(ctx: ActionContext, input: TemplateInput, id?: string | null): ActionResult<TodoTemplate | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const name = cleanRecordName(input.name)
  const title = cleanTitle(input.title)
  if (name === '' || title === '') return unchanged(null)
  const templates = ctx.snapshot.templates
  const existing = id ? templates.find((template) => template.id === id) : undefined
  if (!existing && templates.length >= TEMPLATE_LIMIT) return unchanged(null)
  const stamp = nowText(ctx)
  const fields = {
    name,
    title,
    notes: cleanNotes(typeof input.notes === 'string' ? input.notes.trim() : ''),
    priority: clampPriority(input.priority),
    tagIds: existingTagIds(ctx, input.tagIds),
    steps: (Array.isArray(input.stepTitles) ? input.stepTitles : [])
      .map((text) => cleanTitle(text))
      .filter((text) => text !== '')
      .slice(0, TEMPLATE_STEP_LIMIT)
      .map((title) => blankStep(title)),
    dueOffsetDays: clampDueOffset(input.dueOffsetDays),
    updatedAt: stamp,
  }
  if (existing) {
    Object.assign(existing, fields)
    return changedWith(existing, true)
  }
  const template: TodoTemplate = { id: newRecordId(), ...fields, createdAt: stamp, sortOrder: nextSortOrder(templates) }
  templates.push(template)
  return changedWith(template, true)
}

export function deleteTodoTemplate(ctx: ActionContext, id: string): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const index = ctx.snapshot.templates.findIndex((template) => template.id === id)
  if (index < 0) return unchanged(false)
  ctx.snapshot.templates.splice(index, 1)
  return changedWith(true, true)
}

/** Adds a to-do from the template, due the offset's day from today; null when refused. */
export function createTodoFromTemplate(ctx: ActionContext, id: string): ActionResult<TodoRecord | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const template = ctx.snapshot.templates.find((entry) => entry.id === id)
  if (!template) return unchanged(null)
  const offset = clampDueOffset(template.dueOffsetDays)
  const added = addTodoWithDetails(ctx, {
    requestId: newRecordId(),
    title: template.title,
    dueDate: offset === null ? null : `${addDaysToKey(todayOf(ctx), offset)}T00:00:00`,
    remindAt: null,
    priority: template.priority,
    tagIds: [...template.tagIds],
  })
  const todo = added.value
  if (!todo) return unchanged(null)
  todo.notes = cleanNotes(template.notes)
  todo.steps = copyStepsForOccurrence(template.steps, () => newRecordId())
  touchRecord(ctx, todo)
  return changedWith(todo, true)
}
