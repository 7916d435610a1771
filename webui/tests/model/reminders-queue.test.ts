import { describe, expect, it } from 'vitest'
import { toLocalTimestamp } from '../../src/model/days'
import { TIMELINE_PREFIX } from '../../src/model/note-text'
import {
  MAX_REMINDER_DELAY_MS,
  nextReminderDelay,
  reminderCheck,
  reminderDelayUntil,
  reminderQueue,
  type ReminderRecord,
  type ReminderTodo,
} from '../../src/model/reminders'

function at(y: number, m: number, d: number, h = 0, min = 0): number {
  return new Date(y, m - 1, d, h, min).getTime()
}
function ts(y: number, m: number, d: number, h = 0, min = 0): string {
  return toLocalTimestamp(at(y, m, d, h, min))
}

const NOW = at(2025, 3, 10, 10)

function todo(fields: ReminderTodo): ReminderTodo {
  return { id: 't1', isDone: false, deletedAt: null, reminderFired: false, steps: [], ...fields }
}
function reminder(fields: ReminderRecord): ReminderRecord {
  return { id: 'r1', todoId: 't1', status: 'scheduled', kind: 'custom', label: '', ...fields }
}
function labels(items: { label: string }[]): string[] {
  return items.map((item) => item.label)
}

describe('reminderQueue', () => {
  it.each([
    ['due earlier today', todo({ remindAt: ts(2025, 3, 10, 8) }), ['到点提醒']],
    ['not yet due', todo({ remindAt: ts(2025, 3, 10, 11) }), []],
    ['already fired', todo({ remindAt: ts(2025, 3, 10, 8), reminderFired: true }), []],
    ['done', todo({ remindAt: ts(2025, 3, 10, 8), isDone: true }), []],
    ['deleted', todo({ remindAt: ts(2025, 3, 10, 8), deletedAt: ts(2025, 3, 10, 9) }), []],
    ['stale, from yesterday', todo({ remindAt: ts(2025, 3, 9, 8) }), []],
    [
      'the evening before a repeating occurrence due today',
      todo({ remindAt: ts(2025, 3, 9, 20), repeatRule: 'daily', dueDate: '2025-03-10T00:00:00' }),
      ['到点提醒'],
    ],
    [
      'a past occurrence of a series',
      todo({ remindAt: ts(2025, 3, 9, 20), repeatRule: 'daily', dueDate: '2025-03-09T00:00:00' }),
      [],
    ],
  ])('a to-do reminder: %s', (_name, item, expected) => {
    expect(labels(reminderQueue([item], [], NOW))).toEqual(expected)
  })

  it('reports steps and their reminders, with their own owner when they repeat', () => {
    const item = todo({
      remindAt: null,
      repeatRule: 'daily',
      dueDate: '2025-03-08T00:00:00',
      steps: [
        { id: 's1', isDone: false, remindAt: ts(2025, 3, 10, 9) },
        { id: 's2', isDone: true, remindAt: ts(2025, 3, 10, 9) },
        {
          id: 's3',
          isDone: false,
          repeatRule: 'daily',
          dueDate: '2025-03-10T00:00:00',
          remindAt: ts(2025, 3, 10, 9, 30),
          advancedReminders: [reminder({ id: 'sr', remindAt: ts(2025, 3, 10, 9, 45), label: '' })],
        },
      ],
    })
    const queue = reminderQueue([item], [], NOW)
    // s1 belongs to a past occurrence of its to-do; s2 is done; s3 is its own current series.
    expect(queue.map((entry) => [entry.step?.id, entry.reminderId, entry.label])).toEqual([
      ['s3', null, '子任务提醒'],
      ['s3', 'sr', '子任务提醒'],
    ])
  })

  it('reports advanced reminders of open to-dos only', () => {
    const todos = [todo({ id: 't1' }), todo({ id: 't2', isDone: true })]
    const reminders = [
      reminder({ id: 'a', remindAt: ts(2025, 3, 10, 9), label: '带上电脑' }),
      reminder({ id: 'b', remindAt: ts(2025, 3, 10, 9) }),
      reminder({ id: 'c', todoId: 't2', remindAt: ts(2025, 3, 10, 9) }),
      reminder({ id: 'd', todoId: 'missing', remindAt: ts(2025, 3, 10, 9) }),
      reminder({ id: 'e', remindAt: ts(2025, 3, 10, 9), status: 'dismissed' }),
    ]
    expect(reminderQueue(todos, reminders, NOW).map((entry) => [entry.reminderId, entry.label])).toEqual([
      ['a', '带上电脑'],
      ['b', '高级提醒'],
    ])
  })

  it('ends a one-off follow-up of a repeating to-do with its occurrence', () => {
    const series = todo({ repeatRule: 'daily', dueDate: '2025-03-10T00:00:00' })
    const tomorrow = ts(2025, 3, 11, 9)
    const followUp = reminder({ kind: 'follow_up', remindAt: tomorrow })
    expect(nextReminderDelay([series], NOW, [followUp])).toBeNull()
    // Another kind, or a cyclic follow-up, is not bound to one occurrence.
    expect(nextReminderDelay([series], NOW, [{ ...followUp, kind: 'custom' }])).toBe(at(2025, 3, 11, 9) - NOW)
    const cyclic = { ...followUp, cycleMode: 'interval' as const, repeatIntervalMinutes: 60 }
    expect(nextReminderDelay([series], NOW, [cyclic])).toBe(at(2025, 3, 11, 9) - NOW)
    expect(reminderQueue([series], [{ ...followUp, remindAt: ts(2025, 3, 10, 9) }], NOW)).toHaveLength(1)
  })

  it('reports timeline entries and their reminders', () => {
    const document = {
      version: 1,
      entries: [
        { id: 'e1', text: '复盘', createdAt: ts(2025, 3, 1), remindAt: ts(2025, 3, 10, 9) },
        { id: 'e2', text: '已提醒', createdAt: ts(2025, 3, 2), remindAt: ts(2025, 3, 10, 9), reminderFired: true },
        {
          id: 'e3',
          text: '周会',
          createdAt: ts(2025, 3, 3),
          advancedReminders: [reminder({ id: 'er', todoId: 'e3', remindAt: ts(2025, 3, 10, 9, 30) })],
        },
      ],
    }
    const note = { id: 'n1', title: '日志', kind: 0, content: TIMELINE_PREFIX + JSON.stringify(document), deletedAt: null }
    const queue = reminderQueue([], [], NOW, null, [note, { ...note, id: 'n2', isArchived: true }, { ...note, id: 'n3', kind: 1 }])
    expect(queue.map((entry) => [entry.timeline?.entryId, entry.reminderId, entry.label])).toEqual([
      ['e1', null, '时间轴提醒'],
      ['e3', 'er', '时间轴高级提醒'],
    ])
    expect(queue[0]!.timeline).toEqual({ categoryId: 'n1', entryId: 'e1', noteTitle: '日志', text: '复盘' })
    expect(queue[0]!.todo).toBeNull()
  })

  it('holds reminders back through quiet hours and drops those at or before the cutoff', () => {
    const night = { enabled: true, start: '22:00', end: '07:00' }
    const item = todo({ remindAt: ts(2025, 3, 10, 23) })
    expect(reminderQueue([item], [], at(2025, 3, 10, 23, 30), night)).toEqual([])
    expect(reminderQueue([item], [], at(2025, 3, 11, 7), night)).toHaveLength(1)
    expect(reminderQueue([item], [], at(2025, 3, 11, 7), night, [], ts(2025, 3, 10, 23))).toEqual([])
    expect(reminderQueue([item], [], at(2025, 3, 11, 7), night, [], ts(2025, 3, 10, 22))).toHaveLength(1)
  })

  it('sorts by time and tolerates junk in the lists', () => {
    const todos = [
      todo({ id: 'late', remindAt: ts(2025, 3, 10, 9, 30) }),
      null,
      todo({ id: 'early', remindAt: ts(2025, 3, 10, 8) }),
      todo({ id: 'bad', remindAt: 'tomorrow' }),
    ] as ReminderTodo[]
    expect(reminderQueue(todos, [null as unknown as ReminderRecord], NOW).map((entry) => entry.todo?.id)).toEqual(['early', 'late'])
    expect(reminderQueue(undefined, undefined, NOW)).toEqual([])
  })
})

