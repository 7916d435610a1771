// Moving the folded panel by its rail: the window follows along its edge, the rail stays inside the
// work area, and the place is stored when the grab ends.

import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createRailMover } from '../../src/panel/rail-mover'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { metricsAt, WORK } from './fake-docking'

let fake: FakeBridge
let mode: string
let stored: number[]
let saves: number

beforeEach(() => {
  fake = installFakeBridge()
  fake.answer('widget_metrics', metricsAt(WORK.workWidth - 62, 62))
  fake.answer('plugin:window|set_position', null)
  mode = 'rail'
  stored = []
  saves = 0
})

afterEach(() => removeFakeBridge())

const mover = () =>
  createRailMover({ dockMode: () => mode, storeRailTop: (top) => void stored.push(top), saveNow: () => void (saves += 1) })

const positions = () => fake.calls.filter((call) => call.cmd === 'plugin:window|set_position').map((call) => call.args.position)

describe('moving the folded rail', () => {
  // The window starts at top 100; without measured tabs the rail is 53 below it and 230 high.
  it.each([
    ['down a little', 40, { x: 1378, y: 140 }],
    ['past the bottom: the rail stays inside', 5000, { x: 1378, y: WORK.workTop + WORK.workHeight - 53 - 230 }],
    ['past the top: the rail reaches the top', -5000, { x: 1378, y: WORK.workTop - 53 }],
  ])('%s', async (_case, offset, position) => {
    await mover().moveTo(offset)
    expect(positions()).toEqual([position])
  })

  it('moves the top rail sideways within the work area', async () => {
    mode = 'top-rail'
    fake.answer('widget_metrics', { ...metricsAt(300, 480), top: WORK.workTop })
    await mover().moveTo(-1000)
    expect(positions()).toEqual([{ x: 0, y: WORK.workTop }])
  })

  it('measures every move from where the grab began and stores the rail top at the end', async () => {
    const rail = mover()
    await rail.moveTo(10)
    await rail.moveTo(20)
    expect(positions()).toEqual([
      { x: 1378, y: 110 },
      { x: 1378, y: 120 },
    ])
    await rail.finish()
    expect(stored).toEqual([100 + 53])
    expect(saves).toBe(1)
  })
})
