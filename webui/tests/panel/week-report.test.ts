// The week report: the sub-task tree rule, the copied text of a real week against golden files, and
// the dialog's days, copy buttons and notices against the `app` store.

import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { TodoStep } from '../../src/model/records'
import WeekReportDialog from '../../src/panel/week-report/WeekReportDialog.vue'
import { weekReportStepNodes, type WeekReportStepNode } from '../../src/panel/week-report/step-nodes'
import { step } from '../model/actions/fixture'
import { TODAY, on, pinia, readyPanel, resetPanel, todo } from './panel-fixture'

const GOLDEN = join(dirname(fileURLToPath(import.meta.url)), 'week-report')

/** Compares with the golden file; `UPDATE_GOLDEN=1` writes it instead, to be read and committed. */
function expectGolden(name: string, text: string): void {
  const file = join(GOLDEN, name)
  if (process.env.UPDATE_GOLDEN === '1' || !existsSync(file)) writeFileSync(file, `${text}\n`)
  expect(text).toBe(readFileSync(file, 'utf8').replace(/\n$/, ''))
}

const named = (id: string, title: string, parent: string | null = null, isDone = false): TodoStep => ({ ...step(id, parent, isDone), title })

// Five levels of sub-tasks, a done one among the top level, and one whose parent is gone.
const DEEP_STEPS: TodoStep[] = [
  { ...named('s1', '准备材料'), notes: '找去年的版本\n  对照修改  ' },
  named('s2', '收集数据', 's1'),
  named('s3', '整理表格', 's2'),
  named('s4', '核对数字', 's3'),
  { ...named('s5', '签字确认', 's4'), notes: '找主管' },
  named('s6', '联系财务', null, true),
  named('s7', '补充附件', 'gone'),
  named('s8', '排版'),
]

/** Ids by level: each node as `id@depth`, children after their parent. */
function flatten(nodes: readonly WeekReportStepNode[]): string[] {
  return nodes.flatMap((node) => [`${node.step.id}@${node.depth}`, ...flatten(node.children)])
}

describe('the sub-task tree', () => {
  it('nests four levels, starts a new root below them and for a missing parent, done ones last when so set', () => {
    expect(flatten(weekReportStepNodes(DEEP_STEPS, 'default', false))).toEqual(['s1@0', 's2@1', 's3@2', 's4@3', 's5@0', 's6@0', 's7@0', 's8@0'])
    expect(flatten(weekReportStepNodes(DEEP_STEPS, 'default', true))).toEqual(['s1@0', 's2@1', 's3@2', 's4@3', 's5@0', 's7@0', 's8@0', 's6@0'])
  })

  it('a circular chain and duplicate ids end as roots instead of looping', () => {
    const steps = [named('x', 'X', 'y'), named('y', 'Y', 'x'), named('z', 'Z'), named('z', 'Z again')]
    const nodes = weekReportStepNodes(steps, 'default', false)
    expect(flatten(nodes).sort()).toEqual(['x@0', 'y@1', 'z@0', 'z@0'].sort())
  })
})

// --- against the store ----------------------------------------------------------------------------

let wrapper: VueWrapper | null = null

afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.unstubAllGlobals()
  resetPanel()
})

const WEEK = [
  todo('plan', { title: '写季度方案', dueDate: on(TODAY), notes: '第一行\n\n  第二行  ', steps: DEEP_STEPS, sortOrder: 1 }),
  todo('call', { title: '给客户回电话', dueDate: on(TODAY), sortOrder: 2 }),
  todo('done', { title: '交水电费', dueDate: on(TODAY), isDone: true, completedAt: '2025-03-11T09:00:00', notes: '已在线缴纳' }),
  todo('trip', { title: '出差', dueDate: on('2025-03-12'), dueEndDate: on('2025-03-13'), sortOrder: 3 }),
  todo('rest', { title: '整理照片', dueDate: on('2025-03-16'), sortOrder: 4 }),
  todo('later', { title: '下周的事', dueDate: on('2025-03-18'), sortOrder: 5 }),
]

async function weekShown(todos = WEEK) {
  const fixture = await readyPanel({ todos })
  fixture.app.setBoardScope('week')
  await flushPromises()
  return fixture
}

