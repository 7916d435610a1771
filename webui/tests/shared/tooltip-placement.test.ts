import { describe, expect, it } from 'vitest'
import {
  fullTitleBounds,
  fullTitleLimits,
  hintBounds,
  placeFullTitle,
  placeHint,
} from '../../src/shared/tooltips/placement'

const box = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom })

describe('full task title placement inside a panel at 0,0 – 400×700', () => {
  const bounds = fullTitleBounds(box(0, 0, 400, 700), 1280)

  it('insets the panel by 12 px at the sides and 8 px above and below, with a 300 px width limit', () => {
    expect(bounds).toEqual(box(12, 8, 388, 692))
    expect(fullTitleLimits(bounds)).toEqual({ maxWidth: 300, maxHeight: 684 })
    expect(fullTitleLimits(box(12, 8, 12, 100)).maxWidth).toBe(1)
  })

  it.each([
    ['below its element', box(40, 100, 200, 120), { left: 40, top: 125 }],
    ['above when it would leave the bottom', box(40, 640, 200, 660), { left: 40, top: 575 }],
    ['moved left to stay inside', box(300, 100, 380, 120), { left: 88, top: 125 }],
    ['clamped to the top when it fits neither way', box(40, 20, 200, 680), { left: 40, top: 8 }],
  ])('%s', (_, element, expected) => {
    expect(placeFullTitle(element, { width: 300, height: 60 }, bounds)).toEqual(expected)
  })

  it('keeps the left edge at least 12 px from the window for a panel at the far left', () => {
    expect(fullTitleBounds(box(-50, 0, 300, 700), 1280).left).toBe(12)
  })
})

describe('hint placement in a 1280×800 viewport', () => {
  const viewport = { width: 1280, height: 800 }
  const { bounds } = hintBounds(viewport, null)
  const label = { width: 100, height: 24 }

  it.each([
    ['centred below', box(500, 100, 540, 130), false, { left: 470, top: 137 }],
    ['above near the bottom', box(500, 760, 540, 790), false, { left: 470, top: 729 }],
    ['kept 8 px from the left edge', box(0, 100, 20, 130), false, { left: 8, top: 137 }],
    ['the rail add button always above', box(500, 100, 540, 130), true, { left: 470, top: 69 }],
    ['above but never over the top edge', box(500, 10, 540, 30), true, { left: 470, top: 8 }],
  ])('%s', (_, element, above, expected) => {
    expect(placeHint(element, label, bounds, 800, above)).toEqual(expected)
  })

  it('keeps hints of a docked rail inside its panel and at most 220 px wide', () => {
    expect(hintBounds(viewport, box(1200, 0, 1280, 800))).toEqual({ bounds: box(1208, 8, 1272, 792), maxWidth: 64 })
    expect(hintBounds(viewport, box(0, 0, 400, 800)).maxWidth).toBe(220)
    expect(hintBounds(viewport, null).maxWidth).toBeNull()
  })
})
