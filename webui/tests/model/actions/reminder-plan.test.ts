import { describe, expect, it } from 'vitest'
import { applyReminderPlan } from '../../../src/model/actions/reminder-plan'
import { markTodoRemarkChanged } from '../../../src/model/actions/remarks'
import type { AdvancedReminder } from '../../../src/model/records'
import { snapshotText, step, todo, withTodos } from './fixture'

const followUp = { mode: 'interval', intervalMinutes: 30, count: null }

function scheduled(id: string, kind: AdvancedReminder['kind'], remindAt: string): AdvancedReminder {
  return {
    id,
    sourcePlanId: null,
    todoId: 't',
    remindAt,
    kind,
    label: id,
    offsetMinutes: kind === 'advance' ? 60 : null,
    repeatIntervalMinutes: kind === 'follow_up' ? 10 : null,
    repeatRemaining: 0,
    repeatUntilDone: false,
    status: 'scheduled',
    firedAt: null,
    dismissedAt: null,
    createdAt: '2025-03-01T00:00:00.000',
    updatedAt: '2025-03-01T00:00:00.000',
  }
}

function setup() {
  const ctx = withTodos(todo({ id: 't', remindAt: '2025-03-10T15:00:00', followUpIntervalMinutes: 20, steps: [step('a')] }))
  ctx.snapshot.advancedReminders.push(
    scheduled('adv', 'advance', '2025-03-10T14:00:00.000'),
    scheduled('old', 'follow_up', '2025-03-10T15:10:00.000'),
  )
  return ctx
}

describe('applyReminderPlan', () => {
  it('replaces the follow-up, moves the time and re-times the advance reminder', () => {
    const ctx = setup()
    applyReminderPlan(ctx, 't', null, '2025-03-10T16:00:00', followUp)
    const t = ctx.snapshot.todos[0]!
    expect(t).toMatchObject({ remindAt: '2025-03-10T16:00:00', followUpIntervalMinutes: null, reminderFired: false })
    const byKind = Object.fromEntries(ctx.snapshot.advancedReminders.map((r) => [r.kind, r]))
    expect(Object.keys(byKind).sort()).toEqual(['advance', 'follow_up'])
    expect(byKind.advance!.remindAt).toBe('2025-03-10T15:00:00.000')
    expect(byKind.follow_up).toMatchObject({ remindAt: '2025-03-10T16:30:00.000', cycleMode: 'interval', repeatUntilDone: true })
    expect(ctx.snapshot.settings.cloudReminderPlans).toHaveProperty(byKind.follow_up!.id)
  })

  it('a null time clears the scheduled reminders and the follow-up interval', () => {
    const ctx = setup()
    applyReminderPlan(ctx, 't', null, null)
    expect(ctx.snapshot.todos[0]).toMatchObject({ remindAt: null, followUpIntervalMinutes: null })
    expect(ctx.snapshot.advancedReminders).toEqual([])
  })

  it.each([
    ['null settings ("不循环") remove the follow-up', null, ['adv']],
    ['absent settings keep it', undefined, ['adv', 'old']],
  ])('%s and keep the time and the advance reminder', (_name, follow, left) => {
    const ctx = setup()
    applyReminderPlan(ctx, 't', null, '2025-03-10T15:00:00', follow)
    expect(ctx.snapshot.todos[0]!.remindAt).toBe('2025-03-10T15:00:00')
    expect(ctx.snapshot.advancedReminders.map((r) => r.id)).toEqual(left)
  })

  it.each([
    ['an unreadable time', 't', null, 'later', undefined],
    ['a missing step', 't', 'zz', '2025-03-10T16:00:00', undefined],
    ['a follow-up without a time', 't', null, null, followUp],
    ['an unknown to-do', 'nope', null, '2025-03-10T16:00:00', undefined],
    ['the same instant in another form', 't', null, '2025-03-10T15:00:00.000', undefined],
  ])('changes nothing for %s', (_name, id, stepId, time, follow) => {
    const ctx = setup()
    const before = snapshotText(ctx)
    expect(applyReminderPlan(ctx, id, stepId, time, follow).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })

  it('sets a step reminder, its follow-up on the step and, asked to, its date', () => {
    const ctx = setup()
    applyReminderPlan(ctx, 't', 'a', '2025-03-12T08:00:00', followUp, true)
    const a = ctx.snapshot.todos[0]!.steps[0]!
    expect(a).toMatchObject({ remindAt: '2025-03-12T08:00:00', dueDate: '2025-03-12T00:00:00', followUpIntervalMinutes: null })
    expect(a.advancedReminders).toEqual([expect.objectContaining({ kind: 'follow_up', remindAt: '2025-03-12T08:30:00.000' })])
    expect(ctx.snapshot.advancedReminders.map((r) => r.id)).toEqual(['adv', 'old'])
  })
})

describe('markTodoRemarkChanged', () => {
  const member = (id: string, day: string, notes: string) =>
    todo({ id, notes, repeatRule: 'daily', repeatSeriesId: 's', repeatOccurrenceDate: day, dueDate: `${day}T00:00:00` })

  it('marks the occurrence edited and carries its notes to later open occurrences only', () => {
    const ctx = withTodos(member('past', '2025-03-09', 'old'), member('s', '2025-03-10', 'new'), member('next', '2025-03-11', 'old'))
    markTodoRemarkChanged(ctx, 's')
    const [past, self, next] = ctx.snapshot.todos
    expect(self!.repeatOccurrenceEdited).toBe(true)
    expect([past!.notes, next!.notes]).toEqual(['old', 'new'])
    expect(next!.repeatContentVersion).toBe(self!.repeatContentVersion)
  })

  it('carries a step remark along the step series and stamps one version on them', () => {
    const rs = (id: string, day: string, notes: string, isDone = false) => ({
      ...step(id, null, isDone),
      notes,
      repeatRule: 'daily',
      repeatSeriesId: 'a',
      repeatOccurrenceDate: day,
      dueDate: `${day}T00:00:00`,
    })
    const ctx = withTodos(
      todo({ id: 't', steps: [rs('a', '2025-03-10', 'new'), rs('b', '2025-03-11', 'old'), rs('c', '2025-03-12', 'old', true)] }),
    )
    markTodoRemarkChanged(ctx, 't', 'a')
    const [a, b, c] = ctx.snapshot.todos[0]!.steps
    expect([b!.notes, c!.notes]).toEqual(['new', 'old'])
    expect(a!.repeatContentVersion).toMatch(/^2025-03-10\|/)
    expect(b!.repeatContentVersion).toBe(a!.repeatContentVersion)
    expect(c!.repeatContentVersion).toBeUndefined()
  })

  it.each([
    ['read-only', 't', null, false],
    ['an unknown to-do', 'x', null, true],
    ['an unknown step', 't', 'zz', true],
  ])('does nothing for %s', (_name, id, stepId, allowed) => {
    const ctx = withTodos(todo({ id: 't' }))
    ctx.mutationsAllowed = allowed
    const before = snapshotText(ctx)
    expect(markTodoRemarkChanged(ctx, id, stepId).changed).toBe(false)
    expect(snapshotText(ctx)).toBe(before)
  })
})
