import { describe, expect, it } from 'vitest'
import { nextOccurrenceReminder } from '../../src/model/reminders'
import {
  copyStepsForOccurrence,
  isOccurrenceEdited,
  newContentVersion,
  parseOccurrenceId,
  projectionSource,
  propagateOccurrenceEdit,
  repeatOccurrences,
  seriesContentVersions,
  seriesTemplateForDay,
  shiftReminderToDay,
  type RepeatStep,
  type RepeatTodo,
} from '../../src/model/repeat'

function todo(fields: Partial<RepeatTodo> & { id: string }): RepeatTodo {
  return {
    title: fields.id,
    isDone: false,
    createdAt: '2025-01-01T00:00:00.000',
    dueDate: null,
    dueEndDate: null,
    remindAt: null,
    repeatRule: null,
    repeatAheadCount: null,
    repeatContentVersion: null,
    repeatSeriesId: null,
    repeatParentId: null,
    repeatOccurrenceDate: null,
    deletedAt: null,
    tagIds: [],
    steps: [],
    ...fields,
  }
}

const projectedDays = (rows: RepeatTodo[]) =>
  rows.filter((r) => r.repeatProjectionSourceId).map((r) => r.repeatOccurrenceDate)

describe('repeatOccurrences', () => {
  it('clamps a monthly series anchored on the 31st and continues from the clamped day', () => {
    const anchor = todo({ id: 'm', repeatRule: 'monthly', dueDate: '2024-01-31T00:00:00', repeatAheadCount: 3 })
    const out = repeatOccurrences([anchor], '2024-02-01', '2024-04-30', '2024-01-31')
    expect(projectedDays(out)).toEqual(['2024-02-29', '2024-03-29', '2024-04-29'])
    expect(out[1]).toMatchObject({
      id: 'occ:m:2024-02-29',
      dueDate: '2024-02-29T00:00:00',
      repeatSeriesId: 'm',
      repeatParentId: 'm',
      repeatProjectionSourceId: 'm',
      isDone: false,
    })
  })

  it('never projects before today, onto a taken day or a suppressed id', () => {
    const rows = [
      todo({ id: 's', repeatRule: 'daily', dueDate: '2025-03-01T00:00:00', repeatAheadCount: 5 }),
      todo({ id: 'd1', repeatRule: 'daily', repeatSeriesId: 's', repeatParentId: 's', dueDate: '2025-03-11T00:00:00', isDone: true }),
      todo({ id: 'd2', repeatSeriesId: 's', repeatOccurrenceDate: '2025-03-12', dueDate: '2025-03-12T00:00:00', deletedAt: '2025-03-01T00:00:00' }),
    ]
    const out = repeatOccurrences(rows, '2025-03-05', '2025-03-15', '2025-03-10', ['occ:s:2025-03-14'])
    expect(projectedDays(out)).toEqual(['2025-03-10', '2025-03-13', '2025-03-15'])
    expect(out.slice(0, 3)).toEqual(rows)
  })

  it('projects only up to today when the series makes none ahead, and hides stored future rows', () => {
    const base = todo({ id: 'w', repeatRule: 'weekly', dueDate: '2025-03-03T09:00:00', scheduleHasTime: true, repeatAheadCount: 0 })
    const stored = todo({ id: 'w2', repeatRule: 'weekly', repeatSeriesId: 'w', repeatParentId: 'w', repeatOccurrenceDate: '2025-03-17', dueDate: '2025-03-17T09:00:00', scheduleHasTime: true })
    const edited = { ...stored, id: 'w3', repeatOccurrenceDate: '2025-03-24', dueDate: '2025-03-24T09:00:00', repeatOccurrenceEdited: true }
    const off = repeatOccurrences([base, stored, edited], '2025-03-17', '2025-03-23', '2025-03-12')
    expect(off.map((r) => r.id)).toEqual(['w', 'w3'])
    const on = repeatOccurrences([{ ...base, repeatAheadCount: 1 }, stored], '2025-03-17', '2025-03-30', '2025-03-12')
    expect(on.map((r) => r.id)).toEqual(['w', 'w2', 'occ:w:2025-03-24'])
  })

  it('includes a multi-day occurrence that began before the range and keeps clocks across daylight saving', () => {
    const rows = [
      todo({ id: 't', repeatRule: 'weekly', dueDate: '2025-03-01T22:00:00', dueEndDate: '2025-03-03T07:30:00', scheduleHasTime: true, remindAt: '2025-03-01T21:45:00', repeatAheadCount: 2 }),
    ]
    const out = repeatOccurrences(rows, '2025-03-31', '2025-04-06', '2025-03-20')
    expect(out.slice(1).map((r) => [r.dueDate, r.dueEndDate, r.remindAt])).toEqual([
      ['2025-03-29T22:00:00', '2025-03-31T07:30:00', '2025-03-29T21:45:00.000'],
      ['2025-04-05T22:00:00', '2025-04-07T07:30:00', '2025-04-05T21:45:00.000'],
    ])
  })

  it('takes content from the newest version effective on each day', () => {
    const first = todo({ id: 'a', title: 'old', repeatRule: 'daily', dueDate: '2025-03-01T00:00:00', repeatAheadCount: 9, repeatContentVersion: '2025-03-01|2025-03-01T00:00:00.000Z' })
    const edit = todo({ id: 'b', title: 'new', repeatRule: 'weekly', repeatSeriesId: 'a', repeatParentId: 'a', dueDate: '2025-03-04T00:00:00', repeatContentVersion: '2025-03-04|2025-03-02T00:00:00.000Z' })
    const out = repeatOccurrences([first, edit], '2025-03-02', '2025-03-20', '2025-03-02')
    // Days before the edit come from the first row and step daily; the first projection after the
    // edit takes its content and from then on its weekly rule steps.
    expect(out.slice(2).map((r) => [r.repeatOccurrenceDate, r.title])).toEqual([
      ['2025-03-02', 'old'],
      ['2025-03-03', 'old'],
      ['2025-03-05', 'new'],
      ['2025-03-12', 'new'],
      ['2025-03-19', 'new'],
    ])
  })

  it('returns the to-dos unchanged for a bad range or without series', () => {
    const rows = [todo({ id: 'x', repeatRule: 'daily', dueDate: '2025-03-01T00:00:00' })]
    expect(repeatOccurrences(rows, '2025-03-10', '2025-03-01', '2025-03-01')).toEqual(rows)
    expect(repeatOccurrences(rows, 'bad', '2025-03-10', '2025-03-01')).toEqual(rows)
    const plain = [todo({ id: 'y', repeatRule: 'after-week', dueDate: '2025-03-01T00:00:00' })]
    expect(repeatOccurrences(plain, '2025-03-01', '2025-03-10', '2025-03-01')).toEqual(plain)
  })

  it('projects a long daily series over years within the step bound', () => {
    const rows = [todo({ id: 'l', repeatRule: 'statutory-workdays', dueDate: '2000-01-03T00:00:00', repeatAheadCount: 1 })]
    const out = repeatOccurrences(rows, '2025-10-01', '2025-10-12', '2025-09-01')
    expect(projectedDays(out)).toEqual(['2025-10-09', '2025-10-10', '2025-10-11'])
  })
})

