// The reminder popover's regular view: its starting moment, the 08:30 shortcuts before the due day
// and when they pass, the quiet-hours hint, and the planned reminders it lists.
import { describe, expect, it } from 'vitest'
import {
  dueShortcuts,
  initialReminderMoment,
  momentTime,
  nextDueShortcutChange,
  plannedReminderRows,
  quietHoursHint,
  reminderText,
} from '../../../src/model/pickers'

const at = (text: string) => new Date(text).getTime()

describe('starting moment', () => {
  it('takes the reminder, else now plus 30 minutes without seconds', () => {
    expect(initialReminderMoment('2025-05-20T07:45:00.000', at('2025-05-14T10:00:00'))).toEqual({ day: '2025-05-20', time: '07:45' })
    expect(initialReminderMoment(null, at('2025-05-14T23:40:59'))).toEqual({ day: '2025-05-15', time: '00:10' })
    expect(initialReminderMoment('garbage', at('2025-05-14T10:00:00'))).toEqual({ day: '2025-05-14', time: '10:30' })
  })

  it('sends a moment as local time with milliseconds, and refuses an invalid one', () => {
    expect(reminderText(momentTime({ day: '2025-03-30', time: '02:30' }) ?? 0).slice(0, 10)).toBe('2025-03-30')
    expect(reminderText(momentTime({ day: '2025-05-20', time: '08:05' }) as number)).toBe('2025-05-20T08:05:00.000')
    expect(momentTime({ day: '2025-05-20', time: '8:05' })).toBeNull()
    expect(momentTime({ day: '', time: '08:05' })).toBeNull()
  })
})

describe('due-day shortcuts', () => {
  const due = '2025-05-20T00:00:00'
  const state = (now: string) => dueShortcuts(due, at(now)).map((s) => [s.label, s.moment.day, s.disabled, s.tooltip])

  it('offers the due day and the two days before at 08:30 while they lie ahead', () => {
    expect(state('2025-05-17T12:00:00')).toEqual([
      ['当天', '2025-05-20', false, ''],
      ['提前 1 天', '2025-05-19', false, ''],
      ['提前 2 天', '2025-05-18', false, ''],
    ])
  })

  it('disables "当天" after 08:30 on the due day, saying why', () => {
    expect(state('2025-05-20T08:31:00')).toEqual([
      ['当天', '2025-05-20', true, '安排日期当天的 08:30 已过，无法选择。'],
      ['提前 1 天', '2025-05-19', true, '安排日期前 1 天的 08:30 已过，无法选择。'],
      ['提前 2 天', '2025-05-18', true, '安排日期前 2 天的 08:30 已过，无法选择。'],
    ])
  })

  it('refuses every shortcut without a valid due date', () => {
    expect(dueShortcuts('not a date', at('2025-05-17T12:00:00')).map((s) => [s.disabled, s.tooltip])).toEqual([
      [true, '请先设置有效的安排日期'],
      [true, '请先设置有效的安排日期'],
      [true, '请先设置有效的安排日期'],
    ])
  })

  it('knows when the next shortcut passes, so the states can refresh', () => {
    expect(nextDueShortcutChange(due, at('2025-05-19T08:00:00'))).toBe(30 * 60_000)
    expect(nextDueShortcutChange(due, at('2025-05-20T09:00:00'))).toBeNull()
  })
})

describe('quiet hours', () => {
  const quiet = { enabled: true, start: '22:00', end: '07:00' }
  it.each([
    ['inside the night window', '2025-05-20T23:15:00', quiet, '勿扰时段内，将顺延至 5/21 07:00 提醒。'],
    ['after midnight inside it', '2025-05-21T06:59:00', quiet, '勿扰时段内，将顺延至 5/21 07:00 提醒。'],
    ['outside it', '2025-05-20T07:00:00', quiet, ''],
    ['with quiet hours off', '2025-05-20T23:15:00', { ...quiet, enabled: false }, ''],
  ])('%s', (_what, time, hours, hint) => {
    expect(quietHoursHint(at(time), hours)).toBe(hint)
  })
})

describe('planned reminders', () => {
  it('lists scheduled advance and custom reminders, leaving out snoozes, follow-ups and finished ones', () => {
    const reminders = [
      { id: 'a', kind: 'advance' as const, label: '提前提醒', offsetMinutes: 90, status: 'scheduled' as const, remindAt: '2025-01-01T00:00:00' },
      { id: 'c', kind: 'custom' as const, label: '出门前', status: 'scheduled' as const, remindAt: '2025-05-19T18:05:00' },
      { id: 's', kind: 'custom' as const, label: '稍后处理', status: 'scheduled' as const, remindAt: '2025-05-19T18:10:00' },
      { id: 'f', kind: 'follow_up' as const, label: '循环提醒', status: 'scheduled' as const, remindAt: '2025-05-19T18:10:00' },
      { id: 'd', kind: 'custom' as const, label: '已发', status: 'fired' as const, remindAt: '2025-05-19T18:10:00' },
    ]
    expect(plannedReminderRows(reminders, '2025-05-20T09:00:00')).toEqual([
      { id: 'a', text: '提前提醒 · 5/20 07:30' },
      { id: 'c', text: '出门前 · 5/19 18:05' },
    ])
  })
})
