// Reminder plans: the reminders a new occurrence of a repeating to-do inherits. A plan is an
// advanced reminder without its delivery state, kept per reminder id in the settings.

import { isObject, isRecord } from './time'
import type { ReminderRecord } from './types'

export const SNOOZE_LABEL = '稍后处理'

/** A snooze is a one-off "remind me later"; it never carries over to another occurrence. */
export function isSnoozeReminder(reminder: ReminderRecord | null | undefined): boolean {
  return !!reminder && reminder.kind === 'custom' && reminder.label === SNOOZE_LABEL
}

/** "Until done" without a cycle mode is the older per-occurrence form; it is not inherited. */
function isUntilDoneWithoutCycle(reminder: ReminderRecord): boolean {
  return reminder.repeatUntilDone === true && !reminder.cycleMode
}

export type ReminderPlan = Omit<ReminderRecord, 'status' | 'firedAt' | 'dismissedAt'> & { id: string }

function withoutState(reminder: ReminderRecord, id: string): ReminderPlan {
  const { status: _status, firedAt: _firedAt, dismissedAt: _dismissedAt, ...plan } = reminder
  return { ...plan, id }
}

function afterLastPlanMarker(id: string): string {
  const at = id.lastIndexOf(':rem:')
  return at < 0 ? id : id.slice(at + ':rem:'.length)
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null
}

export function reminderPlansForTodo(
  todoId: string,
  reminders: readonly ReminderRecord[] | null | undefined,
  plans: unknown,
): ReminderPlan[] {
  const own = (Array.isArray(reminders) ? reminders : []).filter(
    (reminder): reminder is ReminderRecord & { id: string } =>
      isRecord(reminder) && reminder.todoId === todoId && typeof reminder.id === 'string',
  )
  // Plans only ever refine the to-do's own reminders.
  if (own.length === 0) return []
  const ownById = new Map(own.map((reminder) => [reminder.id, reminder]))
  const seen = new Set<string>()
  const taken = new Map<string, ReminderPlan>()

  for (const [planKey, plan] of Object.entries(isObject(plans) ? plans : {})) {
    if (!isObject(plan)) continue
    const record = plan as ReminderRecord
    const planId = nonEmptyText(record.id) ?? planKey
    const reminder = ownById.get(planId)
    if (!reminder || record.todoId !== todoId || isUntilDoneWithoutCycle(record) || isSnoozeReminder(record)) continue
    const key = nonEmptyText(record.sourcePlanId) ?? nonEmptyText(reminder.sourcePlanId) ?? afterLastPlanMarker(planId)
    seen.add(planId)
    seen.add(key)
    if (taken.has(key)) continue
    taken.set(key, { ...withoutState(record, key), sourcePlanId: key })
  }

  const plansTaken = [...taken.values()]
  for (const reminder of own) {
    if (reminder.status === 'dismissed' || isUntilDoneWithoutCycle(reminder) || isSnoozeReminder(reminder)) continue
    if (
      reminder.kind === 'follow_up' &&
      plansTaken.some(
        (plan) =>
          plan.kind === 'follow_up' &&
          plan.label === reminder.label &&
          plan.repeatIntervalMinutes === reminder.repeatIntervalMinutes,
      )
    ) {
      continue
    }
    const key = nonEmptyText(reminder.sourcePlanId) ?? reminder.id
    if (seen.has(reminder.id) || seen.has(key) || taken.has(key)) continue
    taken.set(key, withoutState(reminder, key))
  }

  return [...taken.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
}
