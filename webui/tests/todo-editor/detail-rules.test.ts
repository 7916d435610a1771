// The rules of the to-do property block: which parts show at a depth, which edits leave the block,
// how a typed tag name resolves, which schedules fit a list's dates, the property texts, and where
// its popups open.
import { describe, expect, it } from 'vitest'
import { defaultCustomRepeatRule } from '../../src/model/repeat'
import {
  listText,
  priorityText,
  remarkCounterText,
  reminderText,
  repeatText,
  resolveTagCreation,
  scheduleWithinBounds,
  showsSteps,
  stepTitlePatch,
  tagsText,
} from '../../src/todo-editor/fields/detail-rules'
import { popupLayer, revealScroll } from '../../src/todo-editor/fields/popup-layer'

const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom })

describe('the sub-task block', () => {
  it.each([
    [1, true],
    [4, true],
    [5, false],
  ])('at depth %i shows: %s', (depth, shown) => {
    expect(showsSteps(depth)).toBe(shown)
  })

  it.each([
    ['', null],
    ['   ', null],
    ['\n', null],
    [' 买票 ', { title: ' 买票 ' }],
  ])('a sub-task title %j sends %j', (title, patch) => {
    expect(stepTitlePatch(title)).toEqual(patch)
  })
})

describe('a typed tag name', () => {
  const tags = [{ id: 't1', name: 'Work' }]

  it.each([
    ['', { kind: 'invalid', message: '请输入 1–20 字的标签名称' }],
    ['   ', { kind: 'invalid', message: '请输入 1–20 字的标签名称' }],
    ['一二三四五六七八九十一二三四五六七八九十一', { kind: 'invalid', message: '请输入 1–20 字的标签名称' }],
    [' work ', { kind: 'existing', tagId: 't1' }],
    ['一二三四五六七八九十一二三四五六七八九十', { kind: 'create', name: '一二三四五六七八九十一二三四五六七八九十', color: '#E8734A' }],
    // Twenty characters outside the basic plane are forty UTF-16 units and still fit.
    ['😀'.repeat(20), { kind: 'create', name: '😀'.repeat(20), color: '#E8734A' }],
  ])('%j resolves to %j', (name, expected) => {
    expect(resolveTagCreation(name, tags)).toEqual(expected)
  })
})

describe('a schedule inside the list\'s dates', () => {
  const bounds = { minDate: '2025-05-01', maxDate: '2025-05-31' }
  it.each([
    ['no bounds, cleared', null, { dueDate: null, dueEndDate: null }, true],
    ['inside', bounds, { dueDate: '2025-05-01T09:00:00', dueEndDate: '2025-05-31T00:00:00' }, true],
    ['cleared inside bounds', bounds, { dueDate: null, dueEndDate: null }, false],
    ['starting before', bounds, { dueDate: '2025-04-30T00:00:00', dueEndDate: null }, false],
    ['ending after', bounds, { dueDate: '2025-05-30T00:00:00', dueEndDate: '2025-06-01T00:00:00' }, false],
    ['open end, after the start', { minDate: '2025-05-01', maxDate: null }, { dueDate: '2026-01-01T00:00:00', dueEndDate: null }, true],
  ])('%s: %s', (_what, limits, schedule, inside) => {
    expect(scheduleWithinBounds(schedule, limits)).toBe(inside)
  })
})

describe('the property texts', () => {
  it('reads the priority, with an unknown value as none', () => {
    expect([3, 2, 1, 0, 7, undefined].map(priorityText)).toEqual(['高', '中', '低', '无', '无', '无'])
  })

  it('writes the reminder as month, day and clock, or "未设置"', () => {
    expect(reminderText('2025-05-03T08:05:00.000')).toBe('5月3日 08:05')
    expect(reminderText(null)).toBe('未设置')
    expect(reminderText('soon')).toBe('未设置')
  })

  it('describes a custom repeat rule and labels the others', () => {
    const custom = `custom:${JSON.stringify({ ...defaultCustomRepeatRule(new Date(2025, 4, 1)), mode: 'dates' })}`
    expect(repeatText('weekly')).toBe('每周')
    expect(repeatText(null)).toBe('不重复')
    expect(repeatText('custom:{broken')).toBe('不重复')
    expect(['自定义', '不重复']).not.toContain(repeatText(custom))
  })

  it('joins the names of known tags', () => {
    const tags = [{ id: 'a', name: '工作' }, { id: 'b', name: '家' }]
    expect(tagsText(['b', 'gone', 'a'], tags)).toBe('家 · 工作')
    expect(tagsText(['gone'], tags)).toBe('未设置')
  })

  it.each([
    [false, 'L1', '项目'],
    [false, null, '未设置'],
    [true, 'L1', '（跟随父待办）'],
  ])('list of a child %s in %s reads %s', (isChild, listId, text) => {
    expect(listText(isChild, listId, [{ id: 'L1', name: '项目' }])).toBe(text)
  })

  it('counts the remark in characters and says when the limit is reached', () => {
    expect(remarkCounterText('😀好')).toBe('2/5000')
    expect(remarkCounterText('a'.repeat(4999))).toBe('4999/5000')
    expect(remarkCounterText('a'.repeat(5000))).toBe('已达上限 5000/5000')
  })
})

describe('the popup layer above the properties', () => {
  it.each([
    ['a card inside a wide window', rect(20, 0, 520, 900), rect(20, 600, 520, 800), 1280, { left: 28, right: 512, bottom: 592, height: 584, compact: false, hidden: false }],
    ['a card at the window edges', rect(-10, 0, 1300, 900), rect(0, 300, 1280, 500), 1280, { left: 8, right: 1272, bottom: 292, height: 284, compact: true, hidden: false }],
    ['too little room above', rect(0, 0, 400, 300), rect(0, 50, 400, 200), 400, { left: 8, right: 392, bottom: 42, height: 34, compact: true, hidden: true }],
  ])('%s', (_what, card, block, width, expected) => {
    expect(popupLayer(card, block, width)).toEqual(expected)
  })

  it.each([
    ['already visible', rect(0, 120, 100, 200), 0],
    ['cut off below: 12 px of room below', rect(0, 350, 100, 450), 62],
    ['cut off above: 8 px of room above', rect(0, 40, 100, 120), -68],
    ['taller than the area: its top stays in view', rect(0, 300, 100, 900), 192],
  ])('an in-place popup %s scrolls by %i', (_what, popup, delta) => {
    expect(revealScroll(popup, rect(0, 100, 100, 400))).toBe(delta)
  })
})
