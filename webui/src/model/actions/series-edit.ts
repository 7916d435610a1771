// Carrying an edit of one occurrence of a repeating to-do to the later open occurrences of its
// series, and stamping the content version that tells future occurrences which row to copy.
import type { TodoRecord } from '../records'
import { newContentVersion, occurrenceDay, propagateOccurrenceEdit, repeatContentFields, type RepeatTodo } from '../repeat'
import { differsFrom } from '../note-text'
import { seriesMembers, touchRecord, type ActionContext } from './context'

/** An edited occurrence no longer follows later changes of its series. */
export function markSeriesEdited(todo: TodoRecord): void {
  if (todo.repeatSeriesId) todo.repeatOccurrenceEdited = true
}

const CARRIED_FIELDS = [...repeatContentFields, 'steps', 'dueDate', 'dueEndDate', 'scheduleHasTime', 'remindAt'] as const

/** Carries the fields named by the patch from the to-do to the later open members of its series. */
export function propagateSeriesEdit(ctx: ActionContext, todo: TodoRecord, patch: Record<string, unknown>): boolean {
  if (!todo.repeatSeriesId || todo.isDone || todo.deletedAt) return false
  const self = todo as unknown as RepeatTodo
  if (Object.keys(propagateOccurrenceEdit(self, self, patch)).length === 0) return false
  const members = seriesMembers(ctx, todo)
  const day = occurrenceDay(todo)
  const version = newContentVersion(members, day, ctx.now)
  todo.repeatContentVersion = version
  const current: Record<string, unknown> = {}
  for (const field of CARRIED_FIELDS) current[field] = (todo as unknown as Record<string, unknown>)[field]
  const overlay = { ...current, ...patch }
  let changed = false
  for (const member of members) {
    if (member === todo || member.isDone || member.deletedAt || occurrenceDay(member) < day) continue
    const carried = {
      ...propagateOccurrenceEdit(self, member as unknown as RepeatTodo, overlay),
      repeatContentVersion: version,
    } as Record<string, unknown>
    if (!differsFrom(member, carried)) continue
    Object.assign(member, carried)
    touchRecord(ctx, member)
    changed = true
  }
  return changed
}
