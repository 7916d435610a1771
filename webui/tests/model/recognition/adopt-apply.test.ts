import { describe, expect, it } from 'vitest'
import type { TitleReference } from '../../../src/model/records'
import {
  adoptedItems,
  applyRecognition,
  recognizeTodoText,
  type RecognitionChoices,
} from '../../../src/model/recognition'
import { DEFAULT_DAY, NOW } from './cases'

function labelsAdopted(text: string, choices: (ids: string[]) => RecognitionChoices, defaultDay: string | null = DEFAULT_DAY): string[] {
  const { items } = recognizeTodoText(text, defaultDay, NOW)
  return adoptedItems(items, defaultDay, choices(items.map((item) => item.id))).map((item) => item.label)
}

describe('adoptedItems', () => {
  it.each([
    ['an item needing confirmation waits for a choice', '背单词每天', () => ({}), []],
    ['choosing it adopts it', '背单词每天', ([id]: string[]) => ({ [id as string]: true }), ['重复 每天']],
    ['rejecting a sure item drops it', '#工作 写报告', ([id]: string[]) => ({ [id as string]: false }), []],
    ['a custom repeat follows its rejected schedule', '每周一 9点 例会', ([schedule]: string[]) => ({ [schedule as string]: false }), []],
    ['a custom repeat with a first day needs no default day', '每周二 跑步', () => ({}), ['重复 每周二 · 首次 12月22日']],
    ['an advance reminder follows its rejected schedule', '明天下午3点开会，提前10分钟提醒', ([schedule]: string[]) => ({ [schedule as string]: false }), []],
    ['a dated reminder stands by itself', '明天下午3点开会，明天9点提醒', ([schedule]: string[]) => ({ [schedule as string]: false }), ['提醒 12月19日 09:00']],
  ])('%s', (_name, text, choices, expected) => {
    expect(labelsAdopted(text, choices)).toEqual(expected)
  })

  it('lets a simple repeat without a default day wait for its schedule', () => {
    const text = '每天 跑步 明天'
    expect(labelsAdopted(text, () => ({}), null)).toEqual([])
    expect(labelsAdopted(text, ([schedule]) => ({ [schedule as string]: true }), null)).toEqual(['安排 12月19日', '重复 每天'])
  })
})

describe('applyRecognition', () => {
  it('fills the details from the adopted items', () => {
    const text = '明天下午3点开会 !高 #工作 #家，提前10分钟提醒'
    const { items } = recognizeTodoText(text, DEFAULT_DAY, NOW)
    expect(applyRecognition(text, items, DEFAULT_DAY)).toEqual({
      title: '开会',
      dueDate: '2026-12-19T15:00:00',
      dueEndDate: null,
      scheduleHasTime: true,
      remindAt: '2026-12-19T14:50:00',
      priority: 3,
      repeatRule: null,
      tagNames: ['工作', '家'],
    })
  })

  it.each([
    ['a schedule range', '明天到后天 出差', DEFAULT_DAY, ['2026-12-19T00:00:00', '2026-12-20T00:00:00', false]],
    ['a repeat first day', '每周二 跑步', null, ['2026-12-22T00:00:00', null, false]],
    ['the default day', '跑步', DEFAULT_DAY, ['2026-12-18T00:00:00', null, false]],
    ['nothing without a default day', '跑步', null, [null, null, false]],
  ])('takes the due date from %s', (_name, text, defaultDay, expected) => {
    const { items } = recognizeTodoText(text, defaultDay, NOW)
    const details = applyRecognition(text, items, defaultDay)
    expect([details.dueDate, details.dueEndDate, details.scheduleHasTime]).toEqual(expected)
  })

  it.each([
    ['a list separator before the cut takes the one after it', '开会，明天下午3点，准备材料', '开会，准备材料'],
    ['after an enumeration comma', '买菜、#生活、做饭', '买菜、做饭'],
    ['a blank before the cut takes the blanks after it', '开会   #工作   汇报', '开会   汇报'],
    ['separators at the ends of the first and last lines', '，明天开会：\r\n 准备材料，#工作', '开会\n准备材料'],
    ['a clock written apart is cut too', '明天 开会 下午3点', '开会'],
    ['with the 在 before a schedule', '请在周五提交', '请提交'],
    ['but not the 在 of another word', '需在周五前提交', '需在前提交'],
  ])('cuts adopted words: %s', (_name, text, title) => {
    const { items } = recognizeTodoText(text, DEFAULT_DAY, NOW)
    const choices = Object.fromEntries(items.map((item) => [item.id, true]))
    expect(applyRecognition(text, items, DEFAULT_DAY, choices).title).toBe(title)
  })

  it('keeps the title as typed when asked, still applying the fields', () => {
    const text = ' 明天下午3点开会 #工作 '
    const { items } = recognizeTodoText(text, DEFAULT_DAY, NOW)
    const details = applyRecognition(text, items, DEFAULT_DAY, {}, true)
    expect(details.title).toBe('明天下午3点开会 #工作')
    expect(details.tagNames).toEqual(['工作'])
    expect(details.dueDate).toBe('2026-12-19T15:00:00')
  })

  it('moves title references with the cuts and never cuts into them', () => {
    const reference: TitleReference = { noteId: 'n1', label: '@周报', followTitle: true, from: 3, to: 6 }
    const text = '明天 @周报 #工作 看'
    const { items } = recognizeTodoText(text, DEFAULT_DAY, NOW, [reference].map((r) => ({ start: r.from, end: r.to })))
    const details = applyRecognition(text, items, DEFAULT_DAY, {}, false, [reference])
    expect(details.title).toBe('@周报 看')
    expect(details.titleReferences).toEqual([{ ...reference, from: 0, to: 3 }])
  })

  it('gives no title references when there are none', () => {
    expect('titleReferences' in applyRecognition('买菜', [], DEFAULT_DAY)).toBe(false)
  })
})