describe('series content', () => {
  it('orders versions by instant and falls back to the anchor', () => {
    const rows = [
      todo({ id: 'c', repeatOccurrenceDate: '2025-03-10', repeatContentVersion: '2025-03-10|2025-03-05T00:00:00.000Z' }),
      todo({ id: 'a', repeatOccurrenceDate: '2025-03-01' }),
      todo({ id: 'b', repeatOccurrenceDate: '2025-03-05', repeatContentVersion: '2025-03-05|2025-03-06T00:00:00.000Z' }),
    ]
    const content = seriesContentVersions(rows)
    expect(content.anchor).toBe('2025-03-01')
    expect(content.forDay('2025-03-04')?.id).toBe('a')
    expect(content.forDay('2025-03-12')?.id).toBe('b')
    expect(seriesTemplateForDay(rows)?.id).toBe('b')
    expect(seriesContentVersions([]).forDay('2025-01-01')).toBeNull()
  })

  it('makes versions that always grow', () => {
    const rows = [{ repeatContentVersion: '2025-03-01|2030-01-01T00:00:00.000Z' }, { repeatContentVersion: 'junk' }]
    expect(newContentVersion(rows, '2025-03-02', Date.UTC(2025, 0, 1))).toBe('2025-03-02|2030-01-01T00:00:00.001Z')
    expect(newContentVersion([], '2025-03-02', Date.UTC(2025, 0, 1))).toBe('2025-03-02|2025-01-01T00:00:00.000Z')
  })

  it.each([
    [{ repeatOccurrenceEdited: true }, true],
    [{ repeatContentVersion: '2025-03-10|2025-03-01T00:00:00.000Z' }, true],
    [{ repeatContentVersion: '2025-03-10|2025-03-01T00:00:00.000Z|calendar-baseline:2025-03-09' }, false],
    [{ repeatContentVersion: '2025-03-09|2025-03-01T00:00:00.000Z' }, false],
    [{ repeatParentId: 'p', dueDate: '2025-03-11T00:00:00' }, true],
    [{ repeatParentId: 'p' }, false],
  ])('isOccurrenceEdited %#', (fields, expected) => {
    const row = todo({ id: 'o', repeatOccurrenceDate: '2025-03-10', dueDate: '2025-03-10T00:00:00', ...fields })
    expect(isOccurrenceEdited(row)).toBe(expected)
  })

  it.each([
    ['occ:abc:2025-03-10', { series: 'abc', day: '2025-03-10' }],
    ['occ:a:b:2025-03-10', { series: 'a:b', day: '2025-03-10' }],
    ['occ:abc:2025-02-30', null],
    ['occ::2025-03-10', null],
    ['abc', null],
    [null, null],
  ])('parseOccurrenceId(%j)', (id, expected) => {
    expect(parseOccurrenceId(id)).toEqual(expected)
  })
})

