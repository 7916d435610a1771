// Reading preferences, the interface font and panel opacity as they land on the root element.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import {
  applyOpacity,
  applyReadingPreferences,
  applyTheme,
  applyUiFont,
  broadcastOpacity,
  broadcastReading,
  fontMenuFamilies,
  installReadingListener,
  isCjkFontName,
  listenOpacity,
  railTabFontSizes,
  railTabMetrics,
  type ReadingLayoutDetail,
} from '../../src/appearance'
import { installFakeBridge, removeFakeBridge } from '../fake-bridge'

const root = document.documentElement
const prop = (name: string) => root.style.getPropertyValue(name)
let stops: (() => void)[] = []

beforeEach(() => {
  root.removeAttribute('style')
  for (const key of Object.keys(root.dataset)) delete root.dataset[key]
  applyTheme('warm-order', false)
})

afterEach(() => {
  stops.forEach((stop) => stop())
  stops = []
  removeFakeBridge()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const colors = {
  'warm-order': { primary: '#112233', secondary: '#445566', content: '#ABCDEF', todo: '#010203', helper: 'red', completed: '#zzzzzz' },
  'dark-heal': { primary: '#eeeeee' },
}

describe('rail and text sizes', () => {
  it('derives the rail metrics from the tab size and the interface text size', () => {
    expect(railTabMetrics(100)).toEqual({
      width: 56, tabHeight: 36, actionHeight: 30, gap: 6, topHeight: 32, fontSize: 10.5, lineHeight: 15, icon: 16, addIcon: 14,
    })
    // A 180 % tab size is capped at 154 %; the larger text size does not shrink anything.
    const large = railTabMetrics(180, 13)
    expect(large.width).toBeCloseTo(56 * 1.54)
    expect(large.fontSize).toBeCloseTo(10.5 * 1.54)
    // Interface text 17 px at 100 % grows the text and the tab to fit it, not the rail width.
    const text = railTabMetrics(100, 17)
    expect(text.width).toBe(56)
    expect(text.fontSize).toBeCloseTo((10.5 * 17) / 13)
    expect(text.tabHeight).toBeCloseTo(((10.5 * 17) / 13) * 1.5 + 16)
    expect(railTabFontSizes.map((size) => [size.label, size.percent])).toContainEqual(['13（默认）', 100])
    expect(railTabFontSizes.at(-1)).toEqual({ fontSize: 20, percent: 154, label: '20' })
  })

  it('sets the text scale, marks and rail layout at once when nobody defers it', () => {
    applyReadingPreferences({ uiChromeFontSize: 15.6, railTabSizePercent: 120 })
    expect(root.dataset.chromeSize).toBe('16')
    expect(root.dataset.uiScale).toBe('100')
    expect(Number(prop('--reading-text'))).toBeCloseTo(16 / 13)
    expect(prop('--reading-calendar-text-scale')).toBe('1')
    expect(prop('--reading-rail-width')).toBe(`${56 * 1.2}px`)
    expect(prop('--reading-rail-scale')).toBe('1.2')
    applyReadingPreferences({ uiChromeFontSize: 13, railTabSizePercent: 100 })
    expect(prop('--reading-calendar-text-scale')).toBe('')
  })

  it('hands the rail layout to a listener that defers it', () => {
    let layout: (() => void) | null = null
    const onLayout = (event: Event) => {
      const detail = (event as CustomEvent<ReadingLayoutDetail>).detail
      expect(detail.railTabSizePercent).toBe(154)
      layout = detail.deferRailLayout()
    }
    window.addEventListener('velmora-reading-layout', onLayout)
    applyReadingPreferences({ railTabSizePercent: 160 })
    window.removeEventListener('velmora-reading-layout', onLayout)
    expect(prop('--reading-rail-width')).toBe('')
    layout!()
    expect(prop('--reading-rail-width')).toBe(`${56 * 1.54}px`)
  })

  it('snaps thin strokes and rail edges to device pixels, also after a resize', () => {
    vi.stubGlobal('devicePixelRatio', 1.5)
    stops.push(installReadingListener())
    expect(prop('--todo-progress-stroke-size')).toBe('2px')
    expect(parseFloat(prop('--todo-progress-hover-stroke-size'))).toBeCloseTo(4 / 1.5)
    expect(prop('--reading-rail-edge-overscan')).toBe('2px')
    expect(prop('--reading-rail-badge-gutter')).toBe('6px')
    vi.stubGlobal('devicePixelRatio', 1.25)
    window.dispatchEvent(new Event('resize'))
    expect(prop('--todo-progress-stroke-size')).toBe(`${3 / 1.25}px`)
    expect(prop('--reading-rail-edge-overscan')).toBe(`${3 / 1.25}px`)
  })
})

describe('text colours', () => {
  it('with "theme" contrast no override remains, even with saved colours', () => {
    applyReadingPreferences({ uiContrast: 'custom', uiTextColors: colors })
    expect(prop('--text-primary')).toBe('#112233')
    applyReadingPreferences({ uiContrast: 'theme', uiTextColors: colors })
    for (const name of ['--text-primary', '--text-secondary', '--text-muted', '--reading-todo-text', '--readable-primary']) {
      expect(prop(name), name).toBe('')
    }
    expect(root.dataset.readingRoles).toBeUndefined()
  })

  it('applies the current theme’s valid colours, with the content colour for details', () => {
    applyReadingPreferences({ uiContrast: 'custom', uiTextColors: colors })
    expect(prop('--text-muted')).toBe('#445566')
    expect(prop('--readable-muted')).toBe('#445566')
    expect(prop('--reading-todo-text')).toBe('#010203')
    expect(prop('--reading-todo-detail-text')).toBe('#abcdef')
    expect(prop('--reading-note-detail-text')).toBe('#abcdef')
    expect(prop('--reading-helper-text')).toBe('') // "red" is not a colour of the allowed form
    expect(prop('--completed-text')).toBe('')
    expect(root.dataset.readingRoles).toBe('todo todoDetails noteDetails')
  })

  it('switching theme with "custom" applies the colours saved for the new theme', () => {
    stops.push(installReadingListener())
    applyReadingPreferences({ uiContrast: 'custom', uiTextColors: colors })
    applyTheme('clear-night', false)
    expect(prop('--text-primary')).toBe('#eeeeee')
    expect(prop('--text-secondary')).toBe('')
    expect(prop('--reading-todo-text')).toBe('')
  })

  it('adds channel properties where colours cannot be mixed, and clears all five together', () => {
    vi.stubGlobal('CSS', { supports: () => false })
    applyReadingPreferences({ uiContrast: 'custom', uiTextColors: colors })
    expect([prop('--lc-text-primary-r'), prop('--lc-text-primary-g'), prop('--lc-text-primary-b'), prop('--lc-text-primary-a')]).toEqual([
      '17', '34', '51', '1',
    ])
    applyReadingPreferences({ uiContrast: 'theme', uiTextColors: colors })
    expect(prop('--lc-text-primary-r')).toBe('')
    expect(prop('--lc-reading-todo-text-a')).toBe('')
  })

  it('follows reading broadcasts inside the shell, and broadcasts a plain copy', async () => {
    const fake = installFakeBridge()
    fake.answer('plugin:event|emit', null)
    stops.push(installReadingListener())
    fake.emit('velmora-reading-changed', { uiChromeFontSize: 17 })
    expect(root.dataset.chromeSize).toBe('17')
    const preferences = reactive({ uiChromeFontSize: 14, uiTextColors: { 'warm-order': { primary: '#000000' } } })
    await broadcastReading(preferences)
    const payload = fake.calls[0]!.args.payload
    expect(payload).toEqual({ uiChromeFontSize: 14, uiTextColors: { 'warm-order': { primary: '#000000' } } })
    expect(payload).not.toBe(preferences)
  })
})

describe('interface font', () => {
  it('keeps style-breaking characters of a family out of the style', () => {
    applyUiFont('Evil"; } body { color: red \\', 30)
    expect(prop('--ui-font')).toBe('"Evil  body  color: red", "Microsoft YaHei UI", "Microsoft YaHei", sans-serif')
    expect(prop('--ui-content-size')).toBe('calc(20px * var(--reading-unit, 1))')
    applyUiFont('', 12.6, 'song')
    expect(prop('--ui-content-font')).toBe('"SimSun", "Microsoft YaHei UI", "Microsoft YaHei", sans-serif')
    expect(prop('--ui-content-size')).toBe('calc(13px * var(--reading-unit, 1))')
    applyUiFont('System', 'big')
    expect(prop('--ui-font')).toMatch(/^-apple-system, .*sans-serif$/)
    expect(prop('--ui-content-font')).toBe('inherit')
  })

  it.each([
    ['微软雅黑', true],
    ['Noto Sans CJK SC', true],
    ['LXGW WenKai', true],
    ['Arial', false],
    ['DejaVu Sans', false],
  ])('isCjkFontName(%s) is %s', (name, expected) => {
    expect(isCjkFontName(name)).toBe(expected)
  })

  it('orders the font menu: preferred names in their order, then CJK and the current family', () => {
    const installed = ['Arial', 'simsun', 'Noto Sans CJK SC', 'PingFang SC', 'SimSun', '  ', 'DejaVu Sans', 'WenQuanYi Micro Hei', '黑体']
    expect(fontMenuFamilies(installed, 'DejaVu Sans')).toEqual(['PingFang SC', '黑体', 'simsun', 'DejaVu Sans', 'Noto Sans CJK SC', 'WenQuanYi Micro Hei'])
  })
})

describe('panel opacity', () => {
  it.each([
    [47, '0.45', 'true'],
    [3, '0.1', 'true'],
    ['', '1', undefined],
    [100, '1', undefined],
  ])('opacity %s', (value, property, translucent) => {
    applyOpacity(value)
    expect(prop('--panel-opacity')).toBe(property)
    expect(root.dataset.translucent).toBe(translucent)
  })

  it('broadcasts the normalised percent and applies broadcasts inside the shell', async () => {
    const fake = installFakeBridge()
    fake.answer('plugin:event|emit', null)
    await broadcastOpacity(47)
    expect(fake.calls[0]!.args).toEqual({ event: 'velmora-opacity-changed', payload: { percent: 45 } })
    stops.push(listenOpacity())
    fake.emit('velmora-opacity-changed', { percent: 80 })
    expect(prop('--panel-opacity')).toBe('0.8')
  })
})
