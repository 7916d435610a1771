import { describe, expect, it } from 'vitest'
import type { TodoRecord } from '../../src/model/records'
import { buildWeekReport, type WeekReportDay, type WeekReportInput } from '../../src/model/week-report'
import { step, todo } from './actions/fixture'

const S = '\u3000'
const settings = { todoListSortMode: 'default', completedSubtasksLast: false } as const

function input(anchor: string, groups: WeekReportDay[], extra: Partial<WeekReportInput['settings']> = {}): WeekReportInput {
  return { periodAnchor: anchor, weekTodoGroups: groups, settings: { ...settings, ...extra } }
}

const day = (key: string, openTodos: TodoRecord[] = [], completedTodos: TodoRecord[] = []): WeekReportDay => ({
  key,
  openTodos,
  completedTodos,
})

describe('buildWeekReport', () => {
  it.each([
    ['a week without to-dos', undefined, `待办周归纳（3月10日—3月16日）\n\n本周暂无待办。`],
    ['a day without to-dos', '2025-03-11', '当天暂无待办。'],
    ['a day outside the week', '2025-03-20', '当天暂无待办。'],
  ])('%s', (_name, dayKey, expected) => {
    // Other days have to-dos; the week of 3-20 is not the one shown.
    const groups = [day('2025-03-12', [todo({ id: 'x' })]), day('2025-03-20', [todo({ id: 'y' })])]
    const text = buildWeekReport(input('2025-03-13', dayKey === undefined ? [] : groups), dayKey)
    expect(text).toBe(expected)
  })

  it('writes days Monday first with sections, trimmed note lines and nested steps', () => {
    const withSteps = todo({
      id: 'a',
      title: '写方案',
      notes: '第一行\r\n\r\n  第二行  ',
      steps: [
        { ...step('s0'), title: '顶层', notes: '步骤说明\n 再一行' },
        { ...step('s1', 's0'), title: '一层' },
        { ...step('s2', 's1'), title: '二层' },
        { ...step('s3', 's2'), title: '三层', notes: '深处' },
      ],
    })
    const groups = [
      // Sunday comes last although it is listed first; a day with nothing is skipped.
      day('2025-03-16', [], [todo({ id: 'c', title: '周日做完' })]),
      day('2025-03-10'),
      day('2025-03-11', [withSteps], [todo({ id: 'b', title: '已做' })]),
    ]
    const expected = [
      '待办周归纳（3月10日—3月16日）',
      '',
      '周二 · 3月11日',
      '未完成',
      `${S.repeat(2)}写方案`,
      `${S.repeat(3)}详情：第一行`,
      `${S.repeat(6)}第二行`,
      `${S.repeat(3)}子任务`,
      `${S.repeat(4)}顶层`,
      `${S.repeat(5)}详情：步骤说明`,
      `${S.repeat(8)}再一行`,
      `${S.repeat(6)}一层`,
      `${S.repeat(8)}二层`,
      `${S.repeat(10)}三层`,
      `${S.repeat(11)}详情：深处`,
      '已完成',
      `${S.repeat(2)}已做`,
      '',
      '周日 · 3月16日',
      '已完成',
      `${S.repeat(2)}周日做完`,
    ].join('\n')
    // The anchor is the Sunday: the week is still the one starting on Monday 3-10.
    expect(buildWeekReport(input('2025-03-16', groups))).toBe(expected)
    expect(buildWeekReport(input('2025-03-16', groups), '2025-03-16')).toBe(
      ['周日 · 3月16日', '已完成', `${S.repeat(2)}周日做完`].join('\n'),
    )
  })

  it('lists steps in display order with the sort settings', () => {
    const t = todo({ id: 'a', title: 'T', steps: [step('done', null, true), step('open')] })
    const lines = (completedSubtasksLast: boolean) =>
      buildWeekReport(input('2025-03-10', [day('2025-03-10', [t])], { completedSubtasksLast }), '2025-03-10')
        .split('\n')
        .slice(-2)
        .map((line) => line.trim())
    expect(lines(false)).toEqual(['done', 'open'])
    expect(lines(true)).toEqual(['open', 'done'])
  })
})
