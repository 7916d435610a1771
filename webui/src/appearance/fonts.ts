// The interface font: which families the font menu offers, and applying a family and size to the
// root element's style properties.

import { emitEvent } from '../bridge'
import { normalizeUiFontFamily, normalizeUiFontSize } from '../model/appearance'

export const READING_LAYOUT_EVENT = 'velmora-reading-layout'
export const DISPLAY_CHANGED_EVENT = 'velmora-display-changed'

/** Interface font sizes offered in the menu. */
export const uiFontSizes: readonly number[] = Array.from({ length: 11 }, (_, index) => 10 + index)

const SYSTEM_FONT_STACK =
  '-apple-system, BlinkMacSystemFont, "PingFang SC", "Hiragino Sans GB", "Segoe UI Variable Text", "Segoe UI", "Microsoft YaHei UI", sans-serif'

/** The family first, then Chinese fallbacks; "inherit" keeps the surrounding font. */
export function contentFontStack(family: string): string {
  if (!family) return 'inherit'
  return `"${family}", "Microsoft YaHei UI", "Microsoft YaHei", sans-serif`
}

const CJK_NAME_PARTS = [
  'yahei', 'jhenghei', 'simsun', 'nsimsun', 'simhei', 'kaiti', 'fangsong', 'dengxian', 'youyuan', 'mingliu',
  'pmingliu', 'source han', 'noto sans sc', 'noto serif sc', 'noto sans cjk', 'noto serif cjk', 'pingfang',
  'stheiti', 'stsong', 'stkaiti', 'stfangsong', 'hiragino sans gb', 'wenquanyi', 'sarasa gothic', 'lxgw',
  'harmonyos sans sc',
]

export function isCjkFontName(family: string): boolean {
  if (/[\u4e00-\u9fff]/.test(family)) return true
  const lower = family.toLowerCase()
  return CJK_NAME_PARTS.some((part) => lower.includes(part))
}

const PREFERRED_FAMILIES = [
  'PingFang SC', 'Hiragino Sans GB', 'STHeiti', 'STSong', 'STKaiti', 'Microsoft YaHei UI', 'Microsoft YaHei', '微软雅黑',
  'SimHei', '黑体', 'SimSun', '宋体', 'NSimSun', '新宋体', 'KaiTi', '楷体', 'FangSong', '仿宋', 'DengXian', '等线',
  'YouYuan', '幼圆', 'Microsoft JhengHei UI', 'Microsoft JhengHei', '微软正黑体', 'Source Han Sans SC', 'Noto Sans SC',
  'Noto Serif SC',
]

const fold = (name: string) => name.trim().toLowerCase()

/** The font menu: known Chinese families first in a fixed order, then other CJK families (and the current one) by collation. */
export function fontMenuFamilies(installed: readonly string[], current: string): string[] {
  const byKey = new Map<string, string>()
  for (const name of installed) {
    if (typeof name !== 'string' || !name.trim()) continue
    if (!byKey.has(fold(name))) byKey.set(fold(name), name)
  }
  const preferred: string[] = []
  for (const name of PREFERRED_FAMILIES) {
    const spelling = byKey.get(fold(name))
    if (spelling !== undefined && !preferred.includes(spelling)) preferred.push(spelling)
  }
  const taken = new Set(preferred.map(fold))
  const currentKey = fold(current)
  const collator = new Intl.Collator('zh-Hans-CN')
  const others = [...byKey.values()]
    .filter((name) => !taken.has(fold(name)) && (isCjkFontName(name) || (currentKey !== '' && fold(name) === currentKey)))
    .sort(collator.compare)
  return [...preferred, ...others]
}

/** Applies the interface font; `olderId` is the font id stored by earlier versions. */
export function applyUiFont(family: unknown, size: unknown, olderId?: unknown): void {
  const root = document.documentElement
  const name = normalizeUiFontFamily(family, olderId)
  const pixels = normalizeUiFontSize(size)
  root.style.removeProperty('zoom')
  root.style.removeProperty('font-family')
  root.style.fontSize = 'calc(13px * var(--reading-unit, 1) * var(--reading-text, 1))'
  root.style.setProperty('--ui-font', name ? contentFontStack(name) : SYSTEM_FONT_STACK)
  root.style.setProperty('--ui-content-font', contentFontStack(name))
  root.style.setProperty('--ui-content-size', `calc(${pixels}px * var(--reading-unit, 1))`)
  window.dispatchEvent(new CustomEvent(READING_LAYOUT_EVENT))
}

export async function broadcastDisplay(fontFamily: unknown, fontSize: unknown): Promise<void> {
  await emitEvent(DISPLAY_CHANGED_EVENT, { fontFamily: normalizeUiFontFamily(fontFamily), fontSize: normalizeUiFontSize(fontSize) })
}
