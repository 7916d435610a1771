// The back stack of the main panel's pages: what was open (the drawers, the usage guide, the
// global overlays) and which category was active, so "back" can reopen it; and which rail tab is
// highlighted while pages cover the board. Pure functions; no framework.

/** Keys of the pages that can be open over the board. */
export const PANEL_PAGE_KEYS = [
  'archive',
  'trash',
  'search',
  'guide',
  'reminders',
  'tags',
  'settings',
  'notes',
  'templates',
] as const

export type PanelPageKey = (typeof PANEL_PAGE_KEYS)[number]

/** One remembered page state. */
export type PanelPageEntry = Record<PanelPageKey, boolean> & { categoryId: string }

/** The stack keeps only this many of the newest entries. */
export const PANEL_STACK_LIMIT = 30

/** Appends `entry`, dropping the oldest entries beyond `limit`. Returns a new list. */
export function pushBounded<T>(list: readonly T[], entry: T, limit: number): T[] {
  const next = [...list, entry]
  return next.length > limit ? next.slice(next.length - limit) : next
}

/** The pages other than the note navigator: while one of them is open the stack decides the tab. */
const COVERING_PAGES: readonly PanelPageKey[] = ['archive', 'trash', 'search', 'guide', 'reminders', 'tags', 'templates', 'settings']

export function anyPageOpen(entry: Readonly<Record<PanelPageKey, boolean>>): boolean {
  return PANEL_PAGE_KEYS.some((key) => entry[key])
}

/** The rail tab value of the note library. */
export const LIBRARY_TARGET = 'library'

export interface NavigationTargetInput {
  /** What is open now (`categoryId` is the active category's id, '' when none). */
  current: PanelPageEntry
  /** A note was opened from the note list and "back" returns there. */
  openedFromNoteList: boolean
  stack: readonly PanelPageEntry[]
}

/** Which rail tab is highlighted: "library", or a category id ('' when there is none). */
export function panelNavigationTarget({ current, openedFromNoteList, stack }: NavigationTargetInput): string {
  if (current.notes || openedFromNoteList) return LIBRARY_TARGET
  if (COVERING_PAGES.some((key) => current[key])) {
    for (let index = stack.length - 1; index >= 0; index -= 1) {
      const entry = stack[index]!
      if (entry.notes) return LIBRARY_TARGET
      if (!anyPageOpen(entry)) return entry.categoryId
    }
  }
  return current.categoryId
}
