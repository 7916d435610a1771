// Counting a tag's uses for the tag manager, and the texts built from the counts.

import { describe, expect, it } from 'vitest'
import type { CategoryRecord, TodoRecord } from '../../src/model/records'
import { tagDeleteQuestion, tagUsageCounts, tagUsageText } from '../../src/model/tag-usage'

const todo = (tagIds: string[], steps: string[][] = [], deletedAt: string | null = null) =>
  ({ tagIds, steps: steps.map((ids) => ({ tagIds: ids })), deletedAt }) as unknown as TodoRecord
const category = (kind: number, tagIds: string[], deletedAt: string | null = null) => ({ kind, tagIds, deletedAt }) as unknown as CategoryRecord

describe('tag usage', () => {
  it('counts a to-do and each of its sub-tasks, live notes and the lists that filter by the tag', () => {
    const usage = tagUsageCounts({
      todos: [todo(['work'], [['work'], ['work', 'home'], []]), todo(['work'], [], '2025-01-01'), todo(['home'])],
      categories: [category(0, ['work']), category(0, ['work'], '2025-01-01'), category(1, ['work']), category(0, ['home'])],
      lists: [{ tagId: 'work' }, { tagId: null }, { tagId: 'work' }],
    })
    expect(usage.get('work')).toEqual({ todos: 3, notes: 1, lists: 2 })
    expect(usage.get('home')).toEqual({ todos: 2, notes: 1, lists: 0 })
    expect(usage.has('unused')).toBe(false)
  })

  it.each([
    [{ todos: 2, notes: 1, lists: 0 }, '3 项内容', '将从 3 项内容中解除，不删除待办或便签'],
    [
      { todos: 0, notes: 0, lists: 2 },
      '0 项内容 · 2 个清单',
      '将从 0 项内容中解除，不删除待办或便签；2 个关联清单需重新选择标签，不会自动显示其他待办',
    ],
  ])('reads %o as "%s"', (usage, card, question) => {
    expect(tagUsageText(usage)).toBe(card)
    expect(tagDeleteQuestion(usage)).toBe(question)
  })
})
