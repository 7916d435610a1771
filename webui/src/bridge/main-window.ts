// Wrappers of the commands that place, show and shape the main window (the docked panel) and the
// login surface, plus the window resize helpers shared with note windows.

import { inShellOr, invoke, listen } from './native'

/** The page's inner size and device pixel ratio, which the native side needs to map page points. */
function viewport(): { viewportWidth: number; viewportHeight: number; viewportScale: number } {
  return {
    viewportWidth: window.innerWidth,
    viewportHeight: window.innerHeight,
    viewportScale: window.devicePixelRatio || 1,
  }
}

export interface InteractiveRegion {
  label: string
  railTop: number
  railHeight: number
  railWidth: number
  panelVisible: boolean
  railOnRight: boolean
  railLeft?: number
  railHorizontal?: boolean
  floatingBounds?: number[]
  railShapes?: number[][]
  retainSideRailViewport?: boolean
}

export interface RailGeometry {
  label: string
  railLeft: number
  railWidth: number
}

/** A message-count bubble of a previewed tab; colours packed red | green << 8 | blue << 16. */
export interface RailWidthPreviewBadge {
  count: number
  /** x of the bubble's left side relative to the tab's moving edge */
  edgeOffset: number
  top: number
  size: number
  fontSize: number
  background: number
  foreground: number
}

/** One tab as the preview overlay draws it, in the page's viewport coordinates (CSS pixels). */
export interface RailWidthPreviewRow {
  /** x of the tab's fixed edge: its left edge when the rail grows right, else its right edge */
  anchor: number
  top: number
  height: number
  clipTop: number
  clipBottom: number
  /** top left, top right, bottom right, bottom left */
  corners: [number, number, number, number]
  background: number
  foreground: number
  label: string
  fontFamily: string
  fontSize: number
  fontWeight: number
  padding: number
  add: boolean
  locked: boolean
  badge: RailWidthPreviewBadge | null
}

export interface RailWidthPreview {
  width: number
  growsRight: boolean
  /** the page's device pixel ratio when sent */
  scale: number
  rows: RailWidthPreviewRow[]
}

export function setDesktopLayer(enabled: boolean): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('set_desktop_layer', { enabled }))
}

export function setWindowInteractiveRegion(region: InteractiveRegion): Promise<boolean> {
  return inShellOr(() => true, () => invoke<boolean>('set_window_interactive_region', { ...region, ...viewport() }))
}

export async function clearWindowInteractiveRegion(label: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('clear_window_interactive_region', { label }))
}

export async function recordRailGeometry(geometry: RailGeometry): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('record_rail_geometry', { ...geometry, ...viewport() }))
}

export async function snapCollapsedWindow(label: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('snap_collapsed_window', { label }))
}

/** Moves a window that drifted off every screen back onto one and raises it (main hidden to the tray stays). */
export async function ensureWidgetVisible(label: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('ensure_widget_visible', { label }))
}

export async function updateRailWidthPreview(preview: RailWidthPreview | null): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('update_rail_width_preview', { preview }))
}

export async function showLoginWindow(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('show_login_window'))
}

export async function configureAccountSurface(loginRequired: boolean): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('configure_account_surface', { loginRequired }))
}

export async function focusMain(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('focus_main'))
}

export async function showMainWindow(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('show_main_window'))
}

export function prepareMainForStartup(forceReveal = false): Promise<boolean> {
  return inShellOr(() => true, () => invoke<boolean>('prepare_main_for_startup', { forceReveal }))
}

export function showMainAfterStartup(): Promise<boolean> {
  return inShellOr(() => true, () => invoke<boolean>('show_main_after_startup'))
}

export async function prepareMainAfterLogin(width: number, height: number): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('prepare_main_after_login', { width, height }))
}

export async function showMainAfterLogin(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('show_main_after_login'))
}

export async function minimizeLoginWindow(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('minimize_login_window'))
}

export async function hideMain(animate = false): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('hide_main', { animate }))
}

export async function startMainWindowDrag(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('start_main_window_drag'))
}

export function resizeNoteWindow(direction: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('resize_note_window', { direction }))
}

export function prepareMainWindowResize(label: string, direction: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('prepare_main_window_resize', { label, direction }))
}

export function cancelMainWindowResize(label: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('cancel_main_window_resize', { label }))
}

// Docking: the page's controller configures the native engine and moves the panel through these.

export interface DockWindowRequest {
  label: string
  expanded: boolean
  width: number
  height: number
  revealWindow?: boolean
  resizeSideRail?: boolean
  topRailLeft?: number
}

/** Where the native window is, as `widget_metrics` and `dock_window` answer it. */
export interface WidgetMetrics {
  left: number
  top: number
  physicalLeft: number
  physicalTop: number
  clientLeftGap: number
  clientRightGap: number
  width: number
  height: number
  workLeft: number
  workTop: number
  workWidth: number
  workHeight: number
  scaleFactor: number
  cursorInside: boolean
  leftButtonDown: boolean
  anyButtonDown: boolean
  nearRightEdge: boolean
  nearLeftEdge: boolean
}

export interface WindowPolicyRequest {
  enabled: boolean
  expandedWidth: number
  uiScalePercent?: number
  sideRailWidth?: number
  suspended?: boolean
  transitioning?: boolean
  dockMode?: string
  pauseEdgeFullscreen?: boolean
}

export async function configureWindowPolicy(policy: WindowPolicyRequest): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('configure_window_policy', { ...policy }))
}

export function widgetMetrics(label = 'main'): Promise<WidgetMetrics> {
  return invoke<WidgetMetrics>('widget_metrics', { label })
}

export function dockWindow(request: DockWindowRequest): Promise<WidgetMetrics> {
  return invoke<WidgetMetrics>('dock_window', { ...request })
}

export function autoCollapseWindow(enabled: boolean, label = 'main'): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('auto_collapse_window', { label, enabled }))
}

export interface AppTooltip {
  text: string
  x: number
  y: number
  /** Colours as unsigned 32-bit RGBA. */
  bg: number
  fg: number
}

/** The page draws its own hints; the native side only checks the request. */
export async function showAppTooltip(tooltip: AppTooltip): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('show_app_tooltip', { ...tooltip }))
}

export async function hideAppTooltip(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('hide_app_tooltip'))
}

// Requests the native side and the other windows send the panel.

/** The tray's "设置". */
export function onTrayOpenSettings(handler: () => void): () => void {
  return listen('tray-open-settings', () => handler())
}

/** The quick-add window could not be opened; the payload is the reason. */
export function onQuickAddOpenFailed(handler: (reason: string) => void): () => void {
  return listen<unknown>('quick-add-open-failed', (payload) => handler(typeof payload === 'string' ? payload : String(payload ?? '')))
}

export function onRequestPanelCollapse(handler: () => void): () => void {
  return listen('request-panel-collapse', () => handler())
}

export function onFocusDraft(handler: () => void): () => void {
  return listen('focus-draft', () => handler())
}

export function onSettingsWindowClosed(handler: () => void): () => void {
  return listen('settings-window-closed', () => handler())
}
