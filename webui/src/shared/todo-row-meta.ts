// What a to-do row shows beside its title: notes, tags, the date label and the reminder label, each
// with its tooltip. Shared by list rows, quadrant items and calendar cards so they read alike.

import { dayKey, isValidDate, pad2, toDate } from '../model/days'
import type { AdvancedReminder, TagRecord, TodoRecord, TodoStep } from '../model/records'
import { scheduleDateText, scheduleFullText, scheduleLabel } from '../model/schedule-texts'
import { isOverdueTodo } from '../model/todo-days'

export interface TodoRowMeta {
  notes: string
  tags: TagRecord[]
  dateLabel: string
  dateTooltip: string
  overdue: boolean
  reminderLabel: string
  reminderTooltip: string
}

type RowRecord = Pick<TodoRecord | TodoStep, 'isDone' | 'notes' | 'dueDate' | 'remindAt'> & {
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  deletedAt?: string | null
  tagIds?: readonly string[]
}

const TOOLTIP_FORMAT = new Intl.DateTimeFormat('zh-CN', {
  month: 'numeric',
  day: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
})

/** The distinct reminder moments of a record, earliest first. */
export function reminderTimes(remindAt: string | null | undefined, advanced: readonly AdvancedReminder[]): Date[] {
  const stamps = new Set<number>()
  for (const value of [remindAt, ...advanced.filter((r) => r.status === 'scheduled').map((r) => r.remindAt)]) {
    const date = toDate(value)
    if (value && isValidDate(date)) stamps.add(date.getTime())
  }
  return [...stamps].sort((a, b) => a - b).map((stamp) => new Date(stamp))
}

function reminderLabelOf(first: Date, today: string): string {
  const clock = `${pad2(first.getHours())}:${pad2(first.getMinutes())}`
  return dayKey(first) === today ? clock : `${first.getMonth() + 1}/${first.getDate()} ${clock}`
}

export function todoRowMeta(
  record: RowRecord,
  tags: readonly TagRecord[],
  advancedReminders: readonly AdvancedReminder[],
  today: string,
): TodoRowMeta {
  const overdue = isOverdueTodo(record, today)
  const hasTime = record.scheduleHasTime === true
  const carried = new Set(record.tagIds ?? [])
  const times = reminderTimes(record.remindAt, advancedReminders)
  return {
    notes: (record.notes ?? '').trim(),
    tags: tags.filter((tag) => carried.has(tag.id)),
    dateLabel: record.dueDate ? scheduleLabel(record.dueDate, record.dueEndDate ?? null, today) : '',
    dateTooltip: record.dueDate
      ? hasTime
        ? scheduleFullText(record.dueDate, record.dueEndDate ?? null, true)
        : scheduleDateText(record.dueDate, record.dueEndDate ?? null, overdue)
      : '',
    overdue,
    reminderLabel: times.length > 0 ? reminderLabelOf(times[0]!, today) : '',
    reminderTooltip: times.map((time) => `${TOOLTIP_FORMAT.format(time)} 提醒`).join(' · '),
  }
}
