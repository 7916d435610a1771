// What the shell hands the side rail: expanding a folded panel before a tab's context menu, the
// rail-width change through the docking controller (and forgetting a custom width), settling the
// clickable region after a width change, and moving the folded rail along its edge.

import { errorText } from '../bridge'
import type { DockingController, DockingSettings } from './docking'
import type { RailKey } from './rail/rail-layout'
import type { RailMover } from './rail/use-rail-move'

export const RAIL_WIDTH_FAILED_TITLE = '未能调整页签宽度'
export const RAIL_WIDTH_FAILED_TEXT = '请重新拖动页签边缘'

export interface RailInputsHost {
  settings(): DockingSettings
  collapsed(): boolean
  controller(): DockingController | null
  /** Expands the folded panel; failures are the host's to report. */
  revealPanel(): Promise<unknown>
  scheduleWindowSave(): void
  /** Measures the rail again and applies the window's clickable region at once. */
  settleRegion(): void
  toast(title: string, message: string): void
  moveRail: RailMover
}

export interface RailInputs {
  prepareContext: (key: RailKey) => Promise<boolean>
  resizeWidth?: (width: number) => Promise<unknown>
  resetWidth: (key: RailKey) => Promise<void>
  settleWidthPreview: () => void
  moveRail: RailMover
}

/** The rail's inputs; without a docking controller its width cannot be dragged. */
export function railInputs(host: RailInputsHost): RailInputs {
  const controller = host.controller()

  async function changeWidth(handle: DockingController, width: number | null): Promise<void> {
    try {
      await handle.setSideRailWidth(width)
    } catch (failure) {
      host.toast(RAIL_WIDTH_FAILED_TITLE, width === null ? errorText(failure) : RAIL_WIDTH_FAILED_TEXT)
      throw failure
    }
  }

  return {
    async prepareContext() {
      if (!host.collapsed() || !host.controller()) return true
      await host.revealPanel()
      return !host.collapsed()
    },
    ...(controller ? { resizeWidth: (width: number) => changeWidth(controller, width) } : {}),
    async resetWidth(key) {
      const settings = host.settings()
      if (settings.sideRailWidthMode === 'content') {
        const own = settings.sideRailTabWidths
        if (own === null || typeof own !== 'object' || !(key in own)) return
        const rest = { ...(own as Record<string, number>) }
        delete rest[key]
        settings.sideRailTabWidths = rest
        host.scheduleWindowSave()
        return
      }
      const handle = host.controller()
      if (handle) await changeWidth(handle, null).catch(() => undefined)
    },
    settleWidthPreview: () => host.settleRegion(),
    moveRail: host.moveRail,
  }
}
