import { describe, expect, it } from 'vitest'
import {
  contentWidthLimit,
  dragStart,
  fixedMaximum,
  fixedStartWidth,
  keyboardWidth,
  proposedWidth,
} from '../../../src/panel/rail-width/rules'

describe('starting a resize from an edge', () => {
  it.each([
    [3, 3, 'wait'],
    [4, -2, 'wait'],
    [5, 0, 'resize'],
    [-4, 3, 'resize'],
    [3, 4, 'cancel'],
    [0, -6, 'cancel'],
    [4, 4, 'cancel'], // a diagonal is not more horizontal than vertical
  ] as const)('moved (%d, %d): %s', (dx, dy, outcome) => {
    expect(dragStart(dx, dy)).toBe(outcome)
  })
})

describe('the proposed width', () => {
  it.each([
    // start, dx, growsRight, maximum, proposal
    [60, 30, true, 144, 90],
    [60, 30, false, 144, 48], // docked right, moving right narrows (30, clamped)
    [60, -30, false, 144, 90],
    [60, 1.5, true, 144, null], // under 2 px
    [60, 200, true, 100, 100], // capped at the maximum
    [60, -200, true, 144, 48],
    [60.4, 0.5, true, 144, null],
    [60.4, 2.2, true, 144, 63],
    [60, -2.4, true, 144, 58],
  ])('start %d moved %d (grows right %s, max %d) → %s', (start, dx, growsRight, maximum, proposal) => {
    expect(proposedWidth(start, dx, growsRight, maximum)).toBe(proposal)
  })

  it('a proposal that rounds back to the start counts as none', () => {
    expect(proposedWidth(60, 2, true, 144)).toBe(62)
    expect(proposedWidth(48, -10, true, 144)).toBeNull() // clamped back to 48
    expect(proposedWidth(144, 10, true, 144)).toBeNull()
  })
})

describe('widths and limits', () => {
  it.each([
    [undefined, 100, 56],
    [undefined, 150, 84],
    [72, 150, 72],
    [Number.NaN, undefined, 56],
  ])('start width with stored %s and tab size %s %% is %d', (stored, percent, width) => {
    expect(fixedStartWidth({ sideRailWidth: stored, railTabSizePercent: percent })).toBe(width)
  })

  it.each([
    [60, 1920, 480, 144],
    [60, 560, 480, 140],
    [60, 500, 480, 80],
    [60.7, 400, 480, 60], // no room: the start, floored
    [60, null, 480, 144],
  ])('fixed maximum from %d on a %s screen beside a %d panel is %d', (start, screen, panel, maximum) => {
    expect(fixedMaximum(start, screen, panel)).toBe(maximum)
  })

  it.each([
    [undefined, 144],
    [30, 48],
    [99.6, 100],
    [500, 144],
  ])('content width limit of %s is %d', (stored, limit) => {
    expect(contentWidthLimit(stored)).toBe(limit)
  })
})

describe('keyboard steps', () => {
  it.each([
    ['ArrowRight', 60, true, 144, 64],
    ['ArrowLeft', 60, true, 144, 56],
    ['ArrowLeft', 60, false, 144, 64],
    ['ArrowRight', 60, false, 144, 56],
    ['ArrowRight', 142, true, 144, 144],
    ['ArrowRight', 100, true, 102, 102],
    ['ArrowLeft', 50, true, 144, 48],
    ['Home', 100, true, 144, 48],
    ['End', 60, false, 120, 120],
    ['ArrowUp', 60, true, 144, null],
    ['Enter', 60, true, 144, null],
  ])('%s from %d (grows right %s, max %d) → %s', (key, current, growsRight, maximum, width) => {
    expect(keyboardWidth(key, current, growsRight, maximum)).toBe(width)
  })
})
