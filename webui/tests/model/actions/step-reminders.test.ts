import { describe, expect, it } from 'vitest'
import {
  addStepAdvancedReminder,
  armStepFollowUp,
  deleteStepAdvancedReminder,
  fireStepAdvancedReminder,
  setStepFollowUp,
} from '../../../src/model/actions/step-reminders'
import type { TodoStep } from '../../../src/model/records'
import { NOW, snapshotText, step, todo, withTodos } from './fixture'

const at = (h: number, m = 0, s = 0) => new Date(2025, 2, 10, h, m, s)
const stamp = (h: number, m = 0) => `2025-03-10T${String(h).padStart(2, '0')}:${String(m).padStart(2, '0')}:00.000`

function setup(stepFields: Partial<TodoStep> = {}) {
  const ctx = withTodos(todo({ id: 't', steps: [{ ...step('a'), ...stepFields }, step('done', null, true)] }))
  return { ctx, a: () => ctx.snapshot.todos[0]!.steps[0]! }
}

describe('addStepAdvancedReminder', () => {
  it.each([
    ['a future time', 'a', at(13), true],
    ['a past time', 'a', at(11), false],
    ['a done step', 'done', at(13), false],
    ['a missing step', 'zz', at(13), false],
    ['20 s from a scheduled one', 'a', at(14, 0, 20), false],
  ])('%s', (_name, stepId, time, accepted) => {
    const { ctx } = setup()
    if (stepId === 'a') addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(14) })
    const before = snapshotText(ctx)
    const result = addStepAdvancedReminder(ctx, 't', stepId, { remindAt: time, kind: 'custom' })
    expect(result.value !== null).toBe(accepted)
    if (!accepted) expect(snapshotText(ctx)).toBe(before)
  })

  it('stores the reminder on the step with its plan and the default label', () => {
    const { ctx, a } = setup()
    const made = addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(13), repeatIntervalMinutes: 1, repeatRemaining: -3 }).value!
    expect(a().advancedReminders).toEqual([made])
    expect(made).toMatchObject({ todoId: 't', label: '子任务提醒', repeatIntervalMinutes: 5, repeatRemaining: 0, remindAt: stamp(13) })
    expect(ctx.snapshot.settings.cloudReminderPlans).toHaveProperty(made.id)
    expect(ctx.snapshot.advancedReminders).toEqual([])
  })

  it('refuses a ninth reminder on one step', () => {
    const { ctx } = setup()
    for (let i = 0; i < 8; i += 1) addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(13 + i) })
    expect(addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(22) }).value).toBeNull()
  })
})

describe('deleteStepAdvancedReminder', () => {
  it('removes the reminder and the repetitions spawned from it', () => {
    const { ctx, a } = setup()
    const made = addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(13), repeatIntervalMinutes: 10, repeatRemaining: 3 }).value!
    fireStepAdvancedReminder(ctx, 't', 'a', made.id, at(13))
    expect(a().advancedReminders).toHaveLength(2)
    deleteStepAdvancedReminder(ctx, 't', 'a', made.id)
    expect(a().advancedReminders).toEqual([])
    expect(ctx.snapshot.settings.cloudReminderPlans).not.toHaveProperty(made.id)
  })
})

describe('fireStepAdvancedReminder', () => {
  it.each([
    ['a one-off reminder only fires', { repeatIntervalMinutes: null }, []],
    ['a counted repetition appends a copy', { repeatIntervalMinutes: 10, repeatRemaining: 2 }, [[stamp(13, 10), 1]]],
    ['until done keeps the count', { repeatIntervalMinutes: 10, repeatUntilDone: true }, [[stamp(13, 10), 0]]],
  ])('%s', (_name, fields, copies) => {
    const { ctx, a } = setup()
    const made = addStepAdvancedReminder(ctx, 't', 'a', { remindAt: at(13), ...fields }).value!
    fireStepAdvancedReminder(ctx, 't', 'a', made.id, at(13))
    const [first, ...rest] = a().advancedReminders!
    expect(first).toMatchObject({ status: 'fired', firedAt: stamp(13) })
    expect(rest.map((r) => [r.remindAt, r.repeatRemaining])).toEqual(copies)
    for (const copy of rest) expect(copy).toMatchObject({ sourcePlanId: made.id, status: 'scheduled' })
    expect(ctx.snapshot.settings.reminderMessages ?? []).toEqual([])
  })

  it('a follow-up of a repeating step stops at the end of its day', () => {
    const { ctx, a } = setup({ repeatRule: 'daily', remindAt: '2025-03-10T09:00:00' })
    const made = addStepAdvancedReminder(ctx, 't', 'a', {
      remindAt: at(23, 55),
      kind: 'follow_up',
      repeatIntervalMinutes: 10,
      repeatUntilDone: true,
    }).value!
    fireStepAdvancedReminder(ctx, 't', 'a', made.id, at(23, 55))
    expect(a().advancedReminders).toHaveLength(1)
  })
})

describe('step follow-up', () => {
  it.each([
    ['0 minutes mean 30', 0, stamp(12, 30)],
    ['3 minutes become 5', 3, stamp(12, 5)],
  ])('setting %s arms a fired step', (_name, minutes, time) => {
    const { ctx, a } = setup({ remindAt: '2025-03-10T09:00:00', reminderFired: true })
    setStepFollowUp(ctx, 't', 'a', minutes)
    expect(a().advancedReminders).toEqual([
      expect.objectContaining({ kind: 'follow_up', label: '未完成继续提醒', repeatUntilDone: true, remindAt: time }),
    ])
    setStepFollowUp(ctx, 't', 'a', null)
    expect(a()).toMatchObject({ followUpIntervalMinutes: null, advancedReminders: [] })
  })

  it('arming a repeating step refuses a time on another day', () => {
    const { ctx } = setup({ remindAt: '2025-03-10T09:00:00', repeatRule: 'daily', followUpIntervalMinutes: 60 })
    expect(armStepFollowUp(ctx, 't', 'a', at(23, 30)).value).toBeNull()
    expect(armStepFollowUp(ctx, 't', 'a', NOW).value).not.toBeNull()
    expect(armStepFollowUp(ctx, 't', 'a', NOW).value).toBeNull()
  })
})
