import { defaultCategory } from '../../../src/model/defaults'
import type { CategoryRecord } from '../../../src/model/records'
import type { ActionContext } from '../../../src/model/actions/context'
import { context } from './fixture'

export function note(id: string, fields: Partial<CategoryRecord> = {}): CategoryRecord {
  return { ...defaultCategory(id, 0, 0, id), createdAt: '2025-03-01T08:00:00.000', updatedAt: '2025-03-01T08:00:00.000', ...fields }
}

/** A store whose list category is "list" and whose live notes are numbered in the given order. */
export function withNotes(...notes: CategoryRecord[]): ActionContext {
  const ctx = context()
  ctx.snapshot.categories = [defaultCategory('待办', 1, 0, 'list'), ...notes]
  ctx.snapshot.settings.activeCategoryId = 'list'
  return ctx
}

export const railIds = (ctx: ActionContext): string[] =>
  ctx.snapshot.categories
    .filter((c) => c.kind === 0 && !c.isArchived && !c.deletedAt)
    .sort((a, b) => (b.railPinOrder > 0 ? 1 : 0) - (a.railPinOrder > 0 ? 1 : 0) || b.railPinOrder - a.railPinOrder || a.sortOrder - b.sortOrder)
    .map((c) => c.id)
