// The remembered day tests answer what the rules they stand for answer, asked twice (the second
// answer comes from memory) and for records whose schedule is not text.
import { describe, expect, it } from 'vitest'
import { completionDayOf, isOverdueOf, rangeOf, showsInTodayOf } from '../../../src/model/board/day-memo'
import { scheduleRange } from '../../../src/model/schedule'
import { completionDay, isOverdueTodo, showsInTodayList, type DatedTodo } from '../../../src/model/todo-days'

const TODAY = '2026-03-10'
const todos: [string, DatedTodo][] = [
  ['undated', { dueDate: null, dueEndDate: null }],
  ['today', { dueDate: '2026-03-10T00:00:00', dueEndDate: null }],
  ['yesterday', { dueDate: '2026-03-09T00:00:00', dueEndDate: null }],
  ['yesterday, done', { dueDate: '2026-03-09T00:00:00', dueEndDate: null, isDone: true }],
  ['yesterday, deleted', { dueDate: '2026-03-09T00:00:00', dueEndDate: null, deletedAt: '2026-03-09T10:00:00' }],
  ['a range over today', { dueDate: '2026-03-08T00:00:00', dueEndDate: '2026-03-12T00:00:00' }],
  ['a range that ended', { dueDate: '2026-03-01T09:00:00', dueEndDate: '2026-03-02T10:00:00' }],
  ['an end before the start', { dueDate: '2026-03-12T00:00:00', dueEndDate: '2026-03-08T00:00:00' }],
  ['tomorrow', { dueDate: '2026-03-11T00:00:00', dueEndDate: null }],
  ['unreadable', { dueDate: 'someday', dueEndDate: null }],
  ['not text', { dueDate: 20260309 as unknown as string, dueEndDate: null }],
]

describe('remembered day tests', () => {
  it.each(todos)('%s', (_name, todo) => {
    for (let round = 0; round < 2; round += 1) {
      expect(isOverdueOf(todo, TODAY)).toBe(isOverdueTodo(todo, TODAY))
      for (const mode of ['show', 'hide', 'junk']) expect(showsInTodayOf(todo, mode, TODAY)).toBe(showsInTodayList(todo, mode, TODAY))
    }
  })
})

describe('a record edited after it was asked about', () => {
  it.each<[string, (todo: DatedTodo) => void]>([
    ['its start', (todo) => (todo.dueDate = '2026-03-12T00:00:00')],
    ['its end', (todo) => (todo.dueEndDate = '2026-03-14T00:00:00')],
    ['its schedule removed', (todo) => Object.assign(todo, { dueDate: null, dueEndDate: null })],
    ['its completion time', (todo) => (todo.completedAt = '2026-03-11T08:00:00')],
  ])('answers anew for %s', (_name, edit) => {
    const todo: DatedTodo = { dueDate: '2026-03-08T00:00:00', dueEndDate: '2026-03-10T00:00:00', isDone: true, completedAt: '2026-03-09T08:00:00' }
    rangeOf(todo)
    completionDayOf(todo, 'plan')
    completionDayOf(todo, 'record')
    edit(todo)
    expect(rangeOf(todo)).toEqual(scheduleRange(todo.dueDate, todo.dueEndDate))
    for (const mode of ['plan', 'record'] as const) expect(completionDayOf(todo, mode)).toBe(completionDay(todo, mode))
  })
})