describe('carrying an edit forward', () => {
  const sourceSteps: RepeatStep[] = [
    { id: 's1', title: 'one', isDone: true, dueDate: '2025-03-10T08:00:00' },
    { id: 's2', title: 'two renamed', isDone: false },
  ]
  const source = todo({ id: 'src', title: 'renamed', repeatOccurrenceDate: '2025-03-10', dueDate: '2025-03-10T08:00:00', scheduleHasTime: true, remindAt: '2025-03-10T07:50:00', steps: sourceSteps })

  it('copies content fields and leaves done steps of the later occurrence untouched', () => {
    const doneStep: RepeatStep = { id: 'tgt:step:0', title: 'one', isDone: true, completedAt: '2025-03-17T09:00:00', repeatSourceStepId: 's1' }
    const target = todo({
      id: 'tgt',
      title: 'old',
      repeatOccurrenceDate: '2025-03-17',
      dueDate: '2025-03-17T08:00:00',
      scheduleHasTime: true,
      remindAt: '2025-03-17T07:50:00',
      steps: [doneStep, { id: 'tgt:step:1', title: 'two', isDone: false, progressPercent: 40 }],
    })
    const patch = propagateOccurrenceEdit(source, target, { title: 'renamed', steps: sourceSteps })
    expect(patch.title).toBe('renamed')
    expect(patch.steps![0]).toBe(doneStep)
    expect(patch.steps![1]).toMatchObject({ id: 'tgt:step:1', title: 'two renamed', isDone: false, progressPercent: 40, repeatSourceStepId: 's2' })
    expect(patch).not.toHaveProperty('dueDate')
  })

  it('moves schedule and reminder by the days between the occurrences', () => {
    const target = todo({ id: 'tgt', repeatOccurrenceDate: '2025-03-31', dueDate: '2025-03-31T09:00:00', remindAt: '2025-03-31T08:50:00' })
    expect(propagateOccurrenceEdit(source, target, { dueDate: 'x', remindAt: 'y' })).toEqual({
      dueDate: '2025-03-31T08:00:00',
      dueEndDate: null,
      scheduleHasTime: true,
      remindAt: '2025-03-31T07:50:00.000',
      reminderFired: false,
      reminderAcknowledgedAt: null,
    })
    expect(propagateOccurrenceEdit({ ...source, dueDate: null }, target, { dueDate: null })).toEqual({
      dueDate: null,
      dueEndDate: null,
      scheduleHasTime: false,
    })
  })

  it('finds the source of a projected occurrence and its step', () => {
    const projected = repeatOccurrences(
      [todo({ id: 'p', repeatRule: 'daily', dueDate: '2025-03-01T00:00:00', repeatAheadCount: 1, steps: [{ id: 'ps' }] })],
      '2025-03-02',
      '2025-03-02',
      '2025-03-01',
    )
    const occurrence = projected[1]!
    expect(projectionSource(occurrence, projected)).toEqual({ todoId: 'p' })
    expect(projectionSource(occurrence, projected, 'occ:p:2025-03-02:step:0')).toEqual({ todoId: 'p', stepId: 'ps' })
    expect(projectionSource(occurrence, projected, 'nope')).toBeUndefined()
    expect(projectionSource(projected[0]!, projected)).toBeUndefined()
  })
})

