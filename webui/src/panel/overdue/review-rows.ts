// The rows of the overdue review and the words around them: a row per overdue to-do with the
// schedule it had when the dialog opened, the pages of 50, the select-all and pager texts, the
// answers the two buttons submit, and the result line of the toast. Pure functions.

import type { HistoricalDecision, ReviewOutcome } from '../../model/board'
import type { TodoRecord } from '../../model/records'
import { scheduleFullText } from '../../model/schedule-texts'
import { canMoveOverdueToToday, scheduleSignature, type OverdueTodoMode } from '../../model/todo-days'

export const REVIEW_PAGE_SIZE = 50
export const REVIEW_RESULT_TITLE = '逾期任务已处理'

/** One overdue to-do as the dialog shows it; fixed when the dialog opens. */
export interface ReviewRow {
  id: string
  title: string
  /** The schedule the user decides about: a row rescheduled meanwhile is skipped by the store. */
  key: string
  /** The earlier schedule, readable. */
  date: string
  /** Occurrences of a repeating series keep their own day. */
  movable: boolean
  todo: TodoRecord
}

export const OVERDUE_MODE_CHOICES: readonly { value: OverdueTodoMode; label: string }[] = [
  { value: 'keep', label: '在今天列表不显示' },
  { value: 'show', label: '在今天列表显示' },
  { value: 'ask', label: '每天询问是否延续' },
]

export function reviewRowsOf(todos: readonly TodoRecord[]): ReviewRow[] {
  return todos.map((todo) => ({
    id: todo.id,
    title: todo.title,
    key: scheduleSignature(todo),
    date: scheduleFullText(todo.dueDate, todo.dueEndDate, todo.scheduleHasTime === true),
    movable: canMoveOverdueToToday(todo),
    todo,
  }))
}

export function reviewPageCount(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / REVIEW_PAGE_SIZE))
}

/** The rows of a page (0-based), the page clamped to the ones there are. */
export function reviewPage<T>(rows: readonly T[], page: number): T[] {
  const last = reviewPageCount(rows.length) - 1
  const at = Math.min(Math.max(0, Math.trunc(page) || 0), last)
  return rows.slice(at * REVIEW_PAGE_SIZE, (at + 1) * REVIEW_PAGE_SIZE)
}

export function selectAllText(selected: number, movable: number, pages: number): string {
  return `全选${pages > 1 ? '所有页的' : ''}可延续任务（${selected}/${movable}）`
}

/** The pager between "上一页" and "下一页"; `page` counts from 1. */
export function pagerText(page: number, pages: number, rowCount: number): string {
  return `${page} / ${pages} 页 · 共 ${rowCount} 项`
}

/** "全部留在原日期": every row stays where it is. */
export function keepAllDecisions(rows: readonly ReviewRow[]): HistoricalDecision[] {
  return rows.map((row) => ({ id: row.id, scheduleKey: row.key, moveToToday: false }))
}

/** "延续所选，其余保留": the selected movable rows move to today, every other row stays. */
export function moveSelectedDecisions(rows: readonly ReviewRow[], selected: ReadonlySet<string>): HistoricalDecision[] {
  return rows.map((row) => ({ id: row.id, scheduleKey: row.key, moveToToday: row.movable && selected.has(row.id) }))
}

export function reviewResultText({ moved, retained, skipped }: ReviewOutcome): string {
  const text = `已延续 ${moved} 项，${retained} 项保留原日期`
  return skipped > 0 ? `${text}；${skipped} 项已变化，未处理` : text
}
