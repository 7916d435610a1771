// Resizing the side rail's tabs by their outer edge or by keyboard. While the pointer drags, the
// window keeps its size and the native overlay previews the tabs at the proposed width; on release
// the width is applied (per tab in the content width mode, through the docking controller in the
// fixed mode) and the preview closes once the resized tabs are painted. Keys apply at once.
// Framework-free: the rail's composable wires it to Vue and the DOM events.

import { collectRailPreviewRows, type MeasuredRailRow } from './preview-rows'
import { PREVIEW_FAILED_WARNING, PreviewSender, requestRailWidthPreview } from './preview-request'
import type { DockingSettings } from '../docking/types'
import {
  contentWidthLimit,
  dragStart,
  fixedMaximum,
  fixedStartWidth,
  keyboardWidth,
  proposedWidth,
  RAIL_WIDTH_MAX,
} from './rules'

/** The window settings the rail's width lives in (the store's object, changed in place). */
export type RailWidthSettings = DockingSettings

/** The per-tab widths of the content width mode, as stored. */
function tabWidths(settings: RailWidthSettings): Record<string, number> {
  const stored = settings.sideRailTabWidths
  return stored !== null && typeof stored === 'object' ? (stored as Record<string, number>) : {}
}

export interface RailWidthContext {
  settings: RailWidthSettings
  rail: () => HTMLElement | null
  /** The docking controller's rail-width change; without it the rail cannot be resized. */
  resize?: (width: number) => Promise<unknown>
  saveWindowSettings: () => void
  /** Asks the shell to measure the rail again and settle the window's interactive region. */
  settleRegion: () => Promise<unknown> | void
  warn: (text: string, reason: unknown) => void
  nextRender: () => Promise<unknown>
  requestFrame?: (callback: () => void) => void
  sendPreview?: (width: number | undefined, growsRight: boolean, rows: readonly MeasuredRailRow[]) => Promise<void>
  screenAvailableWidth?: () => number | null
  /** The panel's width; while collapsed, its expanded width. */
  panelWidth?: () => number | null
}

/** What the rail renders from: elements carry `data-rail-preview-hidden` while the preview shows. */
export interface RailWidthState {
  previewShown: boolean
  /** In the content mode only the resized tab is hidden; null hides every marked element. */
  hiddenKey: string | null
  applying: boolean
}

interface Session {
  pointerId: number
  key: string
  element: HTMLElement
  startX: number
  startY: number
  startWidth: number
  maximum: number
  growsRight: boolean
  content: boolean
  rows: MeasuredRailRow[]
  active: boolean
  sender: PreviewSender
}

const RAIL_MODES = new Set(['rail', 'left-rail'])
const APPLY_FAILED_WARNING = 'rail width change failed'

export class RailWidthDrag {
  private session: Session | null = null
  private readonly frame: (callback: () => void) => void
  private readonly sendPreview: NonNullable<RailWidthContext['sendPreview']>

  constructor(
    private readonly context: RailWidthContext,
    readonly state: RailWidthState = { previewShown: false, hiddenKey: null, applying: false },
  ) {
    this.frame = context.requestFrame ?? ((callback) => void window.requestAnimationFrame(() => callback()))
    this.sendPreview = context.sendPreview ?? requestRailWidthPreview
  }

  /** Docked as a side rail, and the shell supplies the resize operation. */
  get resizable(): boolean {
    const mode = this.context.settings.dockMode
    return typeof mode === 'string' && RAIL_MODES.has(mode) && this.context.resize !== undefined
  }

  get growsRight(): boolean {
    return this.context.settings.dockMode === 'left-rail'
  }

  get contentMode(): boolean {
    return this.context.settings.sideRailWidthMode === 'content'
  }

  /** Whether the element of `key` stands hidden behind the preview. */
  hidden(key: string): boolean {
    return this.state.previewShown && (this.state.hiddenKey === null || this.state.hiddenKey === key)
  }

  /** The widest the width handle goes: the content width limit, or 144 in the fixed mode. */
  get keyboardMaximum(): number {
    return this.contentMode ? contentWidthLimit(this.context.settings.sideRailContentWidth) : RAIL_WIDTH_MAX
  }

  /** The width the handle reports: the tab's own in the content mode, else the rail's. */
  currentWidth(key = 'todo', element?: HTMLElement | null): number {
    const settings = this.context.settings
    if (this.contentMode) {
      const stored = tabWidths(settings)[key]
      if (typeof stored === 'number' && Number.isFinite(stored)) return stored
      const measured = element ? this.tabWidth(element) : null
      return measured ?? contentWidthLimit(settings.sideRailContentWidth)
    }
    return fixedStartWidth(settings)
  }

  pointerDown(event: PointerEvent, key: string, element: HTMLElement): void {
    if (event.button !== 0 || !this.resizable || this.state.applying || this.session || this.state.previewShown) return
    const rail = this.context.rail()
    if (!rail) return
    event.preventDefault()
    try {
      element.setPointerCapture(event.pointerId)
    } catch {
      // A pointer that is already gone cannot be captured; the drag then ends on its own.
    }
    const content = this.contentMode
    const growsRight = this.growsRight
    const startWidth = this.currentWidth(key, element)
    const maximum = content
      ? contentWidthLimit(this.context.settings.sideRailContentWidth)
      : fixedMaximum(startWidth, this.context.screenAvailableWidth?.() ?? screenAvailableWidth(), this.panelWidth())
    const rows = collectRailPreviewRows(rail, content ? element : null, growsRight)
    const session: Session = {
      pointerId: event.pointerId,
      key,
      element,
      startX: event.screenX,
      startY: event.screenY,
      startWidth,
      maximum,
      growsRight,
      content,
      rows,
      active: false,
      sender: new PreviewSender({
        send: async (width) => {
          await this.sendPreview(width, growsRight, rows)
          if (this.session === session || this.state.applying) this.showPreview(content ? key : null)
        },
        onFailure: (reason) => this.context.warn(PREVIEW_FAILED_WARNING, reason),
        requestFrame: this.frame,
      }),
    }
    this.session = session
  }

