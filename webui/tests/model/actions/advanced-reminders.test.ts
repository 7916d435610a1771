import { describe, expect, it } from 'vitest'
import {
  addAdvancedReminder,
  advanceCycle,
  armTodoFollowUp,
  deleteAdvancedReminder,
  fireAdvancedReminder,
  nextCycle,
  setTodoFollowUp,
} from '../../../src/model/actions/advanced-reminders'
import { mergedReminderMessages } from '../../../src/model/actions/fired-reminders'
import type { AdvancedReminder } from '../../../src/model/records'
import { NOW, snapshotText, todo, withTodos } from './fixture'

const at = (h: number, m = 0, s = 0, day = 10) => new Date(2025, 2, day, h, m, s)
const stamp = (h: number, m = 0, s = 0, day = 10) =>
  `2025-03-${String(day).padStart(2, '0')}T${[h, m, s].map((n) => String(n).padStart(2, '0')).join(':')}.000`

function reminder(fields: Partial<AdvancedReminder> & { id: string }): AdvancedReminder {
  return {
    sourcePlanId: null,
    todoId: 't',
    remindAt: stamp(12),
    kind: 'custom',
    label: 'x',
    offsetMinutes: null,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    repeatUntilDone: false,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: stamp(8),
    updatedAt: stamp(8),
    ...fields,
  }
}

describe('addAdvancedReminder', () => {
  it.each([
    ['20 s from the own reminder is refused', at(14, 0, 20), false],
    ['31 s from the own reminder is accepted', at(14, 0, 31), true],
    ['a past time is refused', at(11), false],
    ['an unreadable time is refused', 'soon', false],
    ['20 s from a scheduled reminder is refused', at(15, 0, 20), false],
  ])('%s', (_name, time, accepted) => {
    const ctx = withTodos(todo({ id: 't', remindAt: '2025-03-10T14:00:00' }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'r0', remindAt: stamp(15) }))
    const before = snapshotText(ctx)
    const result = addAdvancedReminder(ctx, 't', { remindAt: time, kind: 'custom' })
    expect(result.changed).toBe(accepted)
    if (!accepted) expect(snapshotText(ctx)).toBe(before)
    else expect(ctx.snapshot.settings.cloudReminderPlans).toHaveProperty(result.value!.id)
  })

  it('refuses a ninth reminder while eight are not dismissed', () => {
    const ctx = withTodos(todo({ id: 't' }))
    for (let i = 0; i < 8; i += 1) {
      expect(addAdvancedReminder(ctx, 't', { remindAt: at(13 + i), kind: 'custom' }).value).not.toBeNull()
    }
    expect(addAdvancedReminder(ctx, 't', { remindAt: at(22), kind: 'custom' }).value).toBeNull()
    ctx.snapshot.advancedReminders[0]!.status = 'dismissed'
    expect(addAdvancedReminder(ctx, 't', { remindAt: at(22), kind: 'custom' }).value).not.toBeNull()
  })

  it('cleans the fields and refuses done, deleted or read-only', () => {
    const ctx = withTodos(todo({ id: 't' }), todo({ id: 'done', isDone: true }), todo({ id: 'gone', deletedAt: stamp(1) }))
    const made = addAdvancedReminder(ctx, 't', {
      remindAt: '2025-03-10T13:00:00',
      kind: 'advance',
      label: '   ',
      offsetMinutes: 0.5,
      repeatIntervalMinutes: 99_999,
      repeatRemaining: 40,
      repeatUntilDone: 'yes',
    }).value
    expect(made).toMatchObject({
      label: '高级提醒',
      offsetMinutes: 1,
      repeatIntervalMinutes: 10_080,
      repeatRemaining: 19,
      repeatUntilDone: false,
      status: 'scheduled',
      remindAt: stamp(13),
    })
    expect(addAdvancedReminder(ctx, 'done', { remindAt: at(13) }).value).toBeNull()
    expect(addAdvancedReminder(ctx, 'gone', { remindAt: at(13) }).value).toBeNull()
    ctx.mutationsAllowed = false
    expect(addAdvancedReminder(ctx, 't', { remindAt: at(18) }).value).toBeNull()
  })

  it('carries the reminder to the later open occurrences of the series', () => {
    const member = (id: string, day: number) =>
      todo({
        id,
        repeatRule: 'daily',
        repeatSeriesId: 's',
        repeatOccurrenceDate: `2025-03-${day}`,
        dueDate: `2025-03-${day}T00:00:00`,
        remindAt: `2025-03-${day}T14:00:00`,
      })
    const ctx = withTodos(member('s', 10), member('occ:s:2025-03-11', 11))
    addAdvancedReminder(ctx, 's', { remindAt: at(16), kind: 'custom' })
    expect(ctx.snapshot.todos[0]!.repeatOccurrenceEdited).toBe(true)
    const copied = ctx.snapshot.advancedReminders.filter((r) => r.todoId === 'occ:s:2025-03-11')
    expect(copied.map((r) => r.remindAt)).toEqual([stamp(16, 0, 0, 11)])
  })
})

