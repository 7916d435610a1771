// Completing many to-dos at once must leave exactly the snapshot that completing them one by one
// leaves (messages, their order, released reminders), and the copies kept for undo must be exactly
// the records' JSON form.
import { describe, expect, it } from 'vitest'
import { completeTodos } from '../../../src/model/actions/bulk'
import { toggleTodo } from '../../../src/model/actions/todos'
import { jsonCopy } from '../../../src/model/actions/undo'
import type { AdvancedReminder } from '../../../src/model/records'
import { context, step, todo } from './fixture'

const FIRED = '2025-03-10T09:00:00'

function reminder(id: string, todoId: string, extra: Partial<AdvancedReminder> = {}): AdvancedReminder {
  return {
    id,
    sourcePlanId: null,
    repeatUntilDone: false,
    todoId,
    remindAt: FIRED,
    kind: 'custom',
    label: '',
    offsetMinutes: null,
    repeatIntervalMinutes: null,
    repeatRemaining: 0,
    status: 'fired',
    firedAt: FIRED,
    dismissedAt: null,
    createdAt: FIRED,
    updatedAt: FIRED,
    ...extra,
  }
}

/** Twelve to-dos with fired reminders of every kind, some sharing a plan, some left alone. */
function busyContext() {
  const ctx = context()
  for (let n = 0; n < 12; n += 1) {
    const fired = n % 2 === 0
    const steps = n % 3 === 0 ? [{ ...step(`s${n}`), remindAt: FIRED, reminderFired: true }, step(`s${n}b`)] : []
    ctx.snapshot.todos.push(todo({ id: `t${n}`, remindAt: fired ? FIRED : null, reminderFired: fired, steps, sortOrder: n }))
  }
  ctx.snapshot.advancedReminders.push(
    reminder('r1', 't1'),
    reminder('r2', 't4', { sourcePlanId: 'plan-a' }),
    reminder('r3', 't7', { sourcePlanId: 'plan-b' }),
    reminder('r4', 't9', { sourcePlanId: 'r4' }),
    reminder('r5', 't10', { status: 'scheduled' }),
  )
  ctx.snapshot.settings.reminderMessages = [
    { id: 'x', todoId: 't3', scheduledAt: '2025-03-09T08:00:00', firedAt: '2025-03-09T08:00:00', kind: 'base', status: 'pending' },
    { id: 'y', todoId: 't11', scheduledAt: '2025-03-09T07:00:00', firedAt: '2025-03-09T07:00:00', kind: 'custom', sourceReminderId: 'r4', status: 'pending' },
  ]
  ctx.snapshot.settings.cloudReminderPlans = {}
  return ctx
}

describe('completing many to-dos', () => {
  it.each([
    ['every to-do, in list order', ['t0', 't1', 't2', 't3', 't4', 't5', 't6', 't7', 't8', 't9', 't10', 't11']],
    ['a selection out of order, with a repeat', ['t9', 't4', 't0', 't7', 't4', 't11', 't3']],
  ])('gives the same snapshot as completing them one by one: %s', (_case, ids) => {
    const together = busyContext()
    const one = busyContext()

    completeTodos(together, ids)
    for (const id of new Set(ids)) toggleTodo(one, id)

    expect(together.snapshot.settings.reminderMessages).toStrictEqual(one.snapshot.settings.reminderMessages)
    expect(together.snapshot.advancedReminders).toStrictEqual(one.snapshot.advancedReminders)
    expect(together.snapshot.todos).toStrictEqual(one.snapshot.todos)
  })
})

describe('the copies kept for undo', () => {
  it('are the JSON form of the record, whatever it holds', () => {
    const odd: Record<string, unknown> = {
      id: 'a',
      gone: undefined,
      fn: () => 1,
      list: [1, undefined, () => 2, Number.NaN, Infinity, { deep: [null, 'x'] }],
      at: new Date(Date.UTC(2025, 2, 10, 4, 0, 0)),
      nested: { keep: false, drop: undefined, zero: -0 },
    }
    Object.defineProperty(odd, '__proto__', { value: { polluted: true }, enumerable: true, writable: true, configurable: true })

    const copy = jsonCopy(odd) as Record<string, unknown>

    expect(copy).toStrictEqual(JSON.parse(JSON.stringify(odd)))
    expect(Object.getPrototypeOf(copy)).toBe(Object.prototype)
    expect(({} as Record<string, unknown>).polluted).toBeUndefined()
  })
})
