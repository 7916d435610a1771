import { describe, expect, it } from 'vitest'
import {
  fullyVisibleCount,
  indexAt,
  prefixSums,
  renderedPieces,
  revealScrollTop,
  visibleWindow,
} from '../../src/shared/virtual-list/windowing'

const ids = (n: number) => Array.from({ length: n }, (_, i) => `t${i}`)

describe('prefix sums and index lookup', () => {
  it('uses measured heights where known and the estimate elsewhere', () => {
    expect(prefixSums(ids(4), new Map([['t1', 100]]), 40)).toEqual([0, 40, 140, 180, 220])
  })

  it.each([
    [0, 0],
    [39.9, 0],
    [40, 1],
    [139, 1],
    [140, 2],
    [219, 3],
    [10_000, 3],
  ])('position %d is in row %d', (y, index) => {
    expect(indexAt(prefixSums(ids(4), new Map([['t1', 100]]), 40), y)).toBe(index)
  })

  it('answers row 0 for an empty list', () => {
    expect(indexAt([0], 50)).toBe(0)
  })
})

describe('the rendered window of 200 rows of 42 px in a 320 px viewport', () => {
  const prefix = prefixSums(ids(200), new Map(), 42)

  it.each([
    ['at the top', 0, { start: 0, end: 11 }],
    ['three rows down keeps three above', 126, { start: 0, end: 14 }],
    ['in the middle', 4200, { start: 97, end: 111 }],
    ['past the end is clamped to the last screen', 99_999, { start: 189, end: 200 }],
  ])('%s', (_, scrollTop, range) => {
    expect(visibleWindow(prefix, scrollTop, 320)).toEqual(range)
  })

  it('renders the visible rows plus seven when the viewport ends on a row boundary', () => {
    // 336 px shows rows 100..107 exactly; row 108 starts at the bottom edge.
    expect(visibleWindow(prefix, 4200, 336)).toEqual({ start: 97, end: 112 })
  })
})

describe('rendered pieces', () => {
  const prefix = prefixSums(ids(20), new Map(), 10)
  const shape = (pieces: ReturnType<typeof renderedPieces>) =>
    pieces.map((p) => (p.kind === 'row' ? p.index : `~${p.height}`))

  it('surrounds the window with spacers that sum to the total', () => {
    const pieces = renderedPieces(prefix, { start: 5, end: 8 }, [])
    expect(shape(pieces)).toEqual(['~50', 5, 6, 7, '~120'])
  })

  it('keeps pinned and focused rows in index order with a spacer before each', () => {
    const pieces = renderedPieces(prefix, { start: 5, end: 7 }, [18, 1, 6, 99])
    expect(shape(pieces)).toEqual(['~10', 1, '~30', 5, 6, '~110', 18, '~10'])
  })

  it('has no spacer where rows touch the ends', () => {
    expect(shape(renderedPieces(prefix, { start: 0, end: 20 }, []))).toEqual(ids(20).map((_, i) => i))
  })
})

describe('reveal and viewport report', () => {
  it.each([
    ['above the viewport scrolls to its top', 100, 140, 200, 300, 100],
    ['below the viewport brings its bottom to the bottom', 600, 640, 200, 300, 340],
    ['inside the viewport stays', 250, 290, 200, 300, null],
  ])('a row %s', (_, top, bottom, scrollTop, viewport, expected) => {
    expect(revealScrollTop(top, bottom, scrollTop, viewport)).toBe(expected)
  })

  it('counts all rows when everything fits, else names the row at the viewport height', () => {
    expect(fullyVisibleCount(prefixSums(ids(5), new Map(), 40), 320)).toBe(5)
    expect(fullyVisibleCount(prefixSums(ids(50), new Map(), 40), 320)).toBe(8)
  })
})