  pointerMove(event: PointerEvent): void {
    const session = this.session
    if (!session || event.pointerId !== session.pointerId) return
    const dx = event.screenX - session.startX
    if (!session.active) {
      const start = dragStart(dx, event.screenY - session.startY)
      if (start === 'wait') return
      if (start === 'cancel') {
        this.endSession()
        return
      }
      session.active = true
    }
    event.preventDefault()
    const width = proposedWidth(session.startWidth, dx, session.growsRight, session.maximum)
    if (width !== null) session.sender.propose(width)
  }

  /** The pointer is released: the final proposal is applied, or the session ends without effect. */
  async pointerUp(event: PointerEvent): Promise<void> {
    const session = this.session
    if (!session || event.pointerId !== session.pointerId) return
    const width = session.active
      ? proposedWidth(session.startWidth, event.screenX - session.startX, session.growsRight, session.maximum)
      : null
    this.endSession()
    if (width === null) {
      await this.closePreview(session)
      return
    }
    this.state.applying = true
    try {
      await this.apply(width, session.content ? session.key : null)
      await this.context.nextRender()
      await this.context.settleRegion()
      // Two more frames: the resized tabs are painted before the overlay goes.
      await this.frames(2)
    } catch (reason) {
      this.context.warn(APPLY_FAILED_WARNING, reason)
    } finally {
      await this.closePreview(session)
      this.state.applying = false
    }
  }

  /** The pointer was cancelled or its capture lost: no width changes. */
  async pointerCancel(event: PointerEvent): Promise<void> {
    const session = this.session
    if (!session || event.pointerId !== session.pointerId) return
    this.endSession()
    await this.closePreview(session)
  }

  /**
   * A key on the width handle (`key` "todo"), or Alt + Arrow on a focused tab in the content mode:
   * the width changes at once, without a preview. Answers whether the key was used.
   */
  async keyDown(event: KeyboardEvent, key = 'todo', element?: HTMLElement | null, onTab = false): Promise<boolean> {
    if (!this.resizable || this.state.applying || this.session) return false
    if (onTab && (!this.contentMode || !event.altKey || !['ArrowLeft', 'ArrowRight'].includes(event.key))) return false
    const current = this.currentWidth(key, element)
    const width = keyboardWidth(event.key, current, this.growsRight, this.keyboardMaximum)
    if (width === null) return false
    event.preventDefault()
    if (width === Math.round(current)) return true
    this.state.applying = true
    try {
      await this.apply(width, this.contentMode ? key : null)
    } catch (reason) {
      this.context.warn(APPLY_FAILED_WARNING, reason)
    } finally {
      this.state.applying = false
    }
    return true
  }

  private async apply(width: number, key: string | null): Promise<void> {
    if (key !== null) {
      const settings = this.context.settings
      settings.sideRailTabWidths = { ...tabWidths(settings), [key]: width }
      this.context.saveWindowSettings()
      return
    }
    await this.context.resize?.(width)
  }

  private showPreview(hiddenKey: string | null): void {
    this.state.previewShown = true
    this.state.hiddenKey = hiddenKey
  }

  private endSession(): void {
    const session = this.session
    if (!session) return
    this.session = null
    try {
      if (session.element.hasPointerCapture?.(session.pointerId)) session.element.releasePointerCapture(session.pointerId)
    } catch {
      // Released already.
    }
  }

  /** Closes the overlay after every preview still on its way, so none of them reopens it. */
  private async closePreview(session: Session): Promise<void> {
    await session.sender.settled()
    if (session.sender.shown && !session.sender.failed) {
      try {
        await this.sendPreview(undefined, session.growsRight, [])
      } catch (reason) {
        this.context.warn(PREVIEW_FAILED_WARNING, reason)
      }
    }
    this.state.previewShown = false
    this.state.hiddenKey = null
  }

  private tabWidth(element: HTMLElement): number | null {
    const button = element.tagName === 'BUTTON' ? element : element.querySelector('button')
    const width = button?.getBoundingClientRect().width ?? 0
    return width > 0 ? Math.round(width) : null
  }

  private panelWidth(): number | null {
    if (this.context.panelWidth) return this.context.panelWidth()
    const settings = this.context.settings
    if (settings.isCollapsed) return settings.expandedWidth ?? settings.width ?? null
    return window.innerWidth
  }

  private frames(count: number): Promise<void> {
    return new Promise((resolve) => {
      const step = (left: number) => (left === 0 ? resolve() : this.frame(() => step(left - 1)))
      step(count)
    })
  }
}

function screenAvailableWidth(): number | null {
  const width = typeof screen === 'undefined' ? NaN : screen.availWidth
  return Number.isFinite(width) && width > 0 ? width : null
}
