// Reading preferences: interface text size, rail tab size and text colours by role, applied as style
// properties and data attributes of the root element, plus the device-pixel snapping of thin strokes.

import { emitEvent, isInsideShell, listen } from '../bridge'
import {
  normalizeChromeFontSize,
  normalizeHexColor,
  normalizeRailTabSizePercent,
  normalizeThemeId,
  railTabFontSizeToPercent,
} from '../model/appearance'
import { channelProperties, channelPrefix } from './theme-catalog'
import { READING_LAYOUT_EVENT } from './fonts'
import { THEME_APPLIED_EVENT } from './theme'

export const READING_CHANGED_EVENT = 'velmora-reading-changed'

export interface ReadingColorRole {
  id: string
  label: string
  property: string
  fallback: string
}

export const readingColorRoles: readonly ReadingColorRole[] = [
  { id: 'tabs', label: '页签文字', property: '--reading-tab-text', fallback: '--rail-label' },
  { id: 'navigation', label: '导航文字', property: '--reading-nav-text', fallback: '--text-secondary' },
  { id: 'todo', label: '待办标题', property: '--reading-todo-text', fallback: '--text-primary' },
  { id: 'todoDetails', label: '待办详情', property: '--reading-todo-detail-text', fallback: '--text-secondary' },
  { id: 'schedule', label: '日期与提醒', property: '--reading-schedule-text', fallback: '--text-muted' },
  { id: 'noteTitle', label: '便签标题', property: '--reading-note-title-text', fallback: '--text-primary' },
  { id: 'noteDetails', label: '便签详情', property: '--reading-note-detail-text', fallback: '--text-primary' },
  { id: 'completed', label: '已完成待办', property: '--reading-completed-text', fallback: '--completed-text' },
  { id: 'headings', label: '界面标题', property: '--reading-heading-text', fallback: '--text-primary' },
  { id: 'helper', label: '辅助说明', property: '--reading-helper-text', fallback: '--text-secondary' },
]

export const chromeFontSizes: readonly number[] = [12, 13, 14, 15, 16, 17]

export interface RailTabFontSize {
  fontSize: number
  percent: number
  label: string
}

export const railTabFontSizes: readonly RailTabFontSize[] = Array.from({ length: 8 }, (_, index) => {
  const fontSize = 13 + index
  return { fontSize, percent: railTabFontSizeToPercent(fontSize), label: fontSize === 13 ? '13（默认）' : String(fontSize) }
})

export type TextColors = Record<string, unknown>

export interface ReadingPreferences {
  uiScalePercent?: unknown
  uiChromeFontSize?: unknown
  railTabSizePercent?: unknown
  uiContrast?: unknown
  /** Per theme id, the colours by key (`primary`, `secondary`, `completed`, `content` and the role ids). */
  uiTextColors?: unknown
}

export interface RailTabMetrics {
  width: number
  tabHeight: number
  actionHeight: number
  gap: number
  topHeight: number
  fontSize: number
  lineHeight: number
  icon: number
  addIcon: number
}

/** Rail sizes in px for a rail tab percent; a larger interface text size grows the text even at 100 %. */
export function railTabMetrics(percent: unknown, textSize = 13): RailTabMetrics {
  const n = normalizeRailTabSizePercent(percent) / 100
  const r = Math.max(n, textSize / 13)
  return {
    width: 56 * n,
    tabHeight: Math.max(36 * n, 10.5 * r * 1.5 + 16 * n),
    actionHeight: 30 * n,
    gap: 6 * n,
    topHeight: 32 * n,
    fontSize: 10.5 * r,
    lineHeight: 15 * r,
    icon: 16 * r,
    addIcon: 14 * r,
  }
}

const root = () => document.documentElement
const px = (value: number) => `${value}px`

function pixelRatio(): number {
  const ratio = window.devicePixelRatio
  return typeof ratio === 'number' && Number.isFinite(ratio) && ratio > 0 ? ratio : 1
}

function railScale(): number {
  const value = Number.parseFloat(root().style.getPropertyValue('--reading-rail-scale'))
  return Number.isFinite(value) && value > 0 ? value : 1
}

/** Thin strokes and rail edges land on whole device pixels, so they stay crisp at any scale factor. */
export function snapToDevicePixels(): void {
  const d = pixelRatio()
  const t = Math.max(1, Math.round(2 * d))
  const style = root().style
  style.setProperty('--todo-progress-stroke-size', px(t / d))
  style.setProperty('--todo-progress-hover-stroke-size', px((t + 1) / d))
  style.setProperty('--reading-rail-badge-gutter', px(Math.round(6 * railScale() * d) / d))
  style.setProperty('--reading-rail-edge-overscan', px(Math.ceil(2 * d) / d))
}

let current: ReadingPreferences = {}

function applyRailLayout(percent: number, textSize: number): void {
  const n = percent / 100
  const metrics = railTabMetrics(percent, textSize)
  const style = root().style
  const set = (name: string, value: number) => style.setProperty(name, px(value))
  set('--reading-rail-width', metrics.width)
  set('--reading-rail-badge-gutter', 6 * n)
  set('--reading-rail-tab-height', metrics.tabHeight)
  set('--reading-rail-action-height', metrics.actionHeight)
  set('--reading-rail-gap', metrics.gap)
  set('--reading-rail-top-height', metrics.topHeight)
  set('--reading-rail-font', metrics.fontSize)
  set('--reading-rail-line-height', metrics.lineHeight)
  set('--reading-rail-icon', metrics.icon)
  set('--reading-rail-add-icon', metrics.addIcon)
  set('--reading-rail-top-min-width', 64 * n)
  set('--reading-rail-top-max-width', 104 * n)
  set('--reading-rail-top-action-width', 32 * n)
  const d = pixelRatio()
  set('--reading-rail-badge-gutter', Math.round(6 * n * d) / d)
  style.setProperty('--reading-rail-scale', String(n))
}