describe('nextReminderDelay', () => {
  it('waits for the earliest delivery', () => {
    const todos = [todo({ id: 'a', remindAt: ts(2025, 3, 10, 12) }), todo({ id: 'b', remindAt: ts(2025, 3, 10, 11) })]
    expect(nextReminderDelay(todos, NOW)).toBe(3_600_000)
  })

  it('is 0 for a reminder already due and null without any', () => {
    expect(nextReminderDelay([todo({ remindAt: ts(2025, 3, 10, 9) })], NOW)).toBe(0)
    expect(nextReminderDelay([todo({ remindAt: ts(2025, 3, 9, 9) })], NOW)).toBeNull()
    expect(nextReminderDelay([], NOW)).toBeNull()
  })

  it('never exceeds the longest timer, also two months ahead', () => {
    expect(nextReminderDelay([todo({ remindAt: ts(2025, 5, 10, 10) })], NOW)).toBe(MAX_REMINDER_DELAY_MS)
  })

  it('waits for the end of quiet hours and skips the cutoff', () => {
    const night = { enabled: true, start: '22:00', end: '07:00' }
    const todos = [todo({ remindAt: ts(2025, 3, 10, 23) })]
    expect(nextReminderDelay(todos, at(2025, 3, 10, 21), [], night)).toBe(10 * 3_600_000)
    expect(nextReminderDelay(todos, at(2025, 3, 10, 21), [], night, [], ts(2025, 3, 11))).toBeNull()
  })

  it('counts the next slot of a cyclic reminder', () => {
    const cyclic = reminder({ remindAt: ts(2025, 3, 9, 23), cycleMode: 'interval', repeatIntervalMinutes: 30, repeatUntilDone: true })
    // The slot due for today is 00:00, already passed: delivered at once.
    expect(nextReminderDelay([todo({})], NOW, [cyclic])).toBe(0)
  })
})

