// The quick-add card's rules: a hand-set value wins over a recognised one, the summary line, the
// recent preset and the window's height.
import { describe, expect, it } from 'vitest'
import {
  applyRecentPreset,
  blankChoices,
  effectiveValues,
  parseRecentPreset,
  presetOfSubmission,
  presetSummary,
  quickAddHeight,
  summaryText,
  type QuickAddChoices,
  type QuickAddDraft,
} from '../../src/model/quick-add'
import type { ComposerDetails } from '../../src/model/recognition'
import type { TagRecord } from '../../src/model/records'

const TODAY = '2026-03-10'
const TAGS: TagRecord[] = [
  { id: 't-work', name: 'Work', color: '#E8734A', sortOrder: 0 },
  { id: 't-home', name: '家', color: '#E8734A', sortOrder: 1 },
  { id: 't-gym', name: '健身', color: '#E8734A', sortOrder: 2 },
]

const recognised = (details: Partial<ComposerDetails>): ComposerDetails => ({
  title: '开会',
  dueDate: null,
  dueEndDate: null,
  scheduleHasTime: false,
  remindAt: null,
  priority: 0,
  repeatRule: null,
  tagNames: [],
  ...details,
})

function draft(text: string, recognized: ComposerDetails | null, choices: Partial<QuickAddChoices> = {}): QuickAddDraft {
  return {
    text,
    titleReferences: [],
    notes: '',
    stepTitles: [],
    choices: { ...blankChoices(TODAY), ...choices },
    recognized,
    tags: TAGS,
    today: TODAY,
  }
}

const manual = (flags: Partial<QuickAddChoices['manual']>) => ({ manual: { ...blankChoices(TODAY).manual, ...flags } })

describe('effective values', () => {
  it.each([
    ['nothing recognised: the trimmed sentence, today, no reminder', draft('  买牛奶 ', null), { title: '买牛奶', dueDate: `${TODAY}T00:00:00`, remindAt: null }],
    [
      'recognised schedule, reminder and title',
      draft('明天下午3点开会', recognised({ dueDate: '2026-03-11T15:00:00', scheduleHasTime: true, remindAt: '2026-03-11T14:50:00' })),
      { title: '开会', dueDate: '2026-03-11T15:00:00', scheduleHasTime: true, remindAt: '2026-03-11T14:50:00' },
    ],
    [
      'a hand-set day wins over the recognised one, at its clock when timed',
      draft('明天开会', recognised({ dueDate: '2026-03-11T00:00:00' }), { dueMode: 'custom', dueKey: '2026-03-20', scheduleHasTime: true, startClock: '08:30', ...manual({ due: true }) }),
      { dueDate: '2026-03-20T08:30:00', scheduleHasTime: true },
    ],
    [
      'a hand-set "no date" clears the recognised one and its end',
      draft('明天开会', recognised({ dueDate: '2026-03-11T00:00:00', dueEndDate: '2026-03-12T00:00:00' }), { dueMode: 'none', dueEndDate: '2026-03-12T00:00:00', ...manual({ due: true }) }),
      { dueDate: null, dueEndDate: null, scheduleHasTime: false },
    ],
    [
      'a hand-set reminder "none" drops the recognised reminder',
      draft('开会', recognised({ remindAt: '2026-03-10T14:50:00' }), { reminderMode: 'none', ...manual({ reminder: true }) }),
      { remindAt: null },
    ],
    [
      'a hand-set reminder without its own time falls on the due day at the reminder clock',
      draft('开会', recognised({ dueDate: '2026-03-12T00:00:00' }), { reminderMode: 'custom', reminderTime: '07:45', ...manual({ reminder: true }) }),
      { remindAt: '2026-03-12T07:45:00' },
    ],
    [
      'a hand-set reminder without a due day is none',
      draft('开会', null, { dueMode: 'none', reminderMode: 'custom', ...manual({ due: true, reminder: true }) }),
      { remindAt: null },
    ],
    [
      'an explicit hand-set reminder time is kept as it is',
      draft('开会', null, { reminderMode: 'custom', remindAt: '2026-03-15T10:00:00', ...manual({ reminder: true }) }),
      { remindAt: '2026-03-15T10:00:00' },
    ],
    ['the hand-set priority and repeat win', draft('开会', recognised({ priority: 3, repeatRule: 'daily' }), { priority: 1, repeatRule: null, ...manual({ priority: true, repeat: true }) }), { priority: 1, repeatRule: null, keepComposerSchedule: false }],
    ['a recognised repeat keeps the composer schedule', draft('每天开会', recognised({ repeatRule: 'daily' })), { repeatRule: 'daily', keepComposerSchedule: true }],
  ])('%s', (_, input, expected) => {
    expect(effectiveValues(input)).toMatchObject(expected)
  })

  it('sends recognised tag names as the ids of tags that exist in any case, and the rest as new names', () => {
    const values = effectiveValues(draft('开会 #work #新标签', recognised({ tagNames: ['work', '新标签', 'WORK'] })))
    expect(values.tagIds).toEqual(['t-work'])
    expect(values.tagNames).toEqual(['新标签'])
  })

  it('sends hand-chosen tags only, with no names to create', () => {
    const values = effectiveValues(draft('开会 #新标签', recognised({ tagNames: ['新标签'] }), { tagIds: ['t-home'], ...manual({ tags: true }) }))
    expect(values.tagIds).toEqual(['t-home'])
    expect(values.tagNames).toEqual([])
  })
})

