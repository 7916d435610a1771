// The docking controller's vocabulary: the dock state of the page, the window settings it keeps in
// step with the native window, the handle the shell and the rail drive it through, and the port to
// the native side (dock commands and the page's own window), which tests replace with a fake.

import type { DockWindowRequest, WidgetMetrics, WindowPolicyRequest } from '../../bridge'

export type { DockWindowRequest, WidgetMetrics, WindowPolicyRequest }

export type DockState = 'free' | 'docked-expanded' | 'docked-collapsed'
export type DockMode = 'rail' | 'left-rail' | 'top-rail' | 'top-hidden' | 'right-hidden' | 'left-hidden'
export type SideRailWidthMode = 'fixed' | 'content'

export const DOCK_MODES: readonly DockMode[] = ['rail', 'left-rail', 'top-rail', 'top-hidden', 'right-hidden', 'left-hidden']

/** The window settings the controller reads and writes in place (the store's settings object). */
export interface DockingSettings {
  dockMode?: unknown
  railOffset?: number
  railTabSizePercent?: unknown
  uiScalePercent?: unknown
  isAutoSideCollapseEnabled?: boolean
  isPinnedExpanded?: boolean
  isCollapsed?: boolean
  isSideDocked?: boolean
  isSideDockExpanded?: boolean
  width?: number
  height?: number
  expandedWidth?: number
  expandedHeight?: number
  left?: number
  top?: number
  physicalLeft?: number
  physicalTop?: number
  railPhysicalTop?: number
  topRailOffset?: number
  topRailUserSized?: boolean
  topRailAnchor?: unknown
  sideRailWidthMode?: unknown
  sideRailWidth?: unknown
  sideRailContentWidth?: unknown
  sideRailTabWidths?: unknown
  pauseEdgeFullscreen?: boolean
  [key: string]: unknown
}

export interface Size {
  width: number
  height: number
}

/** What the controller needs of the native side; every call may reject with a failure text. */
export interface DockingPort {
  configureWindowPolicy(policy: WindowPolicyRequest): Promise<void>
  widgetMetrics(): Promise<WidgetMetrics>
  dockWindow(request: DockWindowRequest): Promise<WidgetMetrics>
  autoCollapseWindow(enabled: boolean): Promise<boolean>
  /** The page's own window; sizes in logical points. */
  scaleFactor(): Promise<number>
  outerSize(): Promise<Size>
  innerSize(): Promise<Size>
  setSize(size: Size): Promise<void>
  setMinSize(size: Size): Promise<void>
  setPosition(left: number, top: number): Promise<void>
  setPhysicalPosition(left: number, top: number): Promise<void>
  isVisible(): Promise<boolean>
  /** Native events; each returns the function that stops listening. */
  onEvent(event: DockingEvent, handler: () => void): () => void
}

export type DockingEvent =
  | 'main-window-move-finished'
  | 'main-window-resize-finished'
  | 'native-window-collapsed'
  | 'native-window-expanded'
  | 'window-moved'
  | 'window-resized'

export interface DockingOptions {
  settings: DockingSettings
  /** Schedules a save of the window settings. */
  save: () => void
  /** True while an editor, dialog, recording or similar keeps the panel open. */
  isBlocked: () => boolean
  restoreGeometry?: boolean
  /** Called after every geometry change (the region tracker's forced update). */
  afterGeometry?: () => void
  /** Whether the window's top lies within 1 physical pixel of its work area's top. */
  onTopEdge?: (atTop: boolean) => void
  startHidden?: boolean
  /** The native side; defaults to the shell's commands (none outside the shell). */
  port?: DockingPort
  /** The page: its viewport, the side rail's tab boxes and one render. Defaults to the document. */
  page?: DockingPage
}

/** What the controller reads of its own page; tests give a fixed one. */
export interface DockingPage {
  viewportWidth(): number
  viewportHeight(): number
  devicePixelRatio(): number
  /** The side rail's tab boxes cut to their tab strip; empty when there is no rail. */
  railTabRects(): Array<{ top: number; bottom: number }>
  /** The side rail element's box, or null. */
  railBox(): { left: number; width: number } | null
  nextRender(): Promise<void>
  setRailWidthStyle(width: number | null): void
  setLayoutPending(panelWidth: number | null): void
  dispatch(event: string, detail?: unknown): void
  listen(event: string, handler: (detail: unknown) => void): () => void
}

/** The handle the shell and the rail use. Every operation is safe to call at any time. */
export interface DockingController {
  readonly state: () => DockState
  geometryChanging(): boolean
  dispose(): void
  pointerEntered(): void
  pointerLeft(): void
  setInteractionBlocked(blocked: boolean): void
  setResizeEdgeHovered(hovered: boolean): void
  setEditingBlocked(blocked: boolean): void
  setUiBlocked(blocked: boolean): void
  setAutoCollapse(on: boolean): Promise<void>
  setDockMode(mode: string): Promise<void>
  /** null returns to the default fixed width; otherwise clamped and rounded to 48..144. */
  setSideRailWidth(width: number | null): Promise<void>
  setSideRailWidthMode(mode: SideRailWidthMode): Promise<void>
  setPauseFullscreen(on: boolean): Promise<void>
  collapse(): Promise<void>
  expand(options?: { revealWindow?: boolean }): Promise<boolean>
  holdForActivation(timed?: boolean): void
  releaseActivationHold(): void
  resetLayout(): Promise<void>
}