describe('reminderCheck', () => {
  const night = { enabled: true, start: '22:00', end: '07:00' }
  const cyclic = reminder({ id: 'c', remindAt: ts(2025, 3, 9, 23), cycleMode: 'interval', repeatIntervalMinutes: 30, repeatUntilDone: true })
  const mixed = [
    todo({ id: 'due', remindAt: ts(2025, 3, 10, 8) }),
    todo({ id: 'later', remindAt: ts(2025, 3, 10, 15) }),
    todo({ id: 'tomorrow', remindAt: ts(2025, 3, 11, 9), steps: [{ id: 's', isDone: false, remindAt: ts(2025, 3, 10, 12) }] }),
  ]
  it.each([
    ['nothing at all', [], [], NOW, null, undefined],
    ['due and later to-dos with a step', mixed, [], NOW, null, undefined],
    ['only later days', [todo({ remindAt: ts(2025, 3, 12, 9) }), todo({ id: 't2', remindAt: ts(2025, 3, 11, 9) })], [], NOW, null, undefined],
    ['two months ahead', [todo({ remindAt: ts(2025, 5, 10, 10) })], [], NOW, null, undefined],
    ['held back by quiet hours', [todo({ remindAt: ts(2025, 3, 10, 23) })], [], at(2025, 3, 10, 23, 30), night, undefined],
    ['released after quiet hours', [todo({ remindAt: ts(2025, 3, 10, 23) })], [], at(2025, 3, 11, 7), night, undefined],
    ['before the cutoff', mixed, [], NOW, null, ts(2025, 3, 10, 9)],
    ['advanced and cyclic reminders', mixed, [reminder({ todoId: 'later', remindAt: ts(2025, 3, 10, 9) }), { ...cyclic, todoId: 'later' }], NOW, null, undefined],
  ] as const)('answers what the queue and the delay answer: %s', (_name, todos, reminders, now, quiet, cutoff) => {
    const check = reminderCheck([...todos], [...reminders], now, quiet, [], cutoff)
    expect(check.due).toEqual(reminderQueue([...todos], [...reminders], now, quiet, [], cutoff))
    const delay = check.nextDelivery === null ? null : reminderDelayUntil(check.nextDelivery, now)
    expect(delay).toEqual(nextReminderDelay([...todos], now, [...reminders], quiet, [], cutoff))
  })
})