describe('summary line', () => {
  it.each([
    ['today', draft('开会', null), '今天'],
    ['tomorrow', draft('开会', recognised({ dueDate: '2026-03-11T00:00:00' })), '明天'],
    ['another day', draft('开会', recognised({ dueDate: '2026-04-02T00:00:00' })), '4月2日'],
    ['no date', draft('开会', null, { dueMode: 'none', ...manual({ due: true }) }), '待安排'],
    ['a range', draft('开会', recognised({ dueDate: '2026-03-12T00:00:00', dueEndDate: '2026-03-14T00:00:00' })), '3月12日—3月14日'],
    ['a time', draft('开会', recognised({ dueDate: '2026-03-11T15:00:00', scheduleHasTime: true })), '2026.03.11 15:00'],
    [
      'reminder, priority and more than two tags',
      draft('开会', recognised({ remindAt: '2026-03-10T08:05:00', priority: 2, tagNames: ['work', '家', '健身'] })),
      '今天 · 08:05 提醒 · 中优先级 · #Work · #家 · +1 标签',
    ],
  ])('%s', (_, input, expected) => {
    expect(summaryText(effectiveValues(input), TAGS, TODAY)).toBe(expected)
  })
})

describe('recent preset', () => {
  const stored = { scheduleHasTime: true, startClock: '08:30', dueMode: 'tomorrow', dueKey: '2026-03-01', dueEndDate: null, reminderMode: 'custom', time: '08:00', tagIds: ['t-work', 'gone'] }

  it.each([
    ['not JSON', '{dueMode'],
    ['another mode', JSON.stringify({ ...stored, dueMode: 'week' })],
    ['not an object', '"today"'],
  ])('is ignored when it is %s', (_, text) => {
    expect(parseRecentPreset(text)).toBeNull()
  })

  it('applies tomorrow as the day after today, drops the exact reminder time and tags that are gone, and marks them hand-set', () => {
    const preset = parseRecentPreset(JSON.stringify(stored))!
    const before = { ...blankChoices(TODAY), remindAt: '2026-03-10T10:00:00' }
    const applied = applyRecentPreset(before, preset, TAGS, TODAY)
    expect(applied).toMatchObject({
      dueMode: 'tomorrow',
      dueKey: '2026-03-11',
      scheduleHasTime: true,
      startClock: '08:30',
      reminderMode: 'custom',
      remindAt: null,
      reminderTime: '08:00',
      tagIds: ['t-work'],
      manual: { due: true, reminder: true, tags: true, priority: false, repeat: false },
    })
    expect(presetSummary(preset, TAGS, TODAY)).toBe('明天 · 08:00提醒 · #Work')
  })

  it('turns the reminder off when its schedule is "none"', () => {
    const preset = parseRecentPreset(JSON.stringify({ ...stored, dueMode: 'none' }))!
    expect(applyRecentPreset(blankChoices(TODAY), preset, TAGS, TODAY)).toMatchObject({ dueMode: 'none', reminderMode: 'none', scheduleHasTime: false })
    expect(presetSummary(preset, TAGS, TODAY)).toBe('待安排 · #Work')
  })

  it('names a custom day, or asks for one without it', () => {
    const custom = parseRecentPreset(JSON.stringify({ ...stored, dueMode: 'custom', dueKey: '2026-05-04', reminderMode: 'none', tagIds: [] }))!
    expect(presetSummary(custom, TAGS, TODAY)).toBe('5月4日')
    expect(presetSummary({ ...custom, dueKey: '' }, TAGS, TODAY)).toBe('选择日期')
  })

  it('remembers what a submission used: a recognised reminder as a custom one at its clock', () => {
    const input = draft('明天9点开会', recognised({ dueDate: '2026-03-11T09:00:00', scheduleHasTime: true, remindAt: '2026-03-11T08:50:00', tagNames: ['家'] }))
    expect(presetOfSubmission(input.choices, effectiveValues(input), TODAY)).toEqual({
      scheduleHasTime: true,
      startClock: '09:00',
      dueMode: 'tomorrow',
      dueKey: '2026-03-11',
      dueEndDate: null,
      reminderMode: 'custom',
      time: '08:50',
      tagIds: ['t-home'],
    })
  })
})

describe('window height', () => {
  const shape = { expanded: false, popupOpen: false, summaryShown: false, presetShown: false, previewHeight: 0 }
  it.each([
    ['collapsed', shape, 800, 218],
    ['expanded', { ...shape, expanded: true }, 1000, 500],
    ['expanded with a popup, summary and preset', { ...shape, expanded: true, popupOpen: true, summaryShown: true, presetShown: true }, 1000, 752],
    ['with the recognition preview, rounded up', { ...shape, summaryShown: true, previewHeight: 120.2 }, 800, 387],
    ['capped by the work area less 24', { ...shape, expanded: true, popupOpen: true }, 600, 576],
    ['never capped below 300', { ...shape, expanded: true }, 200, 300],
  ])('%s', (_, input, workArea, expected) => {
    expect(quickAddHeight(input, workArea)).toBe(expected)
  })
})
