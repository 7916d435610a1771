// The composer's small rules: what the send button is, when the calculator's result is offered and
// the counter shows, and how a reviewed paste is created and reported.

import { describe, expect, it } from 'vitest'
import { counterText, ghostResult, resultAnnouncement } from '../../../src/shared/math-completion/math-completion'
import { addPastedTodos, hasPastReminder, pasteFailureMessage, pasteReviewTexts, samePasteContext } from '../../../src/panel/composer/paste-review'
import { sendButtonOf, type SendButtonState } from '../../../src/panel/composer/send-button'
import type { PastedTodo } from '../../../src/model/recognition'

describe('the send button', () => {
  const idle: SendButtonState = { quickRecordingEnabled: true, empty: true, composing: false, microphone: 'idle', adopted: false }
  it.each<[string, Partial<SendButtonState>, string, boolean]>([
    ['an empty input with quick recording', {}, '开始录音', false],
    ['an empty input while an input method composes', { composing: true }, '添加待办', true],
    ['an empty input without quick recording', { quickRecordingEnabled: false }, '添加待办', true],
    ['a recording', { microphone: 'recording' }, '停止并保存录音', false],
    ['a microphone being opened', { microphone: 'starting', empty: false }, '正在打开麦克风', true],
    ['a recording being saved', { microphone: 'saving' }, '正在保存录音', true],
    ['typed text with adopted items', { empty: false, adopted: true }, '应用识别结果并创建待办', false],
    ['typed text alone', { empty: false }, '添加待办', false],
  ])('%s: "%s"', (_, change, label, disabled) => {
    const button = sendButtonOf({ ...idle, ...change })
    expect([button.label, button.disabled]).toEqual([label, disabled])
  })
})

describe('the calculator completion', () => {
  const evaluate = (line: string) => ({ '1+2*3': '=7', '2m*3m': '=6平方米' })[line] ?? null

  it.each([
    ['the last line is evaluated', '买菜\n1+2*3', 100, '=7'],
    ['an earlier line is not', '1+2*3\n买菜', 100, null],
    ['a result that just fits is offered', '1+2*3', 7, '=7'],
    ['a result that would not fit is not', '1+2*3', 6, null],
    ['units keep their name', '2m*3m', 100, '=6平方米'],
  ])('%s', (_, text, limit, expected) => {
    expect(ghostResult(text, limit, evaluate)).toBe(expected)
  })

  it('announces the value and what Tab does', () => {
    expect(resultAnnouncement('=0.5')).toBe('计算结果 0.5，按 Tab 补全；不补全则不保存结果。')
  })

  it.each([
    [90, null],
    [91, '91/100'],
    [100, '100/100'],
  ])('%i characters used: counter %s', (used, expected) => {
    expect(counterText(used, 100)).toBe(expected)
  })
})

describe('the paste review', () => {
  const pasted = (title: string, remindAt: string | null = null): PastedTodo => ({
    title,
    details: [],
    todo: { title, notes: '', dueDate: null, dueEndDate: null, scheduleHasTime: false, remindAt, priority: 0, repeatRule: null, tagNames: [] },
  })

  it('words the dialog for one or several entries', () => {
    expect(pasteReviewTexts(3)).toEqual({ title: '粘贴待办预览', message: '识别到 3 条待办，请核对后创建。', accept: '创建 3 条待办' })
    expect(pasteReviewTexts(1).message).toBe('超出标题长度的文字将放入详情备注。')
  })

  it('adds from the last entry to the first and stops at the first refusal', () => {
    const order: string[] = []
    const all = addPastedTodos([pasted('a'), pasted('b'), pasted('c')], ({ title }) => (order.push(title), true))
    expect([all, order]).toEqual([3, ['c', 'b', 'a']])
    const partial = addPastedTodos([pasted('a'), pasted('b'), pasted('c')], ({ title }) => title !== 'b')
    expect(partial).toBe(1)
  })

  it.each([
    [2, 5, '', '已创建列表中的后 2 条，剩余 3 条请重试。'],
    [0, 5, '没有可用的清单', '没有可用的清单'],
    [0, 5, '', '当前列表暂时无法添加待办，请稍后重试。'],
  ])('%i of %i added (last error "%s"): "%s"', (added, total, lastError, expected) => {
    expect(pasteFailureMessage(added, total, lastError)).toBe(expected)
  })

  it('a review is stale when anything it was made for changed', () => {
    const context = { input: '', accountScope: 'u1', categoryId: 'list', boardScope: 'today', listId: null, defaultDay: '2025-03-10' }
    expect(samePasteContext(context, { ...context })).toBe(true)
    for (const change of [{ input: 'x' }, { accountScope: 'u2' }, { boardScope: 'month' }, { listId: 'l1' }, { defaultDay: null }]) {
      expect(samePasteContext(context, { ...context, ...change })).toBe(false)
    }
  })

  it('a reminder at or before now is past', () => {
    const now = new Date(2025, 2, 10, 12, 0, 0)
    expect(hasPastReminder([pasted('a', '2025-03-10T12:00:01')], now)).toBe(false)
    expect(hasPastReminder([pasted('a', '2025-03-10T12:00:01'), pasted('b', '2025-03-10T12:00:00')], now)).toBe(true)
  })
})
