import { describe, expect, it } from 'vitest'
import { ensureCalendarRepeatOccurrences, resolveRepeatTodo } from '../../../src/model/actions/occurrences'
import {
  dismissReminderMessage,
  recordReminderMessage,
  snoozeReminderMessage,
} from '../../../src/model/actions/fired-reminders'
import { todo, withTodos, snapshotText } from './fixture'

const daily = (id: string, day: string, extra = {}) =>
  todo({
    id,
    repeatRule: 'daily',
    repeatSeriesId: 's',
    repeatParentId: id === 's' ? null : 's',
    repeatOccurrenceDate: day,
    dueDate: `${day}T00:00:00`,
    remindAt: `${day}T09:00:00`,
    sortOrder: 3,
    ...extra,
  })

describe('ensureCalendarRepeatOccurrences', () => {
  it.each([
    ['fills the days up to today, none after it', [] as string[], ['2025-03-08', '2025-03-09', '2025-03-10']],
    ['skips a suppressed day and continues after it', ['occ:s:2025-03-09'], ['2025-03-08', '2025-03-10']],
  ])('%s', (_name, suppressed, days) => {
    const ctx = withTodos(daily('s', '2025-03-07'))
    ctx.snapshot.settings.repeatSuppressedOccurrences = suppressed
    const result = ensureCalendarRepeatOccurrences(ctx, '2025-03-20', '2025-03-01')
    expect(result).toMatchObject({ changed: true, structural: true, value: days.length })
    const created = ctx.snapshot.todos.slice(1)
    expect(created.map((t) => t.repeatOccurrenceDate)).toEqual(days)
    expect(created[0]).toMatchObject({
      id: 'occ:s:2025-03-08',
      dueDate: '2025-03-08T00:00:00',
      remindAt: '2025-03-08T09:00:00.000',
      repeatParentId: 's',
      isDone: false,
    })
    // A second pass finds nothing left to do.
    expect(ensureCalendarRepeatOccurrences(ctx, '2025-03-20', '2025-03-01').changed).toBe(false)
  })

  it('does nothing read-only or for a reversed range', () => {
    const ctx = withTodos(daily('s', '2025-03-07'))
    const before = snapshotText(ctx)
    expect(ensureCalendarRepeatOccurrences(ctx, '2025-03-01', '2025-03-05').changed).toBe(false)
    ctx.mutationsAllowed = false
    expect(ensureCalendarRepeatOccurrences(ctx).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})

describe('resolveRepeatTodo', () => {
  it('turns a projected occurrence into a record at the bottom, not counted as edited', () => {
    const ctx = withTodos(daily('s', '2025-03-10', { repeatAheadCount: 3, steps: [{ ...stepOf('x') }] }))
    const result = resolveRepeatTodo(ctx, 'occ:s:2025-03-12')
    expect(result.changed).toBe(true)
    expect(result.value).toMatchObject({
      id: 'occ:s:2025-03-12',
      repeatOccurrenceEdited: false,
      sortOrder: 4,
      dueDate: '2025-03-12T00:00:00',
    })
    expect(result.value!.steps[0]!.id).toBe('occ:s:2025-03-12:step:0')
    expect(resolveRepeatTodo(ctx, 'occ:s:2025-03-12')).toMatchObject({ changed: false, value: result.value })
  })

  it('gives nothing for an unknown id or read-only', () => {
    const ctx = withTodos(daily('s', '2025-03-10', { repeatAheadCount: 3 }))
    expect(resolveRepeatTodo(ctx, 'nope').value).toBeUndefined()
    ctx.mutationsAllowed = false
    expect(resolveRepeatTodo(ctx, 'occ:s:2025-03-12').value).toBeUndefined()
    expect(ctx.snapshot.todos).toHaveLength(1)
  })
})

function stepOf(id: string) {
  return { id, title: id, isDone: false, notes: '', priority: 0, dueDate: null, remindAt: null, reminderFired: false }
}

describe('reminder messages', () => {
  it.each([
    ['matching times acknowledge the reminder', '2025-03-10T09:00:00', '2025-03-10T09:00:00'],
    ['other times leave it', '2025-03-10T09:00:00', '2025-03-10T08:00:00'],
  ])('dismissing a base message: %s', (_name, remindAt, scheduledAt) => {
    const ctx = withTodos(todo({ id: 't', remindAt, reminderFired: true }))
    const message = recordReminderMessage(ctx, { todoId: 't', scheduledAt, kind: 'base' }).value
    dismissReminderMessage(ctx, message.id)
    const acknowledged = remindAt === scheduledAt ? remindAt : null
    expect(ctx.snapshot.todos[0]!.reminderAcknowledgedAt).toBe(acknowledged)
    const stored = ctx.snapshot.settings.reminderMessages as { id: string; status: string }[]
    expect(stored.find((m) => m.id === message.id)?.status).toBe('dismissed')
  })

  it('records a message once', () => {
    const ctx = withTodos(todo({ id: 't' }))
    const first = recordReminderMessage(ctx, { todoId: 't', scheduledAt: '2025-03-10T09:00:00' })
    const again = recordReminderMessage(ctx, { todoId: 't', scheduledAt: '2025-03-10T09:00:00.000' })
    expect(first.changed).toBe(true)
    expect(again).toMatchObject({ changed: false, value: first.value })
  })

  it('snoozing a message twice leaves one snooze reminder; a past time is refused', () => {
    const ctx = withTodos(todo({ id: 't' }))
    const message = recordReminderMessage(ctx, { todoId: 't', scheduledAt: '2025-03-10T09:00:00' }).value
    snoozeReminderMessage(ctx, message.id, '2025-03-10T13:00:00')
    snoozeReminderMessage(ctx, message.id, '2025-03-10T14:00:00')
    const snoozes = ctx.snapshot.advancedReminders.filter((r) => r.id === `snooze:${message.id}`)
    expect(snoozes).toHaveLength(1)
    expect(snoozes[0]).toMatchObject({ remindAt: '2025-03-10T14:00:00.000', label: '稍后处理', status: 'scheduled' })
    const before = snapshotText(ctx)
    expect(snoozeReminderMessage(ctx, message.id, '2025-03-10T11:00:00').changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})
