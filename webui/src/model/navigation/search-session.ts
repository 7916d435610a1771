// The search session's values that are not tied to the store: the page a search was opened from,
// and the filter values a reset restores. Pure functions; no framework.
import type { PanelPageKey } from './page-stack'

/** The page a search was opened from; "main" is the board or a note. */
export type SearchOrigin = 'trash' | 'archive' | 'reminders' | 'notes' | 'tags' | 'templates' | 'settings' | 'main'

/** Pages checked in this order when a search begins: the first one open is the origin. */
const ORIGIN_PAGES = ['trash', 'archive', 'reminders', 'notes', 'tags', 'templates', 'settings'] as const satisfies readonly (PanelPageKey &
  SearchOrigin)[]

export function searchOriginOf(open: Readonly<Partial<Record<PanelPageKey, boolean>>>): SearchOrigin {
  return ORIGIN_PAGES.find((page) => open[page] === true) ?? 'main'
}

/** The filters a reset restores. */
export interface SearchFilters {
  searchRangeStart: string
  searchRangeEnd: string
  searchSelectedPriorities: number[]
  searchSelectedTagIds: string[]
  searchSelectedNoteTagIds: string[]
  searchStatusFilter: string
  searchSelectedIds: string[]
}

export function emptySearchFilters(): SearchFilters {
  return {
    searchRangeStart: '',
    searchRangeEnd: '',
    searchSelectedPriorities: [],
    searchSelectedTagIds: [],
    searchSelectedNoteTagIds: [],
    searchStatusFilter: 'all',
    searchSelectedIds: [],
  }
}