describe('deleteAdvancedReminder', () => {
  it('removes the reminder and its plan; unknown or read-only gives false', () => {
    const ctx = withTodos(todo({ id: 't' }))
    const id = addAdvancedReminder(ctx, 't', { remindAt: at(13) }).value!.id
    ctx.mutationsAllowed = false
    expect(deleteAdvancedReminder(ctx, id).value).toBe(false)
    ctx.mutationsAllowed = true
    expect(deleteAdvancedReminder(ctx, 'nope').value).toBe(false)
    expect(deleteAdvancedReminder(ctx, id)).toMatchObject({ value: true, structural: true })
    expect(ctx.snapshot.advancedReminders).toEqual([])
    expect(ctx.snapshot.settings.cloudReminderPlans).not.toHaveProperty(id)
  })
})

describe('nextCycle and advanceCycle', () => {
  const now = at(12).getTime()
  it.each([
    ['plain interval counts from now when that is later', { remindAt: stamp(9), repeatIntervalMinutes: 30 }, at(12, 30), 1],
    ['plain interval counts from a later reminder time', { remindAt: stamp(13), repeatIntervalMinutes: 30 }, at(13, 30), 1],
    ['cycle slots passed since the reminder time', { remindAt: stamp(9), repeatIntervalMinutes: 60, cycleMode: 'interval' }, at(13), 4],
    ['a calendar cycle keeps the clock', { remindAt: stamp(9, 0, 0, 8), repeatIntervalMinutes: 1440, cycleMode: 'calendar' }, at(9, 0, 0, 11), 3],
  ])('%s', (_name, fields, expected, slots) => {
    expect(nextCycle(reminder({ id: 'r', ...fields }), now)).toEqual({ at: expected.getTime(), slots })
  })

  it.each([
    ['re-arms and counts down', 5, true, 1, stamp(13)],
    ['stays fired when more slots passed than remain', 3, false, 3, stamp(9)],
  ])('%s', (_name, remaining, armed, left, time) => {
    const r = reminder({
      id: 'r',
      remindAt: stamp(9),
      repeatIntervalMinutes: 60,
      cycleMode: 'interval',
      repeatRemaining: remaining,
      status: 'fired',
      firedAt: stamp(12),
    })
    expect(advanceCycle(r, now)).toBe(armed)
    expect(r).toMatchObject({ repeatRemaining: left, remindAt: time, status: armed ? 'scheduled' : 'fired' })
  })

  it('a calendar rule takes its next time and ignores nothing-to-do without an interval', () => {
    const rule = { frequency: 'daily', times: ['08:00', '18:00'] }
    const r = reminder({ id: 'r', remindAt: stamp(8), repeatIntervalMinutes: 1440, calendarRule: rule, repeatUntilDone: true, status: 'fired' })
    expect(advanceCycle(r, now)).toBe(true)
    expect(r.remindAt).toBe(stamp(18))
    expect(advanceCycle(reminder({ id: 'n', status: 'fired' }), now)).toBe(false)
  })
})

