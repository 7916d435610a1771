// The eleven colour themes: their names for the picker and the colour tokens each one sets on the
// root element. The stylesheet themes.css is generated from this table (`themeStylesheet`), so the
// two cannot drift apart; a test compares them.

import { normalizeThemeId, THEME_IDS, type ThemeId } from '../model/appearance'

export interface ThemeEntry {
  id: ThemeId
  name: string
  description: string
  /** Panel colour, accent and a third colour shown in the theme picker. */
  swatches: readonly [string, string, string]
}

export const themeCatalog: readonly ThemeEntry[] = [
  { id: 'warm-order', name: '暖白秩序', description: '暖白纸面与清晰橙色强调', swatches: ['#fbfaf7', '#e8734a', '#5b8c5a'] },
  { id: 'paper-companion', name: '纸感陪伴', description: '克制的和纸质感与茶褐强调', swatches: ['#f7f4ee', '#8b7355', '#7a8470'] },
  { id: 'modern-warm', name: '现代暖调', description: '柔和桃杏色，轻盈且亲近', swatches: ['#fbf6f1', '#e8a07a', '#8b9e7a'] },
  { id: 'matcha-calm', name: '抹茶清宁', description: '低饱和抹茶与温润米色纸面', swatches: ['#f6f3ec', '#7a9a6a', '#c4a574'] },
  { id: 'honey-apricot', name: '蜜糖杏', description: '蜜糖杏橙，暖而轻快', swatches: ['#fbf6ee', '#e59a4f', '#3a3228'] },
  { id: 'caramel-latte', name: '焦糖拿铁', description: '焦糖咖啡，醇厚安定', swatches: ['#f6f1ea', '#a9744f', '#332c24'] },
  { id: 'rose-mist', name: '玫瑰晨雾', description: '玫瑰豆沙，温柔软雾', swatches: ['#faf3f1', '#cf8f91', '#3a2f2d'] },
  { id: 'butter-chestnut', name: '奶油栗', description: '奶油金黄，明亮温暖', swatches: ['#fbf7ec', '#d3a23f', '#3a3427'] },
  { id: 'sea-salt-blue', name: '海盐蓝', description: '白色纸面与清透浅蓝点缀，轻盈、安静', swatches: ['#fefdf8', '#c7eeff', '#92c5e6'] },
  { id: 'minimal-fresh', name: '极简清爽', description: '白窗炭灰选中，紧急点缀柔和橙', swatches: ['#ffffff', '#312e25', '#d16631'] },
  { id: 'dark-heal', name: '深色治愈', description: '暖褐夜色与蜜金强调', swatches: ['#2c2722', '#e2a14a', '#f4eee6'] },
]

export function themeById(id: unknown): ThemeEntry {
  const wanted = normalizeThemeId(id)
  return themeCatalog.find((theme) => theme.id === wanted) ?? themeCatalog[0]!
}

/** Every theme sets these, in this order; all other colours of the interface are mixed from them. */
export const THEME_TOKEN_NAMES = [
  '--ink-panel', '--ink-subtle', '--ink-muted', '--ink-raised', '--ink-input',
  '--text-primary', '--text-secondary', '--text-muted',
  '--border-default', '--border-strong',
  '--brand-primary', '--brand-strong',
  '--status-success', '--status-warning', '--status-reminder', '--status-danger',
  '--overlay', '--shadow-color',
] as const