export interface ReadingLayoutDetail {
  railTabSizePercent: number
  /** A listener that must resize its window first calls this and runs the returned layout itself. */
  deferRailLayout: () => () => void
}

export function applyReadingPreferences(preferences: ReadingPreferences): void {
  snapToDevicePixels()
  const percent = normalizeRailTabSizePercent(preferences.railTabSizePercent)
  current = { ...preferences, railTabSizePercent: percent }
  const textSize = normalizeChromeFontSize(preferences.uiChromeFontSize)
  const ratio = textSize / 13
  const element = root()
  element.style.setProperty('--reading-unit', '1')
  element.style.setProperty('--reading-text', String(ratio))
  if (ratio === 1) element.style.removeProperty('--reading-calendar-text-scale')
  else element.style.setProperty('--reading-calendar-text-scale', '1')
  element.dataset.uiScale = '100'
  element.dataset.chromeSize = String(textSize)

  const layout = () => applyRailLayout(percent, textSize)
  applyReadingColors()

  let deferred = false
  const detail: ReadingLayoutDetail = {
    railTabSizePercent: percent,
    deferRailLayout: () => {
      deferred = true
      return layout
    },
  }
  window.dispatchEvent(new CustomEvent(READING_LAYOUT_EVENT, { detail }))
  if (!deferred) layout()
}

const CLEARED_PROPERTIES = [
  '--text-primary', '--text-secondary', '--text-muted', '--completed-text', '--completed-meta',
  '--readable-primary', '--readable-secondary', '--readable-muted', '--reading-completed-text', '--reading-content-text',
  ...readingColorRoles.map((role) => role.property),
]

function canMixColors(): boolean {
  const supports = (globalThis as { CSS?: { supports?: (property: string, value: string) => boolean } }).CSS?.supports
  return typeof supports === 'function' ? supports('color', 'color-mix(in srgb, red, blue)') : true
}

function removeColor(style: CSSStyleDeclaration, property: string): void {
  style.removeProperty(property)
  for (const channel of ['r', 'g', 'b', 'a']) style.removeProperty(`${channelPrefix(property)}-${channel}`)
}

/** Clears every text colour override, then sets the custom colours saved for the current theme. */
export function applyReadingColors(): void {
  const element = root()
  const style = element.style
  for (const property of CLEARED_PROPERTIES) removeColor(style, property)
  delete element.dataset.readingRoles
  const contrast = current.uiContrast === 'custom' ? 'custom' : 'theme'
  element.dataset.readingContrast = contrast
  if (contrast !== 'custom') return
  const byTheme = current.uiTextColors
  if (!byTheme || typeof byTheme !== 'object') return
  const colors = (byTheme as Record<string, unknown>)[normalizeThemeId(element.getAttribute('data-theme'))]
  if (!colors || typeof colors !== 'object') return
  const color = (key: string) => normalizeHexColor((colors as TextColors)[key])
  const channels = !canMixColors()
  const set = (property: string, value: string) => {
    style.setProperty(property, value)
    if (channels) for (const [name, channel] of channelProperties(property, value)) style.setProperty(name, channel)
  }

  const primary = color('primary')
  if (primary) ['--text-primary', '--readable-primary'].forEach((property) => set(property, primary))
  const secondary = color('secondary')
  if (secondary) {
    ;['--text-secondary', '--text-muted', '--readable-secondary', '--readable-muted'].forEach((property) => set(property, secondary))
  }
  const completed = color('completed')
  if (completed) ['--completed-text', '--completed-meta', '--reading-completed-text'].forEach((property) => set(property, completed))

  const content = color('content')
  const rolesSet: string[] = []
  for (const role of readingColorRoles) {
    const value = color(role.id) ?? (role.id === 'todoDetails' || role.id === 'noteDetails' ? content : null)
    if (!value) continue
    set(role.property, value)
    rolesSet.push(role.id)
  }
  if (rolesSet.length) element.dataset.readingRoles = rolesSet.join(' ')
}

/** A plain copy: store values may be reactive proxies, which the shell cannot serialise. */
export async function broadcastReading(preferences: ReadingPreferences): Promise<void> {
  await emitEvent(READING_CHANGED_EVENT, JSON.parse(JSON.stringify(preferences)) as ReadingPreferences)
}

/** Keeps this window's reading look current; returns the removal. */
export function installReadingListener(): () => void {
  snapToDevicePixels()
  const onResize = () => snapToDevicePixels()
  const onTheme = () => applyReadingColors()
  window.addEventListener('resize', onResize)
  window.addEventListener(THEME_APPLIED_EVENT, onTheme)
  const stopNative = isInsideShell()
    ? listen<ReadingPreferences>(READING_CHANGED_EVENT, (payload) => applyReadingPreferences(payload ?? {}))
    : () => {}
  return () => {
    window.removeEventListener('resize', onResize)
    window.removeEventListener(THEME_APPLIED_EVENT, onTheme)
    stopNative()
  }
}