describe('fireAdvancedReminder', () => {
  it('records a message and fires a one-off reminder once', () => {
    const ctx = withTodos(todo({ id: 't' }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'r', kind: 'advance' }))
    const fired = fireAdvancedReminder(ctx, 'r').value
    expect(fired).toMatchObject({ status: 'fired', firedAt: stamp(12) })
    expect(mergedReminderMessages(ctx)).toEqual([
      expect.objectContaining({ todoId: 't', kind: 'advance', sourceReminderId: 'r', scheduledAt: stamp(12), status: 'pending' }),
    ])
    expect(fireAdvancedReminder(ctx, 'r').value).toBeNull()
  })

  it('a snooze reminder records a "snooze" message under its plan id', () => {
    const ctx = withTodos(todo({ id: 't' }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'r', label: '稍后处理', sourcePlanId: 'p' }))
    fireAdvancedReminder(ctx, 'r', NOW, '2025-03-10T11:59:00')
    expect(ctx.snapshot.settings.reminderMessages).toContainEqual(expect.objectContaining({ kind: 'snooze', sourceReminderId: 'p', scheduledAt: '2025-03-10T11:59:00' }))
  })

  it.each([
    ['re-arms an until-done follow-up in place', 'daily-open', true, stamp(12, 30)],
    ['keeps it fired past the last day of the occurrence', 'daily-late', false, stamp(23, 50)],
  ])('%s', (_name, kind, rearmed, time) => {
    const late = kind === 'daily-late'
    const ctx = withTodos(
      todo({ id: 't', repeatRule: 'daily', repeatSeriesId: 't', repeatOccurrenceDate: '2025-03-10', dueDate: '2025-03-10T00:00:00', remindAt: '2025-03-10T09:00:00' }),
    )
    ctx.snapshot.advancedReminders.push(
      reminder({ id: 'f', kind: 'follow_up', remindAt: late ? stamp(23, 50) : stamp(12), repeatIntervalMinutes: 30, repeatUntilDone: true }),
    )
    fireAdvancedReminder(ctx, 'f', late ? at(23, 50) : NOW)
    expect(ctx.snapshot.advancedReminders).toHaveLength(1)
    expect(ctx.snapshot.advancedReminders[0]).toMatchObject({ status: rearmed ? 'scheduled' : 'fired', remindAt: time })
  })

  it('a counted repetition appends a copy and keeps the fired one', () => {
    const ctx = withTodos(todo({ id: 't' }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'r', repeatIntervalMinutes: 10, repeatRemaining: 2 }))
    fireAdvancedReminder(ctx, 'r')
    const [first, copy] = ctx.snapshot.advancedReminders
    expect(first).toMatchObject({ id: 'r', status: 'fired' })
    expect(copy).toMatchObject({ sourcePlanId: 'r', remindAt: stamp(12, 10), repeatRemaining: 1, status: 'scheduled' })
    expect(copy!.id).not.toBe('r')
  })
})

describe('to-do follow-up', () => {
  it.each([
    ['a fired reminder arms one interval from now', null, 90, stamp(13, 30)],
    ['minutes are clamped to 5..1440', null, 2, stamp(12, 5)],
    ['not a number gives 30', null, Number.NaN, stamp(12, 30)],
  ])('%s', (_name, _x, minutes, time) => {
    const ctx = withTodos(todo({ id: 't', remindAt: '2025-03-10T09:00:00', reminderFired: true }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'old', kind: 'follow_up', repeatUntilDone: true }))
    setTodoFollowUp(ctx, 't', minutes)
    expect(ctx.snapshot.advancedReminders).toEqual([
      expect.objectContaining({ kind: 'follow_up', label: '未完成继续提醒', remindAt: time, repeatUntilDone: true }),
    ])
    expect(ctx.snapshot.advancedReminders[0]!.id).not.toBe('old')
  })

  it('clearing removes the until-done reminders and arms nothing', () => {
    const ctx = withTodos(todo({ id: 't', remindAt: '2025-03-10T09:00:00', reminderFired: true, followUpIntervalMinutes: 30 }))
    ctx.snapshot.advancedReminders.push(reminder({ id: 'old', kind: 'follow_up', repeatUntilDone: true }))
    setTodoFollowUp(ctx, 't', null)
    expect(ctx.snapshot.todos[0]!.followUpIntervalMinutes).toBeNull()
    expect(ctx.snapshot.advancedReminders).toEqual([])
  })

  it('arming needs an interval, a reminder and no scheduled until-done reminder', () => {
    const ctx = withTodos(todo({ id: 't', followUpIntervalMinutes: 30 }))
    expect(armTodoFollowUp(ctx, 't', NOW).changed).toBe(false)
    ctx.snapshot.todos[0]!.remindAt = '2025-03-10T09:00:00'
    expect(armTodoFollowUp(ctx, 't', NOW).changed).toBe(true)
    expect(armTodoFollowUp(ctx, 't', NOW).changed).toBe(false)
  })

  it('a calendar-repeating to-do arms nothing past its occurrence', () => {
    const ctx = withTodos(
      todo({ id: 't', followUpIntervalMinutes: 60, remindAt: '2025-03-10T09:00:00', repeatRule: 'daily', dueDate: '2025-03-10T00:00:00' }),
    )
    expect(armTodoFollowUp(ctx, 't', at(23, 30)).changed).toBe(false)
    expect(armTodoFollowUp(ctx, 't', at(22, 30)).changed).toBe(true)
  })
})
