// The tag selector's list: which tags a search shows and in which order, how tall the list is, and
// what it says when nothing is listed.

import type { SelectableTag } from './types'

export function tagSearchLimit(selectionOnly: boolean): number {
  return selectionOnly ? 30 : 20
}

/** Tags by sort order, kept when the trimmed search occurs in the name, ignoring case. */
export function visibleTags<T extends SelectableTag>(tags: readonly T[], search: string): T[] {
  const needle = search.trim().toLocaleLowerCase()
  return [...tags]
    .sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0))
    .filter((tag) => needle === '' || tag.name.toLocaleLowerCase().includes(needle))
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value))
}

/** Pixel height of the options area for the number of tags. */
export function tagOptionsHeight(tagCount: number, single: boolean, selectionOnly: boolean): number {
  if (selectionOnly) return clamp((tagCount + 1) * 40, 96, 210)
  return clamp((tagCount + (single ? 1 : 0)) * 30, 60, 210)
}

export function tagEmptyText(emptyText: string, search: string): string {
  if (emptyText) return emptyText
  return search.trim() ? '没有匹配的标签，可添加新标签' : '还没有标签，可在上方添加'
}
