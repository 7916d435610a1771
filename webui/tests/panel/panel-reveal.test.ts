// Revealing the panel: the first reveal creates the docking controller (three attempts, 200 ms and
// 400 ms apart, each failure reported), honours the native side's "keep hidden", and shows the
// window itself when the native side cannot; later reveals expand through the controller.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { currentDockingController } from '../../src/panel/docking'
import { createPanelDocking } from '../../src/panel/panel-docking'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'
import { dockedRight } from './fake-docking'

let fake: FakeBridge
let geometry: number

function docking() {
  return createPanelDocking({
    settings: () => ({ dockMode: 'rail', isSideDocked: true, isSideDockExpanded: true, width: 480, height: 680 }),
    save: () => undefined,
    isBlocked: () => false,
    afterGeometry: () => void (geometry += 1),
  })
}

const called = (cmd: string) => fake.calls.filter((call) => call.cmd === cmd)

/** A native side that docks: metrics of a panel at the right edge, every window call answered. */
function answerDocking(): void {
  fake.answer('configure_window_policy', null)
  fake.answer('widget_metrics', { ...dockedRight(), cursorInside: true })
  fake.answer('dock_window', dockedRight())
  for (const op of ['set_size', 'set_min_size', 'set_position', 'show']) fake.answer(`plugin:window|${op}`, null)
  fake.answer('plugin:window|scale_factor', 1)
  fake.answer('plugin:window|outer_size', { width: 480, height: 680 })
  fake.answer('plugin:window|is_visible', true)
}

beforeEach(() => {
  vi.useFakeTimers()
  fake = installFakeBridge()
  geometry = 0
  fake.answer('main_lifecycle_problem', null)
  fake.answer('focus_main', null)
})

afterEach(() => {
  currentDockingController.value?.dispose()
  currentDockingController.value = null
  removeFakeBridge()
  vi.useRealTimers()
})

describe('the first reveal', () => {
  it('tries the controller three times, 200 ms and 400 ms apart, reporting each failure, then shows the window', async () => {
    fake.answer('prepare_main_for_startup', true)
    fake.fail('configure_window_policy', '窗口不存在：main')
    fake.answer('show_main_after_startup', false)
    fake.answer('plugin:window|show', null)
    const reveal = docking().reveal(false)
    const problems = () => called('main_lifecycle_problem').length
    await vi.advanceTimersByTimeAsync(0)
    expect(problems()).toBe(1)
    await vi.advanceTimersByTimeAsync(199)
    expect(problems()).toBe(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(problems()).toBe(2)
    await vi.advanceTimersByTimeAsync(399)
    expect(problems()).toBe(2)
    await vi.advanceTimersByTimeAsync(1)
    await reveal
    expect(called('main_lifecycle_problem').map((call) => call.args)).toEqual([{ stage: 'startup' }, { stage: 'startup' }, { stage: 'startup' }])
    expect(called('plugin:window|show')).toHaveLength(1)
    expect(currentDockingController.value).toBeNull()
    // A failed start leaves the engine's policy as not transitioning.
    expect(called('configure_window_policy').at(-1)?.args).toMatchObject({ transitioning: false })
  })

  it('stops when the native side keeps the window hidden', async () => {
    fake.answer('prepare_main_for_startup', false)
    await docking().reveal(false)
    expect(called('configure_window_policy')).toEqual([])
    expect(called('show_main_after_startup')).toEqual([])
  })

  it('shares one run between concurrent first reveals and creates one controller', async () => {
    answerDocking()
    fake.answer('prepare_main_for_startup', true)
    fake.answer('show_main_after_startup', true)
    const panel = docking()
    const first = panel.reveal(true)
    const second = panel.reveal(true)
    await vi.advanceTimersByTimeAsync(1000)
    await Promise.all([first, second])
    expect(called('prepare_main_for_startup')).toEqual([{ cmd: 'prepare_main_for_startup', args: { forceReveal: true } }])
    expect(currentDockingController.value).not.toBeNull()
    expect(called('plugin:window|show')).toEqual([])
    expect(geometry).toBeGreaterThan(0)
  })
})

describe('later reveals', () => {
  it('hold the panel for the activation, bring the window forward and expand', async () => {
    answerDocking()
    fake.answer('prepare_main_for_startup', true)
    fake.answer('show_main_after_startup', true)
    const panel = docking()
    const first = panel.reveal(false)
    await vi.advanceTimersByTimeAsync(1000)
    await first
    fake.calls.length = 0
    const again = panel.reveal(true)
    await vi.advanceTimersByTimeAsync(1000)
    await again
    expect(called('focus_main')).toHaveLength(1)
    expect(called('configure_window_policy').some((call) => call.args.suspended === true)).toBe(true)
  })
})
