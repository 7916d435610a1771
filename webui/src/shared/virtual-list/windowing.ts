// The arithmetic of a virtualised list: where each row starts, which rows a scroll position shows,
// and the spacers that stand in for the rows left out. Pure, so the list component only measures.

/** Rows rendered beyond the visible ones, above and below. */
export const ROWS_ABOVE = 3
export const ROWS_BELOW = 4

/** Start offsets of every row plus the total as the last entry: prefix[i] is where row i begins. */
export function prefixSums(ids: readonly string[], heights: ReadonlyMap<string, number>, estimate: number): number[] {
  const prefix = new Array<number>(ids.length + 1)
  prefix[0] = 0
  for (let i = 0; i < ids.length; i++) prefix[i + 1] = prefix[i]! + (heights.get(ids[i]!) ?? estimate)
  return prefix
}

/** The row at position y: the first whose end lies beyond y, at most the last row (0 when empty). */
export function indexAt(prefix: readonly number[], y: number): number {
  const count = prefix.length - 1
  if (count <= 0) return 0
  let low = 0
  let high = count - 1
  while (low < high) {
    const mid = (low + high) >> 1
    if (prefix[mid + 1]! > y) high = mid
    else low = mid + 1
  }
  return low
}

export interface WindowRange {
  start: number
  /** Exclusive. */
  end: number
}

export function visibleWindow(prefix: readonly number[], scrollTop: number, viewport: number): WindowRange {
  const count = prefix.length - 1
  if (count <= 0) return { start: 0, end: 0 }
  const total = prefix[count]!
  const top = Math.min(scrollTop, Math.max(0, total - viewport))
  return {
    start: Math.max(0, indexAt(prefix, top) - ROWS_ABOVE),
    end: Math.min(count, indexAt(prefix, top + viewport) + ROWS_BELOW),
  }
}

export type RenderedPiece = { kind: 'row'; index: number } | { kind: 'spacer'; key: string; height: number }

/**
 * The window's rows plus the kept ones (pinned, focused) in index order, each preceded by a spacer
 * for the gap before it, and a spacer for what remains after the last. Spacers of no height are left out.
 */
export function renderedPieces(prefix: readonly number[], range: WindowRange, kept: readonly number[]): RenderedPiece[] {
  const count = prefix.length - 1
  const indices = new Set<number>()
  for (let i = range.start; i < range.end; i++) indices.add(i)
  for (const index of kept) if (index >= 0 && index < count) indices.add(index)
  const sorted = [...indices].sort((a, b) => a - b)
  const pieces: RenderedPiece[] = []
  let at = 0
  for (const index of sorted) {
    const gap = prefix[index]! - at
    // The spacer above the first row keeps its key while the window moves, so scrolling resizes it
    // instead of replacing it.
    if (gap > 0) pieces.push({ kind: 'spacer', key: pieces.length === 0 ? 'top' : `before-${index}`, height: gap })
    pieces.push({ kind: 'row', index })
    at = prefix[index + 1]!
  }
  const rest = (prefix[count] ?? 0) - at
  if (rest > 0) pieces.push({ kind: 'spacer', key: 'after', height: rest })
  return pieces
}

/** The scroll position that brings a row into view, or null when it is already in view. */
export function revealScrollTop(
  rowTop: number,
  rowBottom: number,
  scrollTop: number,
  viewport: number,
): number | null {
  if (rowTop < scrollTop) return rowTop
  if (rowBottom > scrollTop + viewport) return rowBottom - viewport
  return null
}

/** fullyVisible of a viewport report: the count when all fits, else the row at the viewport's height. */
export function fullyVisibleCount(prefix: readonly number[], viewport: number): number {
  const count = prefix.length - 1
  if ((prefix[count] ?? 0) <= viewport) return count
  return indexAt(prefix, viewport)
}