describe('the copied text', () => {
  it('of the week, of one day, and of a week without to-dos matches the golden files', async () => {
    const { app } = await weekShown()
    expectGolden('week.txt', app.buildWeekReport())
    expectGolden('tuesday.txt', app.buildWeekReport('2025-03-11'))
    app.movePeriod(1)
    app.movePeriod(1)
    await flushPromises()
    expect(app.buildWeekReport()).toBe('待办周归纳（3月24日—3月30日）\n\n本周暂无待办。')
    expect(app.buildWeekReport('2025-03-25')).toBe('当天暂无待办。')
  })
})

describe('the dialog', () => {
  function stubClipboard(writeText: (text: string) => Promise<void>) {
    const written: string[] = []
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: (text: string) => (written.push(text), writeText(text)) } })
    return written
  }

  async function dialog(todos = WEEK) {
    const fixture = await weekShown(todos)
    wrapper = mount(WeekReportDialog, { global: { plugins: [pinia()] }, attachTo: document.body })
    await flushPromises()
    return { fixture, view: wrapper }
  }

  it('lists the days that have to-dos with their sections, notes and sub-task trees', async () => {
    const { view } = await dialog()
    expect(view.get('.week-report-range').text()).toBe('3月10日—3月16日')
    expect(view.findAll('.week-report-day h3').map((h) => h.text())).toEqual([
      '周一 · 3月10日',
      '周二 · 3月11日',
      '周三 · 3月12日',
      '周四 · 3月13日',
      '周日 · 3月16日',
    ])
    const monday = view.get('[data-week-report-day="2025-03-10"]')
    expect(monday.findAll('h4').map((h) => h.text())).toEqual(['未完成'])
    const plan = monday.get('[data-todo-id="plan"]')
    expect(plan.findAll('.week-report-note').map((p) => p.text())).toEqual(['第一行', '第二行'])
    // The fifth level starts a tree of its own; the marker is the depth + 2.
    expect(plan.findAll('.week-report-step').map((li) => `${li.attributes('data-step-id')}:${li.attributes('data-depth')}`)).toEqual([
      's1:2', 's2:3', 's3:4', 's4:5', 's5:2', 's6:2', 's7:2', 's8:2',
    ])
    expect(plan.get('[data-step-id="s6"]').classes()).toContain('done')
    expect(view.get('[data-week-report-day="2025-03-11"] [data-section="completed"]').text()).toContain('交水电费')
  })

  it('"复制当天" copies the day and says so; a refused copy asks to try again', async () => {
    const written = stubClipboard(async () => undefined)
    const { fixture, view } = await dialog()
    await view.get('[data-week-report-day="2025-03-11"] .week-report-copy-day').trigger('click')
    await flushPromises()
    expect(written).toEqual([fixture.app.buildWeekReport('2025-03-11')])
    expect(view.emitted('notice')).toEqual([[{ title: '复制成功', message: '当天归纳已复制' }]])
    expect(view.emitted('close')).toBeUndefined()

    stubClipboard(() => Promise.reject(new Error('denied')))
    document.execCommand = () => false
    await view.get('[data-week-report-day="2025-03-11"] .week-report-copy-day').trigger('click')
    await flushPromises()
    expect(view.emitted('notice')!.at(-1)).toEqual([{ title: '复制失败', message: '请重试复制当天内容' }])
  })

  it('"复制内容" copies the week, closes, and says it with the trailing blank', async () => {
    const written = stubClipboard(async () => undefined)
    const { view } = await dialog()
    await view.get('.week-report-copy-week').trigger('click')
    await flushPromises()
    expect(written[0]!.startsWith('待办周归纳（3月10日—3月16日）\n\n周一 · 3月10日')).toBe(true)
    expect(view.emitted('close')).toHaveLength(1)
    expect(view.emitted('notice')).toEqual([[{ title: '复制成功', message: '周报已复制，可直接粘贴到文档或聊天。 ' }]])
  })

  it('a week without to-dos says so', async () => {
    const { view } = await dialog([])
    expect(view.get('.week-report-empty').text()).toBe('本周暂无待办')
    expect(view.find('.week-report-day').exists()).toBe(false)
  })

  it.each([
    ['Escape', (view: VueWrapper) => view.get('.week-report').trigger('keydown', { key: 'Escape' })],
    ['the close button', (view: VueWrapper) => view.get('[aria-label="关闭周报"]').trigger('click')],
    ['a press on the backdrop', (view: VueWrapper) => view.get('.week-report-overlay').trigger('mousedown')],
  ])('%s closes it', async (_name, act) => {
    const { view } = await dialog()
    await act(view)
    expect(view.emitted('close')).toHaveLength(1)
  })
})
