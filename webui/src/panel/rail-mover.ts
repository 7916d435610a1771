// Moving the folded panel along its screen edge by its rail: the window follows the grab, keeping
// the rail's tabs inside the work area, and the new place is stored when the grab ends.

import { setWindowPosition, widgetMetrics, type WidgetMetrics } from '../bridge'
import { clamp, railMeasure } from './docking/rules'
import type { RailMover } from './rail/use-rail-move'
import { railTabBoxes } from './region/rail-dom'

export interface RailMoverHost {
  dockMode(): string
  /** Stores the rail's physical top after a move of a side rail. */
  storeRailTop(physicalTop: number): void
  saveNow(): void
}

export function createRailMover(host: RailMoverHost): RailMover {
  let start: WidgetMetrics | null = null

  return {
    async moveTo(offset) {
      start ??= await widgetMetrics('main')
      const m = start
      if (host.dockMode() === 'top-rail') {
        const left = clamp(m.left + offset, m.workLeft, m.workLeft + m.workWidth - m.width)
        await setWindowPosition(left, m.top)
        return
      }
      const rail = railMeasure(railTabBoxes(), window.innerHeight)
      const top = clamp(m.top + offset, m.workTop - rail.top, m.workTop + m.workHeight - rail.top - rail.height)
      await setWindowPosition(m.left, top)
    },
    async finish() {
      start = null
      const m = await widgetMetrics('main')
      if (host.dockMode() !== 'top-rail') {
        const rail = railMeasure(railTabBoxes(), window.innerHeight)
        host.storeRailTop(m.physicalTop + rail.top * m.scaleFactor)
      }
      host.saveNow()
    },
  }
}
