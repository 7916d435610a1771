// The template cards' summary line and the sub-task lines of the form.

import { describe, expect, it } from 'vitest'
import { stepTitlesOf, templateSummary } from '../../../src/panel/managers/template-texts'

const steps = (n: number) => Array.from({ length: n }, () => ({}))

describe('template texts', () => {
  it.each([
    [null, 0, 0, '不设置日期 · 0 个子任务'],
    [0, 2, 0, '创建当天 · 2 个子任务'],
    [1, 1, 2, '次日 · 1 个子任务 · 2 个标签'],
    [7, 0, 1, '7 天后 · 0 个子任务 · 1 个标签'],
    [30, 12, 0, '30 天后 · 12 个子任务'],
  ])('offset %s with %i steps and %i tags reads "%s"', (dueOffsetDays, stepCount, tagCount, text) => {
    const tagIds = Array.from({ length: tagCount }, (_, i) => `t${i}`)
    expect(templateSummary({ dueOffsetDays, steps: steps(stepCount) as never, tagIds })).toBe(text)
  })

  it('takes one trimmed title per line and skips blank lines', () => {
    expect(stepTitlesOf(' 准备材料 \r\n\n  \n开会\n复盘')).toEqual(['准备材料', '开会', '复盘'])
  })
})
