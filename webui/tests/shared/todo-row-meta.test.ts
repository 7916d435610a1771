import { describe, expect, it } from 'vitest'
import type { AdvancedReminder, TagRecord } from '../../src/model/records'
import { todoRowMeta } from '../../src/shared/todo-row-meta'

const TODAY = '2026-03-10'
const tags: TagRecord[] = [
  { id: 'g1', name: '工作', color: '#E8734A', sortOrder: 0 },
  { id: 'g2', name: '家庭', color: '#5B8C5A', sortOrder: 1 },
  { id: 'g3', name: '学习', color: '#4D7FA8', sortOrder: 2 },
]

function reminder(remindAt: string, status: AdvancedReminder['status'] = 'scheduled'): AdvancedReminder {
  return {
    id: `r-${remindAt}`, sourcePlanId: null, repeatUntilDone: false, todoId: 't1', remindAt, kind: 'advance', label: '',
    offsetMinutes: null, repeatIntervalMinutes: null, repeatRemaining: 0, status, firedAt: null, dismissedAt: null,
    createdAt: '2026-03-01T00:00:00', updatedAt: '2026-03-01T00:00:00',
  }
}

const record = (fields: Record<string, unknown> = {}) => ({
  isDone: false, notes: '', dueDate: null, remindAt: null, tagIds: [] as string[], ...fields,
})

describe('todoRowMeta', () => {
  it('trims the notes and keeps the carried tags in the list’s order', () => {
    const meta = todoRowMeta(record({ notes: '  记得带伞 \n', tagIds: ['g3', 'gone', 'g1'] }), tags, [], TODAY)
    expect(meta.notes).toBe('记得带伞')
    expect(meta.tags.map((tag) => tag.name)).toEqual(['工作', '学习'])
  })

  it.each([
    ['an open to-do of an earlier day is overdue', { dueDate: '2026-03-09T00:00:00' }, true, '2026.03.09，已过期'],
    ['a done one is not', { dueDate: '2026-03-09T00:00:00', isDone: true }, false, '2026.03.09'],
    ['today is not', { dueDate: '2026-03-10T00:00:00' }, false, '2026.03.10'],
    ['a timed schedule shows its time', { dueDate: '2026-03-10T09:30:00', scheduleHasTime: true }, false, '2026.03.10 9:30'],
  ])('%s', (_, fields, overdue, tooltip) => {
    const meta = todoRowMeta(record(fields), tags, [], TODAY)
    expect(meta.overdue).toBe(overdue)
    expect(meta.dateTooltip).toBe(tooltip)
  })

  it('has no date texts without a schedule', () => {
    expect(todoRowMeta(record(), tags, [], TODAY)).toMatchObject({ dateLabel: '', dateTooltip: '', reminderLabel: '', reminderTooltip: '' })
  })

  it('joins the distinct reminder times of the record and its scheduled reminders, earliest first', () => {
    const meta = todoRowMeta(
      record({ remindAt: '2026-03-11T08:05:00' }),
      tags,
      [reminder('2026-03-10T18:00:00'), reminder('2026-03-11T08:05:00'), reminder('2026-03-09T07:00:00', 'fired')],
      TODAY,
    )
    expect(meta.reminderLabel).toBe('18:00')
    expect(meta.reminderTooltip).toBe('3/10 18:00 提醒 · 3/11 08:05 提醒')
  })

  it('shows the day with the time when the earliest reminder is not today', () => {
    expect(todoRowMeta(record({ remindAt: '2026-03-12T07:05:00' }), tags, [], TODAY).reminderLabel).toBe('3/12 07:05')
  })
})
