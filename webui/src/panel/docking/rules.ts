// The controller's pure rules: normalising the stored settings, the widths and sizes derived from
// them, the dock state they encode, and the docked test on a metrics record.

import { DOCK_MODES, type DockMode, type DockState, type DockingSettings, type Size, type WidgetMetrics } from './types'

export const MIN_EXPANDED_WIDTH_BASE = 360
export const MIN_HEIGHT = 300
export const FALLBACK_WIDTH = 480
export const FALLBACK_HEIGHT = 680
export const DEFAULT_RAIL_TOP = 53
export const DEFAULT_RAIL_HEIGHT = 230
export const RAIL_WIDTH_MIN = 48
export const RAIL_WIDTH_MAX = 144
export const CONTENT_RAIL_WIDTH = 144

export function normalizeDockMode(value: unknown): DockMode {
  return typeof value === 'string' && (DOCK_MODES as readonly string[]).includes(value) ? (value as DockMode) : 'rail'
}

/** An unset offset, and the older stored values 52 and 61, read as the default 53. */
export function normalizeRailOffset(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value === 52 || value === 61) return DEFAULT_RAIL_TOP
  return value
}

export const isSideMode = (mode: DockMode): boolean => mode === 'rail' || mode === 'left-rail'
export const isRailMode = (mode: DockMode): boolean => isSideMode(mode) || mode === 'top-rail'
export const isLeftMode = (mode: DockMode): boolean => mode === 'left-rail' || mode === 'left-hidden'

export function scalePercent(settings: DockingSettings): number {
  const rail = settings.railTabSizePercent
  if (rail === undefined || rail === null) {
    const ui = settings.uiScalePercent
    return typeof ui === 'number' && Number.isFinite(ui) && ui >= 100 && ui <= 200 && ui % 5 === 0 ? ui : 100
  }
  if (typeof rail !== 'number' || !Number.isFinite(rail) || rail < 100 || rail > 200) return 100
  return Math.min(rail, 154)
}

export function clampRailWidth(value: number): number {
  return Math.round(Math.min(RAIL_WIDTH_MAX, Math.max(RAIL_WIDTH_MIN, value)))
}

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value)

export function defaultRailWidth(settings: DockingSettings): number {
  return (56 * scalePercent(settings)) / 100
}

/** The user's rail width in side modes, or null when the default applies. */
export function configuredRailWidth(settings: DockingSettings): number | null {
  if (!isSideMode(normalizeDockMode(settings.dockMode))) return null
  if (settings.sideRailWidthMode === 'content') {
    return finite(settings.sideRailContentWidth) ? clampRailWidth(settings.sideRailContentWidth) : CONTENT_RAIL_WIDTH
  }
  return finite(settings.sideRailWidth) ? clampRailWidth(settings.sideRailWidth) : null
}

export function railWidth(settings: DockingSettings): number {
  return configuredRailWidth(settings) ?? defaultRailWidth(settings)
}

export function collapsedWidth(settings: DockingSettings): number {
  const rail = railWidth(settings)
  return isSideMode(normalizeDockMode(settings.dockMode)) ? rail + (6 * scalePercent(settings)) / 100 : rail
}

/** A side-mode window at most this wide counts as collapsed. */
export function collapsedLimit(settings: DockingSettings): number {
  return collapsedWidth(settings) + 16
}

/** C: the narrowest expanded panel. */
export function minExpandedWidth(settings: DockingSettings): number {
  const mode = normalizeDockMode(settings.dockMode)
  return MIN_EXPANDED_WIDTH_BASE + (mode === 'top-rail' ? 0 : railWidth(settings) - 56)
}

/** F: below this (less half a point) a stored width is no expanded width at all. */
export function expandedFloor(settings: DockingSettings): number {
  return Math.min(MIN_EXPANDED_WIDTH_BASE, minExpandedWidth(settings))
}

export function expandedWidthOf(settings: DockingSettings, value: unknown): number {
  if (!finite(value) || value < expandedFloor(settings) - 0.5) return FALLBACK_WIDTH
  return Math.max(value, minExpandedWidth(settings))
}

export function expandedHeightOf(value: unknown): number {
  return !finite(value) || value < MIN_HEIGHT ? FALLBACK_HEIGHT : value
}

export function expandedSize(settings: DockingSettings): Size {
  return {
    width: expandedWidthOf(settings, settings.expandedWidth ?? settings.width),
    height: expandedHeightOf(settings.expandedHeight ?? settings.height),
  }
}

export function initialDockState(settings: DockingSettings): DockState {
  if (settings.isCollapsed === true) return 'docked-collapsed'
  if (settings.isSideDocked === true) return settings.isSideDockExpanded === false ? 'docked-collapsed' : 'docked-expanded'
  return 'free'
}

/** Writes the state's three flags; true when any of them changed. */
export function writeDockState(settings: DockingSettings, state: DockState): boolean {
  const docked = state !== 'free'
  const expanded = state === 'docked-expanded'
  const collapsed = state === 'docked-collapsed'
  const changed = settings.isSideDocked !== docked || settings.isSideDockExpanded !== expanded || settings.isCollapsed !== collapsed
  settings.isSideDocked = docked
  settings.isSideDockExpanded = expanded
  settings.isCollapsed = collapsed
  return changed
}

export function isDocked(mode: DockMode, metrics: WidgetMetrics): boolean {
  if (mode === 'top-hidden' || mode === 'top-rail') return Math.abs(metrics.top - metrics.workTop) <= 2
  if (isLeftMode(mode)) return metrics.nearLeftEdge || Math.abs(metrics.left - metrics.workLeft) <= 4
  return metrics.nearRightEdge || Math.abs(metrics.left + metrics.width - metrics.workLeft - metrics.workWidth) <= 4
}

export interface RailMeasure {
  top: number
  height: number
  measured: boolean
}

/** The side rail's vertical extent from its tab boxes; the defaults when it shows no tabs. */
export function railMeasure(tabs: readonly { top: number; bottom: number }[], viewportHeight: number): RailMeasure {
  if (tabs.length === 0) return { top: DEFAULT_RAIL_TOP, height: DEFAULT_RAIL_HEIGHT, measured: false }
  const top = Math.min(...tabs.map((tab) => tab.top))
  const bottom = Math.max(...tabs.map((tab) => tab.bottom))
  return { top, height: Math.max(1, Math.min(viewportHeight, bottom) - top), measured: true }
}

export interface TopRailPlacement {
  panelLeft: number
  offset: number
}

/** Centres the panel on the top rail's strip within the work area (physical pixels). */
export function placeTopRail(stripLeft: number, stripWidth: number, panelWidth: number, areaLeft: number, areaRight: number): TopRailPlacement {
  const a = Math.min(Math.max(1, panelWidth), Math.max(1, areaRight - areaLeft))
  const o = Math.min(Math.max(0, stripWidth), a)
  const s = Math.max(areaLeft, Math.min(stripLeft, areaRight - o))
  const panelLeft = Math.max(areaLeft, Math.min(s + o / 2 - a / 2, areaRight - a))
  return { panelLeft, offset: s - panelLeft }
}

export function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(high, value))
}
