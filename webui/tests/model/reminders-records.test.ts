import { describe, expect, it } from 'vitest'
import { toLocalTimestamp } from '../../src/model/days'
import {
  advancedReminderTime,
  buildFollowUpReminder,
  firstFollowUpTime,
  followUpSettings,
  mergeReminderMessages,
  reminderKindLabel,
  reminderMessageId,
  reminderMessagesFromRecords,
  reminderPlansForTodo,
  reminderTitle,
  type ReminderMessage,
  type ReminderRecord,
} from '../../src/model/reminders'

function at(y: number, m: number, d: number, h = 0, min = 0): number {
  return new Date(y, m - 1, d, h, min).getTime()
}
function ts(y: number, m: number, d: number, h = 0, min = 0): string {
  return toLocalTimestamp(at(y, m, d, h, min))
}

describe('follow-up reminders', () => {
  const base = ts(2025, 3, 10, 9)

  it.each([
    ['every 30 minutes, 3 in all', { mode: 'interval', intervalMinutes: 30, count: 3 }, ts(2025, 3, 10, 9, 30), 30, 2, false],
    ['every 2 days until done', { mode: 'calendar', intervalMinutes: 2880, count: null }, ts(2025, 3, 12, 9), 2880, 0, true],
    ['interval clamped to 5 minutes', { mode: 'interval', intervalMinutes: 1, count: 1 }, ts(2025, 3, 10, 9, 5), 5, 0, false],
    ['count clamped to 20', { mode: 'interval', intervalMinutes: 60, count: 50 }, ts(2025, 3, 10, 10), 60, 19, false],
  ])('%s', (_name, settings, remindAt, interval, remaining, untilDone) => {
    expect(buildFollowUpReminder(base, settings)).toEqual({
      remindAt,
      kind: 'follow_up',
      label: '循环提醒',
      repeatIntervalMinutes: interval,
      cycleMode: settings.mode,
      repeatRemaining: remaining,
      repeatUntilDone: untilDone,
    })
  })

  it('follows a calendar rule and refuses what cannot start', () => {
    const calendarRule = { frequency: 'daily', times: ['08:00', '20:00'] }
    const built = buildFollowUpReminder(base, { mode: 'interval', intervalMinutes: 60, count: 2, calendarRule })
    expect(built).toMatchObject({ remindAt: ts(2025, 3, 10, 20), calendarRule })
    expect(buildFollowUpReminder('not a time', { mode: 'interval', intervalMinutes: 60, count: 1 })).toBeNull()
    expect(buildFollowUpReminder(base, { mode: 'interval', intervalMinutes: null as unknown as number, count: 1 })).toBeNull()
    const never = { frequency: 'weekly', times: ['08:00'], weekdays: [] }
    expect(buildFollowUpReminder(base, { mode: 'interval', intervalMinutes: 60, count: 1, calendarRule: never })).toBeNull()
    expect(Number.isNaN(firstFollowUpTime(base, 60, 'interval', never).getTime())).toBe(true)
  })

  it('shows the settings of the reminder that has a cycle mode or a count', () => {
    const reminders: ReminderRecord[] = [
      { kind: 'follow_up', status: 'fired', repeatIntervalMinutes: 10, cycleMode: 'interval' },
      { kind: 'follow_up', status: 'scheduled', repeatIntervalMinutes: 15, repeatUntilDone: true },
      { kind: 'follow_up', status: 'scheduled', repeatIntervalMinutes: 45, cycleMode: 'interval', repeatRemaining: 2 },
    ]
    expect(followUpSettings(reminders, 30)).toEqual({ mode: 'interval', intervalMinutes: 45, count: 3 })
    expect(followUpSettings(reminders.slice(0, 2), 30)).toEqual({ mode: 'interval', intervalMinutes: 15, count: null })
    expect(followUpSettings([], 30)).toEqual({ mode: 'interval', intervalMinutes: 30, count: null })
    expect(followUpSettings([], 0)).toBeNull()
    expect(followUpSettings(null, undefined)).toBeNull()
  })

  it('places owner-relative reminders from the owner time', () => {
    const owner = { remindAt: ts(2025, 3, 10, 9) }
    expect(advancedReminderTime({ kind: 'advance', offsetMinutes: 90, remindAt: 'x' }, owner)).toBe(ts(2025, 3, 10, 7, 30))
    expect(advancedReminderTime({ kind: 'follow_up', repeatIntervalMinutes: 1440, cycleMode: 'calendar', remindAt: 'x' }, owner)).toBe(
      ts(2025, 3, 11, 9),
    )
    expect(advancedReminderTime({ kind: 'custom', remindAt: ts(2025, 3, 1) }, owner)).toBe(ts(2025, 3, 1))
    expect(advancedReminderTime({ kind: 'advance', offsetMinutes: 90, remindAt: ts(2025, 3, 1) }, { remindAt: null })).toBe(ts(2025, 3, 1))
  })
})