const BASE_VALUES: Record<ThemeId, string> = {
  'warm-order': '#fbfaf7 #f7f5ef #eeebe2 #fff #fff #212730 #5c6a80 #78879f #e5e1d6 #d7d1c4 #e8734a #c45a32 #5b8c5a #d4a843 #d96842 #e05a5a #21273029 #2c303429',
  'paper-companion': '#f7f4ee #efebe2 #e4dfd3 #fbf8f2 #fbf8f2 #2c2a26 #6e6860 #8a847b #d6d0c2 #c6beae #8b7355 #6e5a42 #7a8470 #b8a078 #9c684f #a66b5b #2c2a262b #37322a2b',
  'modern-warm': '#fbf6f1 #f7efe6 #f0e4d6 #fff9f5 #fff9f5 #3d3229 #8a7466 #9b8577 #e8d5c4 #d9c1ad #e8a07a #b96e4d #8b9e7a #d4b483 #cf7d59 #c47a6a #3d322929 #4a382b29',
  'matcha-calm': '#f6f3ec #efe9dc #e4dccb #fbf9f3 #fbf9f3 #3f3a32 #7a7264 #8d8575 #d8cfba #c8bea7 #7a9a6a #5f7d52 #6f8f61 #c4a574 #b86f52 #c47a6a #3f3a3229 #433e342b',
  'honey-apricot': '#fbf6ee #f7efe0 #f0e4cf #fffaf2 #fffaf2 #3a3228 #7d6e5c #9a8a76 #e6d8c2 #d6c3a6 #e59a4f #c97f35 #7d9a6b #d4a743 #cf7a52 #cd6860 #3a322829 #42362829',
  'caramel-latte': '#f6f1ea #efe7dc #e4d8c8 #faf5ee #faf5ee #332c24 #6f6456 #8b7f70 #dccdba #cab7a0 #a9744f #8a5a3c #7d8f6d #c09a4e #bd6f52 #bd6258 #332c242b #3a30262b',
  'rose-mist': '#faf3f1 #f6eae8 #efdedb #fff8f6 #fff8f6 #3a2f2d #7c6a67 #99827e #e8d3cf #d8beb9 #cf8f91 #b06f72 #7e9a74 #cfa15a #c5745b #c7616a #3a2f2d29 #42323029',
  'butter-chestnut': '#fbf7ec #f6efe0 #ede2cb #fffcf2 #fffcf2 #3a3427 #7a6f56 #96896d #e6d9bd #d4c39f #d3a23f #b5852a #7d9a6b #d4a743 #c57b52 #c86a5e #3a342729 #40382829',
  'sea-salt-blue': '#fefdf8 #d5efff #c7eeff #fff #fff #2f4554 #486576 #5a7483 #b5d9eb #89b5ce #92c5e6 #35617b #30532f #825314 #80301f #842337 #2f455429 #2f455424',
  'minimal-fresh': '#fefdfc #fefdfc #f8f8f5 #fff #fff #15140f #716e69 #8e8c87 #eeedea #dfdeda #312e25 #221f17 #312e25 #eb8656 #d16631 #d23c3c #15140f1f #15140f0f',
  'dark-heal': '#2c2722 #342e28 #3e3730 #382f28 #332c26 #f4eee6 #c4b8a8 #9a8e80 #5a5046 #6d6256 #e2a14a #d4923c #c9b48a #e2a14a #e2a14a #e06a6a #120e0a6b #0c090673',
}

