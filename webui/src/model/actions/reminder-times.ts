// Re-timing the scheduled advanced reminders of a to-do after its own reminder time moved: an
// advance reminder keeps its offset before it, a follow-up starts one interval after it.
import { toLocalTimestamp } from '../days'
import type { TodoRecord } from '../records'
import { firstFollowUpTime } from '../reminders'
import { nowText, reminderPlanMap, type ActionContext } from './context'

export function retimeAdvancedReminders(ctx: ActionContext, todo: TodoRecord): void {
  const base = todo.remindAt
  if (!base || Number.isNaN(new Date(base).getTime())) return
  const baseAt = new Date(base).getTime()
  const stamp = nowText(ctx)
  for (const reminder of ctx.snapshot.advancedReminders) {
    if (reminder.todoId !== todo.id || reminder.status !== 'scheduled') continue
    let at: string | null = null
    if (reminder.kind === 'advance' && typeof reminder.offsetMinutes === 'number' && Number.isFinite(reminder.offsetMinutes)) {
      at = toLocalTimestamp(baseAt - reminder.offsetMinutes * 60_000)
    } else if (reminder.kind === 'follow_up' && typeof reminder.repeatIntervalMinutes === 'number') {
      const first = firstFollowUpTime(base, reminder.repeatIntervalMinutes, reminder.cycleMode, reminder.calendarRule)
      if (!Number.isNaN(first.getTime())) at = toLocalTimestamp(first)
    }
    if (at === null) continue
    reminder.remindAt = at
    reminder.updatedAt = stamp
    const plan = reminderPlanMap(ctx)[reminder.id]
    if (plan) plan.remindAt = at
  }
}
