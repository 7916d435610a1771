// The recognition preview's chips: what each says and whether it can be toggled, and how choices
// follow the items while the sentence is edited.

import { describe, expect, it } from 'vitest'
import { adoptedItems, type RecognitionChoices, type RecognizedItem, type RecognizedKind } from '../../../src/model/recognition'
import { carryChoices, chipStates, effectiveChoices } from '../../../src/panel/composer/recognition-chips'

const schedule = (fields: Partial<RecognizedItem> = {}): RecognizedItem =>
  ({ id: 'schedule-0-2', kind: 'schedule', start: 0, end: 2, label: '安排 3月11日', confirm: false, startAt: '2025-03-11T00:00:00', endAt: null, timed: false, clockRange: null, ...fields }) as RecognizedItem
const reminder = (anchorId: string | null, fields: Partial<RecognizedItem> = {}): RecognizedItem =>
  ({ id: 'reminder-5-9', kind: 'reminder', start: 5, end: 9, label: '提醒 3月11日 08:20', confirm: false, at: '2025-03-11T08:20:00', anchorId, ...fields }) as RecognizedItem
const repeat = (firstDay: string | null, fields: Partial<RecognizedItem> = {}): RecognizedItem =>
  ({ id: 'repeat-3-5', kind: 'repeat', start: 3, end: 5, label: '重复 每天', confirm: false, rule: 'daily', firstDay, ...fields }) as RecognizedItem
const tag = (name: string, start: number): RecognizedItem =>
  ({ id: `tag-${start}-${start + name.length + 1}`, kind: 'tag', start, end: start + name.length + 1, label: `标签 ${name}`, confirm: false, name }) as RecognizedItem

function chips(items: RecognizedItem[], choices: RecognitionChoices = {}, defaultDay: string | null = '2025-03-10', manual: RecognizedKind[] = []) {
  const isManual = (kind: RecognizedKind) => manual.includes(kind)
  const applied = effectiveChoices(items, choices, isManual)
  const adopted = new Set(adoptedItems(items, defaultDay, applied).map((item) => item.id))
  return chipStates(items, adopted, choices, isManual, defaultDay).map(({ text, adopted: on, disabled }) => ({ text, on, disabled }))
}

describe('chip states', () => {
  it('an unanswered guess is pending, an answered one is not', () => {
    const guess = schedule({ confirm: true })
    expect(chips([guess])).toEqual([{ text: '安排 3月11日 · 待确认', on: false, disabled: false }])
    expect(chips([guess], { [guess.id]: false })).toEqual([{ text: '安排 3月11日', on: false, disabled: false }])
    expect(chips([guess], { [guess.id]: true })).toEqual([{ text: '安排 3月11日', on: true, disabled: false }])
  })

  it('a reminder timed from a schedule or repeat waits for it', () => {
    const day = schedule()
    expect(chips([day, reminder(day.id)], { [day.id]: false })[1]).toEqual({ text: '提醒 3月11日 08:20 · 需先采用安排', on: false, disabled: true })
    const every = repeat(null)
    expect(chips([every, reminder(every.id)], { [every.id]: false })[1]!.text).toBe('提醒 3月11日 08:20 · 需先采用重复')
    expect(chips([day, reminder(day.id)])[1]).toEqual({ text: '提醒 3月11日 08:20', on: true, disabled: false })
  })

  it.each([
    ['with its own first day, beside a rejected schedule', [schedule(), repeat('2025-03-12')], { 'schedule-0-2': false }, '2025-03-10', true],
    ['with its own first day and no schedule, even without a default day', [repeat('2025-03-12')], {}, null, false],
    ['without a first day and no default day', [repeat(null)], {}, null, true],
    ['without a first day on a dated board', [repeat(null)], {}, '2025-03-10', false],
  ])('a repeat %s: needs the schedule = %s', (_, items, choices, defaultDay, blocked) => {
    const state = chips(items as RecognizedItem[], choices, defaultDay as string | null).at(-1)!
    expect(state.disabled).toBe(blocked)
    expect(state.text.endsWith(' · 需先采用安排')).toBe(blocked)
    expect(state.on).toBe(!blocked)
  })

  it('a kind set by hand is rejected and says so', () => {
    expect(chips([schedule(), tag('工作', 4)], {}, '2025-03-10', ['schedule'])).toEqual([
      { text: '安排 3月11日 · 已手动设置', on: false, disabled: true },
      { text: '标签 工作', on: true, disabled: false },
    ])
  })
})

describe('choices while the sentence changes', () => {
  it('stay with the same item, follow a moved one of the same kind and label, and are dropped otherwise', () => {
    const before = [tag('工作', 4), tag('家', 8), schedule({ confirm: true })]
    const choices = { 'tag-4-7': false, 'tag-8-10': true, 'schedule-0-2': true }
    const after = [tag('工作', 6), tag('家庭', 10), schedule({ confirm: true })]
    expect(carryChoices(before, after, choices)).toEqual({ 'tag-6-9': false, 'schedule-0-2': true })
  })
})
