// Normalisers of the look settings: theme id, interface font and size, reading sizes, text colours
// and panel opacity. Pure; applying them to the page is the shell's job.

export const THEME_IDS = [
  'warm-order',
  'paper-companion',
  'modern-warm',
  'matcha-calm',
  'honey-apricot',
  'caramel-latte',
  'rose-mist',
  'butter-chestnut',
  'sea-salt-blue',
  'minimal-fresh',
  'dark-heal',
] as const

export type ThemeId = (typeof THEME_IDS)[number]

export const DEFAULT_THEME_ID: ThemeId = 'warm-order'

/** Ids of themes that were renamed. */
const RENAMED_THEMES: Readonly<Record<string, ThemeId>> = {
  'ink-minimal': 'minimal-fresh',
  'clear-night': 'dark-heal',
}

export function normalizeThemeId(value: unknown): ThemeId {
  if (typeof value !== 'string') return DEFAULT_THEME_ID
  if (Object.hasOwn(RENAMED_THEMES, value)) return RENAMED_THEMES[value]!
  return (THEME_IDS as readonly string[]).includes(value) ? (value as ThemeId) : DEFAULT_THEME_ID
}

/** Older font ids and the families they stand for. */
const OLDER_FONT_IDS: Readonly<Record<string, string>> = {
  system: '',
  yahei: 'Microsoft YaHei UI',
  heiti: 'SimHei',
  song: 'SimSun',
  dengxian: 'DengXian',
}

/**
 * The family name reaches a style declaration, so every character that could end or escape the
 * declaration is removed. Empty means the system font.
 */
export function normalizeUiFontFamily(family: unknown, olderId?: unknown): string {
  if (typeof family === 'string') {
    // Trimmed again after stripping, so that a second pass leaves the name as it is.
    const cleaned = Array.from(family.trim()).slice(0, 64).join('').replace(/["';{}\\]/g, '').trim()
    // "system" means the system font; an older font id still stored alongside it decides first.
    if (cleaned !== '' && cleaned.toLowerCase() !== 'system') return cleaned
  }
  if (typeof olderId === 'string' && Object.hasOwn(OLDER_FONT_IDS, olderId)) return OLDER_FONT_IDS[olderId]!
  return ''
}

function roundedInRange(value: unknown, min: number, max: number, fallback: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback
  return Math.min(max, Math.max(min, Math.round(value)))
}

export function normalizeUiFontSize(value: unknown): number {
  return roundedInRange(value, 10, 20, 13)
}

export function normalizeChromeFontSize(value: unknown): number {
  return roundedInRange(value, 12, 17, 13)
}

export function normalizeScalePercent(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 100
  return Math.min(200, Math.max(100, Math.round(value / 5) * 5))
}

export function normalizeRailTabSizePercent(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < 100 || value > 200) return 100
  return Math.min(value, 154)
}

export function railTabPercentToFontSize(percent: number): number {
  return Math.round((percent * 13) / 100)
}

export function railTabFontSizeToPercent(size: number): number {
  return Math.round((size * 100) / 13)
}

/** "#" and six hexadecimal digits, lower-cased; null for anything else. */
export function normalizeHexColor(value: unknown): string | null {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value.toLowerCase() : null
}

/** Panel opacity percent: a multiple of 5 from 10 to 100. */
export function normalizeOpacity(value: unknown): number {
  if (value === null || value === undefined || value === '') return 100
  const number = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : Number.NaN
  if (!Number.isFinite(number)) return 100
  return Math.min(100, Math.max(10, Math.round(number / 5) * 5))
}

/** True when the browser platform names a Mac, iPhone or iPad. */
export function isMacPlatform(): boolean {
  const platform = (globalThis as { navigator?: { platform?: unknown } }).navigator?.platform
  return typeof platform === 'string' && /Mac|iPhone|iPad/i.test(platform)
}