/** Tokens only some themes set, beyond the eighteen. */
const EXTRA_TOKENS: Partial<Record<ThemeId, Readonly<Record<string, string>>>> = {
  'modern-warm': { '--todo-progress-active': '#9c5738' },
  'matcha-calm': { '--todo-progress-active': '#526d45', '--todo-progress-capsule-ink': '#42618b' },
  'honey-apricot': { '--todo-progress-active': '#9a5a1f' },
  'rose-mist': { '--todo-progress-active': '#934b58' },
  'butter-chestnut': { '--todo-progress-active': '#886115' },
  'sea-salt-blue': {
    '--todo-progress-capsule-ink': '#56509a',
    '--brand-contrast': '#29495f',
    '--completed-check': '#c0cbd1',
    '--search-highlight-bg': '#c7eeff',
    '--search-highlight-current-bg': '#abddf5',
    '--brand-ink': '#35617b',
    '--brand-fill-strong': '#84bcde',
    '--selected-control-bg': '#dceff8',
    '--selected-control-hover': '#cce7f4',
    '--inverse-text': '#fefdf8',
    '--success-contrast': '#fff',
    '--rail-surface': '#c7eeff',
    '--rail-hover': '#abddf5',
    '--rail-label': '#355c74',
    '--focus-ring': '#46799a',
    '--priority-high': '#e05a5a',
    '--priority-medium': '#d4a843',
    '--priority-low': '#5b8c5a',
    '--notification-badge-bg': '#b53a46',
    '--notification-badge-text': '#fff',
    '--calendar-outside-bg': '#f3f3f1',
  },
  'minimal-fresh': {
    '--brand-contrast': '#fff',
    '--status-search': '#312e25',
    '--completed-check': '#312e25',
    '--completed-text': '#716e69',
    '--completed-meta': '#8e8c87',
  },
  'dark-heal': {
    '--todo-progress-active': '#f2bd73',
    '--todo-progress-capsule-ink': '#8ad4dc',
    '--brand-contrast': '#2a241c',
    '--status-search': '#e2a14a',
    '--search-highlight-bg': '#315c58',
    '--search-highlight-current-bg': '#287e76',
    '--translucent-ink': '#fff',
    '--calendar-rest-color': '#83b8e5',
  },
}

/** The themes with a dark colour scheme. */
const DARK_THEMES: ReadonlySet<ThemeId> = new Set(['dark-heal'])

/** Every colour token of a theme, the eighteen first in their order, then the theme's own extras. */
export function themeTokens(id: ThemeId): [name: string, value: string][] {
  const values = BASE_VALUES[id].split(' ')
  const base = THEME_TOKEN_NAMES.map((name, index): [string, string] => [name, values[index]!])
  return [...base, ...Object.entries(EXTRA_TOKENS[id] ?? {})]
}

export interface ColorChannels {
  r: number
  g: number
  b: number
  a: number
}

/** Channels of "#rgb", "#rrggbb" or "#rrggbbaa"; null for anything else. */
export function colorChannels(value: string): ColorChannels | null {
  let hex = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(value)?.[1]
  if (!hex) return null
  if (hex.length === 3) hex = Array.from(hex, (digit) => digit + digit).join('')
  const byte = (at: number) => parseInt(hex!.slice(at, at + 2), 16)
  const a = hex.length === 8 ? Math.round((byte(6) / 255) * 1000) / 1000 : 1
  return { r: byte(0), g: byte(2), b: byte(4), a }
}

/** "--text-primary" -> "--lc-text-primary"; the channel suffix follows ("-r", "-g", "-b", "-a"). */
export function channelPrefix(token: string): string {
  return '--lc-' + token.replace(/^--/, '')
}

export function channelProperties(token: string, value: string): [name: string, value: string][] {
  const channels = colorChannels(value)
  if (!channels) return []
  const prefix = channelPrefix(token)
  return (['r', 'g', 'b', 'a'] as const).map((key): [string, string] => [`${prefix}-${key}`, String(channels[key])])
}

/** The stylesheet of all themes; themes.css holds exactly this text. */
export function themeStylesheet(): string {
  const blocks = THEME_IDS.map((id) => {
    const lines = themeTokens(id).map(([name, value]) => `  ${name}: ${value};`)
    if (DARK_THEMES.has(id)) lines.push('  color-scheme: dark;')
    return `:root[data-theme='${id}'] {\n${lines.join('\n')}\n}`
  })
  const channelBlocks = THEME_IDS.map((id) => {
    const lines = themeTokens(id).flatMap(([name, value]) => channelProperties(name, value).map(([n, v]) => `    ${n}: ${v};`))
    return `  :root[data-theme='${id}'] {\n${lines.join('\n')}\n  }`
  })
  return [
    '/* Generated from src/appearance/theme-catalog.ts (themeStylesheet); edit the table, not this file. */',
    ...blocks,
    '/* Engines without colour mixing read every token as separate channels. */',
    `@supports not (color: color-mix(in srgb, red, blue)) {\n${channelBlocks.join('\n')}\n}`,
    '',
  ].join('\n\n')
}