describe('reminder plans of a new occurrence', () => {
  const mine = (fields: ReminderRecord): ReminderRecord => ({
    todoId: 't1',
    status: 'scheduled',
    kind: 'advance',
    label: '',
    remindAt: ts(2025, 3, 10, 8),
    ...fields,
  })

  it('takes stored plans first, keyed by their source plan, then the remaining reminders', () => {
    const reminders = [
      mine({ id: 't1:rem:p1' }),
      mine({ id: 'r2', sourcePlanId: 'p2', status: 'fired', firedAt: ts(2025, 3, 10, 8) }),
      mine({ id: 'r3' }),
      mine({ id: 'r4', status: 'dismissed' }),
      mine({ id: 'r5', kind: 'custom', label: '稍后处理' }),
      mine({ id: 'r6', repeatUntilDone: true }),
      mine({ id: 'r7', kind: 'follow_up', label: '循环提醒', repeatIntervalMinutes: 30 }),
      mine({ id: 'x', todoId: 't2' }),
    ]
    const plans = {
      't1:rem:p1': mine({ id: 't1:rem:p1', offsetMinutes: 15 }),
      pf: mine({ id: 'r8', kind: 'follow_up', label: '循环提醒', repeatIntervalMinutes: 30 }),
      r5: mine({ id: 'r5', kind: 'custom', label: '稍后处理' }),
      x: mine({ id: 'x', todoId: 't2' }),
    }
    reminders.push(mine({ id: 'r8', kind: 'follow_up', label: '循环提醒', repeatIntervalMinutes: 30 }))
    const result = reminderPlansForTodo('t1', reminders, plans)
    expect(result.map((plan) => [plan.id, plan.sourcePlanId ?? null])).toEqual([
      ['p1', 'p1'],
      ['p2', 'p2'],
      ['r3', null],
      ['r8', 'r8'],
    ])
    // Plans carry no delivery state.
    expect(result.find((plan) => plan.id === 'p2')).not.toHaveProperty('status')
    expect(result.find((plan) => plan.id === 'p1')).toMatchObject({ offsetMinutes: 15 })
  })

  it('answers an empty list for junk', () => {
    expect(reminderPlansForTodo('t1', null, 'plans')).toEqual([])
  })
})

describe('reminder centre messages', () => {
  it.each([
    ['base', '到点提醒'],
    ['advance', '提前提醒'],
    ['follow_up', '循环提醒'],
    ['snooze', '稍后处理'],
    ['custom', '指定时间提醒'],
    ['step', '子任务提醒'],
    ['toString', ''],
  ])('label of %s', (kind, label) => {
    expect(reminderKindLabel(kind)).toBe(label)
  })

  it.each([
    ['写周报', '', '写周报'],
    [' 写周报 ', '写周报', '写周报'],
    ['写周报', ' 循环提醒 ', '写周报 · 循环提醒'],
  ])('title of %s with %s', (title, label, expected) => {
    expect(reminderTitle(title, label)).toBe(expected)
  })

  it('makes ids from to-do, source and time', () => {
    const time = ts(2025, 3, 10, 8)
    const ms = at(2025, 3, 10, 8)
    expect(reminderMessageId('t1', time)).toBe(`t1|base|${ms}`)
    expect(reminderMessageId('t1', time, 'r1')).toBe(`t1|r1|${ms}`)
    expect(reminderMessageId('t1', time, null, 's1')).toBe(`t1|step:s1|${ms}`)
    expect(reminderMessageId('t1', time, 'r1', 's1')).toBe(`t1|step:s1:r1|${ms}`)
  })

  it('derives pending messages from delivered reminders', () => {
    const fired = ts(2025, 3, 10, 8)
    const todos = [
      { id: 't1', reminderFired: true, remindAt: fired, reminderAcknowledgedAt: null, steps: [{ id: 's1', reminderFired: true, remindAt: fired }] },
      { id: 't2', reminderFired: true, remindAt: fired, reminderAcknowledgedAt: fired, steps: [] },
    ]
    const reminders: ReminderRecord[] = [
      { id: 'r1', todoId: 't1', status: 'fired', kind: 'custom', label: '稍后处理', remindAt: fired, firedAt: ts(2025, 3, 10, 8, 1) },
      { id: 'r2', sourcePlanId: 'p2', todoId: 't1', status: 'fired', kind: 'advance', label: '', remindAt: fired, firedAt: null },
      { id: 'r3', todoId: 't1', status: 'scheduled', kind: 'advance', remindAt: fired },
    ]
    const messages = reminderMessagesFromRecords(todos, reminders)
    expect(messages.map((m) => [m.kind, m.stepId ?? null, m.sourceReminderId ?? null, m.firedAt, m.status])).toEqual([
      ['base', null, null, fired, 'pending'],
      ['step', 's1', null, fired, 'pending'],
      ['snooze', null, 'r1', ts(2025, 3, 10, 8, 1), 'pending'],
      ['advance', null, 'p2', fired, 'pending'],
    ])
    expect(messages[1]!.id).toBe(reminderMessageId('t1', fired, null, 's1'))
  })

  it('keeps one message per reminder with the furthest status, from either side', () => {
    const time = ts(2025, 3, 10, 8)
    const message = (status: string, extra: Partial<ReminderMessage> = {}): ReminderMessage => ({
      id: 'old-id',
      todoId: 't1',
      scheduledAt: time,
      firedAt: time,
      kind: 'base',
      status,
      ...extra,
    })
    const id = reminderMessageId('t1', time)
    expect(mergeReminderMessages([message('dismissed')], [message('pending')])).toEqual([{ ...message('dismissed'), id }])
    expect(mergeReminderMessages([message('pending')], [message('dismissed')])).toEqual([{ ...message('dismissed'), id }])
    const early = message('snoozed', { snoozedUntil: ts(2025, 3, 10, 9) })
    const late = message('snoozed', { snoozedUntil: ts(2025, 3, 10, 10) })
    expect(mergeReminderMessages([early], [late])[0]!.snoozedUntil).toBe(ts(2025, 3, 10, 10))
    expect(mergeReminderMessages([late], [early])[0]!.snoozedUntil).toBe(ts(2025, 3, 10, 10))
    const other = message('pending', { todoId: 't2' })
    expect(mergeReminderMessages([other, null as unknown as ReminderMessage], [message('pending')])).toHaveLength(2)
  })
})
