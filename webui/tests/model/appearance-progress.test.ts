import { describe, expect, it } from 'vitest'
import {
  normalizeHexColor,
  normalizeOpacity,
  normalizeRailTabSizePercent,
  normalizeScalePercent,
  normalizeUiFontFamily,
  normalizeUiFontSize,
  railTabFontSizeToPercent,
} from '../../src/model/appearance'
import { clampProgressPercent, displayProgressPercent, normalizeProgressStyle, validateProgressInput } from '../../src/model/progress'

describe('look settings', () => {
  it.each([
    [normalizeUiFontSize, [12.6, 30, 'big', 9], [13, 20, 13, 10]],
    [normalizeRailTabSizePercent, [180, 99, 120, 201, '150'], [154, 100, 120, 100, 100]],
    [normalizeScalePercent, [103, 250, 99, null], [105, 200, 100, 100]],
    [normalizeOpacity, [47, 100, 3, null, '', 'x', '65'], [45, 100, 10, 100, 100, 100, 65]],
    [normalizeHexColor, ['#ABCDEF', '#abc', 'red', ' #abcdef'], ['#abcdef', null, null, null]],
  ] as const)('%o maps %j to %j', (normalize, inputs, outputs) => {
    expect((inputs as readonly unknown[]).map((value) => (normalize as (value: unknown) => unknown)(value))).toEqual(outputs)
  })

  it('strips characters that could leave a style declaration and maps older font ids', () => {
    expect(normalizeUiFontFamily(`  "Noto; Sans\\" {x}  `)).toBe('Noto Sans x')
    expect(normalizeUiFontFamily('SYSTEM', 'song')).toBe('SimSun')
    expect(normalizeUiFontFamily(undefined, 'dengxian')).toBe('DengXian')
    expect(normalizeUiFontFamily(5, 'comic')).toBe('')
    expect(normalizeUiFontFamily('字'.repeat(70)).length).toBe(64)
  })

  it('stores rail tab size 20 px as 154 percent', () => {
    expect(normalizeRailTabSizePercent(railTabFontSizeToPercent(20))).toBe(154)
  })
})

describe('progress', () => {
  it('keeps stored progress within 0..99 and shows 100 only for done items', () => {
    expect([100, 57.8, -1, '50', Number.NaN].map(clampProgressPercent)).toEqual([99, 57, 0, 0, 0])
    expect(displayProgressPercent({ isDone: true, progressPercent: 10 })).toBe(100)
    expect(displayProgressPercent({ isDone: false, progressPercent: 100 })).toBe(99)
  })

  it('maps styles and checks typed input', () => {
    expect(['segments', 'water', 'bar'].map(normalizeProgressStyle)).toEqual(['line', 'water', 'ring'])
    expect(['0', ' 100 ', '101', '5.5', '-1', ''].map(validateProgressInput)).toEqual(['', '', ...Array(4).fill('请输入 0–100 之间的整数')])
  })
})
