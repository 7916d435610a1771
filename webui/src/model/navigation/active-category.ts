// Which category the main panel shows: the live category named by the setting `activeCategoryId`,
// else the first category of the rail, and whether that is the to-do list or a note.
// Pure functions over a snapshot; no framework, no clock.
import { activeNoteCategories, todoCategory } from '../actions/notes'
import { CATEGORY_KIND_LIST, CATEGORY_KIND_NOTE, type AppSnapshot, type CategoryRecord } from '../records'

/** The to-do list category (when there is one) followed by the live notes in rail order. */
export function railCategories(categories: readonly CategoryRecord[]): CategoryRecord[] {
  const list = todoCategory(categories)
  const notes = activeNoteCategories(categories)
  return list === null ? notes : [list, ...notes]
}

/** Neither archived nor in the trash: a category the panel may show as the active one. */
export function isLiveCategory(category: CategoryRecord | undefined): category is CategoryRecord {
  return category !== undefined && !category.isArchived && !category.deletedAt
}

/** The category the panel shows, or null when there is none at all. */
export function activeCategoryOf(snapshot: Pick<AppSnapshot, 'categories' | 'settings'>): CategoryRecord | null {
  const id = snapshot.settings.activeCategoryId
  const named = snapshot.categories.find((category) => category.id === id)
  if (isLiveCategory(named)) return named
  return railCategories(snapshot.categories)[0] ?? null
}

export function isTodoMode(category: CategoryRecord | null | undefined): boolean {
  return category?.kind === CATEGORY_KIND_LIST
}

export function isNotesMode(category: CategoryRecord | null | undefined): boolean {
  return category?.kind === CATEGORY_KIND_NOTE
}
