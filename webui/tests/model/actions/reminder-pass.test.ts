import { describe, expect, it } from 'vitest'
import {
  dueRepeatReminders,
  ensureRepeatReminderOccurrences,
  nextRepeatReminderAt,
} from '../../../src/model/actions/reminder-pass'
import type { AdvancedReminder } from '../../../src/model/records'
import { snapshotText, todo, withTodos } from './fixture'

const daily = (remindAt: string | null, extra = {}) =>
  todo({
    id: 's',
    repeatRule: 'daily',
    repeatSeriesId: 's',
    repeatOccurrenceDate: '2025-03-10',
    dueDate: '2025-03-10T00:00:00',
    remindAt,
    ...extra,
  })

/** An advance reminder two hours before a 01:00 reminder falls on the evening before. */
function earlyReminder(): AdvancedReminder {
  return {
    id: 'adv',
    sourcePlanId: null,
    todoId: 's',
    remindAt: '2025-03-09T23:00:00.000',
    kind: 'advance',
    label: 'x',
    offsetMinutes: 120,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    repeatUntilDone: false,
    status: 'fired',
    firedAt: null,
    dismissedAt: null,
    createdAt: '2025-03-01T00:00:00.000',
    updatedAt: '2025-03-01T00:00:00.000',
  }
}

function seriesWithEarlyReminder() {
  const ctx = withTodos(daily('2025-03-10T01:00:00'))
  ctx.snapshot.advancedReminders.push(earlyReminder())
  return ctx
}

describe('reminder pass', () => {
  it('finds the next occurrence whose reminder falls on the day before it', () => {
    const ctx = seriesWithEarlyReminder()
    const due = dueRepeatReminders(ctx)
    expect(due.map((d) => [d.source.id, d.day])).toEqual([['s', '2025-03-11']])
    expect(nextRepeatReminderAt(ctx)).toBe(new Date(2025, 2, 10, 23, 0).getTime())
  })

  it.each([
    ['a reminder on the occurrence day itself', daily('2025-03-10T09:00:00')],
    ['no reminder', daily(null)],
    ['an "after-week" rule', daily('2025-03-10T01:00:00', { repeatRule: 'after-week' })],
  ])('nothing is due for %s', (_name, record) => {
    const ctx = withTodos(record)
    expect(dueRepeatReminders(ctx)).toEqual([])
    expect(nextRepeatReminderAt(ctx)).toBe(Number.POSITIVE_INFINITY)
  })

  it('creates the occurrence when its reminder time comes, not before', () => {
    const ctx = seriesWithEarlyReminder()
    const before = snapshotText(ctx)
    expect(ensureRepeatReminderOccurrences(ctx, new Date(2025, 2, 10, 22, 59).getTime()).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
    const result = ensureRepeatReminderOccurrences(ctx, new Date(2025, 2, 10, 23, 0).getTime())
    expect(result).toMatchObject({ changed: true, structural: true, value: 1 })
    expect(ctx.snapshot.todos.map((t) => t.id)).toEqual(['s', 'occ:s:2025-03-11'])
    expect(ctx.snapshot.todos[1]).toMatchObject({ remindAt: '2025-03-11T01:00:00.000', repeatOccurrenceEdited: false })
    // The next one is a day later again.
    expect(dueRepeatReminders(ctx).map((d) => d.day)).toEqual(['2025-03-12'])
  })

  it('skips a suppressed day and does nothing read-only', () => {
    const ctx = seriesWithEarlyReminder()
    ctx.snapshot.settings.repeatSuppressedOccurrences = ['occ:s:2025-03-11']
    expect(dueRepeatReminders(ctx).map((d) => d.day)).toEqual(['2025-03-12'])
    ctx.mutationsAllowed = false
    expect(ensureRepeatReminderOccurrences(ctx, new Date(2025, 2, 12).getTime()).changed).toBe(false)
  })
})