describe('copies for a new occurrence', () => {
  it('remaps parents, resets state and shifts times by whole days', () => {
    const steps: RepeatStep[] = [
      { id: 'p', title: 'parent', isDone: true, progressPercent: 50, sortOrder: 9, dueDate: '2025-03-28T08:00:00', remindAt: 'later', reminderFired: true },
      {
        id: 'c',
        parentStepId: 'p',
        repeatRule: 'daily',
        dueDate: '2025-03-29',
        remindAt: null,
        extra: { nested: [1] },
        advancedReminders: [
          { id: 'r0', status: 'dismissed', remindAt: '2025-03-29T07:00:00' },
          { id: 'r1', status: 'fired', remindAt: '2025-03-29T07:00:00', firedAt: '2025-03-29T07:00:00' },
        ],
      },
    ]
    const copies = copyStepsForOccurrence(steps, (_s, i) => `n${i}`, 2)
    expect(copies[0]).toMatchObject({ id: 'n0', repeatSourceStepId: 'p', isDone: false, progressPercent: 0, dueDate: '2025-03-30T08:00:00', remindAt: 'later', reminderFired: false, repeatSeriesId: null })
    expect(copies[0]).not.toHaveProperty('sortOrder')
    expect(copies[1]).toMatchObject({
      id: 'n1',
      parentStepId: 'n0',
      repeatSeriesId: 'n1',
      repeatOccurrenceDate: '2025-03-31',
      dueDate: '2025-03-31',
      advancedReminders: [{ id: 'n1:rem:0', status: 'scheduled', remindAt: '2025-03-31T07:00:00', firedAt: null, dismissedAt: null }],
    })
    expect(copies[1]!.extra).toEqual({ nested: [1] })
    expect(copies[1]!.extra).not.toBe(steps[1]!.extra)
  })

  it.each([
    ['2025-03-29T09:00:00', '2025-03-29', '2025-03-31', '2025-03-31T09:00:00.000'],
    ['2025-10-25T23:30:00', '2025-10-25', '2025-10-26', '2025-10-26T23:30:00.000'],
    ['2025-03-29T09:00:00', '2025-03-29T12:00:00', '2025-03-28', '2025-03-28T09:00:00.000'],
    [null, '2025-03-29', '2025-03-31', null],
    ['bad', '2025-03-29', '2025-03-31', null],
    ['2025-03-29T09:00:00', '', '2025-03-31', null],
  ])('shiftReminderToDay(%j, %j, %j)', (time, from, to, expected) => {
    expect(shiftReminderToDay(time, from, to)).toBe(expected)
  })
})

describe('nextOccurrenceReminder', () => {
  const base = todo({ id: 'r', repeatRule: 'daily', dueDate: '2025-03-10T09:00:00', remindAt: '2025-03-10T08:00:00' })

  it('answers only when a reminder falls before the next occurrence day', () => {
    expect(nextOccurrenceReminder(base, [])).toBeNull()
    const early = nextOccurrenceReminder(base, [{ kind: 'advance', offsetMinutes: 600, remindAt: '2025-03-09T22:00:00' }])
    expect(early).toEqual({ day: '2025-03-11', at: new Date('2025-03-10T22:00:00').getTime() })
    const stepEarly = nextOccurrenceReminder({ ...base, steps: [{ id: 'st', remindAt: '2025-03-09T23:00:00' }] }, [])
    expect(stepEarly).toEqual({ day: '2025-03-11', at: new Date('2025-03-10T23:00:00').getTime() })
  })

  it('prefers the given step reminders and ignores dismissed ones on the step', () => {
    const step: RepeatStep = { id: 'st', advancedReminders: [{ status: 'dismissed', kind: 'custom', remindAt: '2025-03-09T20:00:00' }] }
    const withStep = { ...base, steps: [step] }
    expect(nextOccurrenceReminder(withStep, [])).toBeNull()
    expect(nextOccurrenceReminder(withStep, [], { st: [{ kind: 'custom', remindAt: '2025-03-09T20:00:00' }] })?.day).toBe('2025-03-11')
  })

  it.each([
    ['after-week', '2025-03-10T09:00:00'],
    [null, '2025-03-10T09:00:00'],
    ['daily', null],
  ])('is null for rule %j and due %j', (rule, dueDate) => {
    expect(nextOccurrenceReminder({ ...base, repeatRule: rule, dueDate }, [{ kind: 'custom', remindAt: '2025-03-01T00:00:00' }])).toBeNull()
  })
})
