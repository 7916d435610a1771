// The side rail's layout rules: how many note tabs it shows, how titles are cut, how tall the
// scrolling note list is, how wide a top-rail tab is, and which tabs a long list renders. Pure
// functions over numbers and titles, so the rail component only measures and draws.

import { codePointLength, firstCodePoints } from '../../model/note-text'

/** A place on the rail: the to-do tab, a note tab, the library or the add button. */
export type RailKey = 'todo' | 'library' | 'add' | `note:${string}`

export const DEFAULT_RAIL_TAB_COUNT = 10
/** The to-do tab and the two buttons take three of the rail's places. */
const FIXED_PLACES = 3
/** From this many note tabs on, only the visible ones (and a few around them) are rendered. */
export const RAIL_VIRTUAL_THRESHOLD = 80
export const RAIL_VIRTUAL_OVERSCAN = 3
const SIDE_TITLE_LIMIT = 4
const TITLE_LIMIT = 20

/** The rail's place count from the settings: 3 to 20, else the default. */
export function railTabCount(value: unknown): number {
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 3 || value > 20) return DEFAULT_RAIL_TAB_COUNT
  return value
}

/** How many note tabs the rail offers; 0 hides them. */
export function visibleNoteTabCount(tabCount: unknown): number {
  return Math.max(0, railTabCount(tabCount) - FIXED_PLACES)
}

/** The title a side-rail tab shows: the first four characters and "..." when longer (not in the top rail, not with custom widths). */
export function railTabLabel(title: string, cut: boolean): string {
  if (!cut || codePointLength(title) <= SIDE_TITLE_LIMIT) return title
  return `${firstCodePoints(title, SIDE_TITLE_LIMIT)}...`
}

export type TitleLength = 'short' | 'long' | 'normal'

/** 1 to 3 characters count as short, more than 4 as long. */
export function titleLength(title: string): TitleLength {
  const length = codePointLength(title)
  if (length >= 1 && length <= 3) return 'short'
  if (length > SIDE_TITLE_LIMIT) return 'long'
  return 'normal'
}

/**
 * Height of the side rail's note list: the largest whole number of tabs (each tab plus its gap,
 * less the last gap) that fits into `space`, and at most `count` tabs.
 */
export function sideListHeight(space: number, tabHeight: number, gap: number, count: number): number {
  if (count <= 0 || tabHeight <= 0) return 0
  const step = tabHeight + gap
  const fitting = Math.floor((Math.max(0, space) + gap) / step)
  const tabs = Math.max(0, Math.min(count, fitting))
  return tabs === 0 ? 0 : tabs * step - gap
}

/** The width of a top-rail tab for `title`: 6 per ASCII and 11 per other character, times the text scale, held to 64..104 × scale. */
export function topRailTabWidth(title: string, scale: number, textScale: number): number {
  let width = 0
  for (const char of title) width += (char.codePointAt(0)! < 0x80 ? 6 : 11) * textScale
  width += 16 * scale
  return Math.min(104 * scale, Math.max(64 * scale, width))
}

export interface RailWindow {
  /** Index of the first and one past the last rendered tab of the continuous run. */
  start: number
  end: number
  /** Tabs outside the run that stay rendered (the active tab, the tab with an open menu), with their offsets. */
  pinned: { index: number; offset: number }[]
  /** Space before the run and after it, so the list keeps its scroll size. */
  before: number
  after: number
}

/**
 * Which tabs of the given sizes (each followed by `gap`) a list scrolled to `offset` with `viewport`
 * px renders: all of them up to the threshold, else the visible ones plus three on each side and
 * the pinned indexes.
 */
export function railWindow(sizes: readonly number[], gap: number, offset: number, viewport: number, pinned: readonly number[]): RailWindow {
  const count = sizes.length
  if (count <= RAIL_VIRTUAL_THRESHOLD) return { start: 0, end: count, pinned: [], before: 0, after: 0 }
  const top = Math.max(0, offset)
  const bottom = top + Math.max(0, viewport)
  const starts: number[] = []
  let position = 0
  for (const size of sizes) {
    starts.push(position)
    position += size + gap
  }
  const total = Math.max(0, position - gap)
  let first = starts.findIndex((start, index) => start + sizes[index]! > top)
  if (first < 0) first = count - 1
  let last = first
  while (last + 1 < count && starts[last + 1]! < bottom) last += 1
  const start = Math.max(0, first - RAIL_VIRTUAL_OVERSCAN)
  const end = Math.min(count, last + 1 + RAIL_VIRTUAL_OVERSCAN)
  const outside = [...new Set(pinned)]
    .filter((index) => index >= 0 && index < count && (index < start || index >= end))
    .sort((a, b) => a - b)
    .map((index) => ({ index, offset: starts[index]! }))
  const before = starts[start]!
  const after = end < count ? total - starts[end]! + gap : 0
  return { start, end, pinned: outside, before, after }
}

/** The scroll offset that lands on a whole tab: the nearest multiple of one tab and its gap. */
export function snapToWholeTab(offset: number, extent: number, gap: number): number {
  const step = extent + gap
  return step > 0 ? Math.max(0, Math.round(offset / step) * step) : 0
}

export function badgeTooltip(reminders: number, replies: number): string {
  return `${reminders} 条待办提醒 · ${replies} 条反馈新回复`
}

/** The most characters a tab's name may have; the store's check says so in words. */
export const RENAME_LIMIT = TITLE_LIMIT
export const RENAME_HELP = '使用简短、容易辨认的名称'

/** Whether `targetPinned` lies in the same pinned group as the dragged tab: pinned tabs move only among pinned ones. */
export function samePinGroup(draggedPinOrder: number, targetPinOrder: number): boolean {
  return draggedPinOrder > 0 === targetPinOrder > 0
}

/** `before` when the pointer is above (or left of, in the top rail) the target's middle. */
export function dropPlacement(pointer: number, start: number, size: number): 'before' | 'after' {
  return pointer < start + size / 2 ? 'before' : 'after'
}
