// The words of the to-do board that depend on where it stands: the composer's placeholder, the
// empty state, the headings of week days and sections, and the captions of weeks and months.
// Pure functions of the board's state.

import { formatMonthDay } from '../../model/date-texts'
import type { BoardScope, DayCell } from '../../model/board'

export interface EmptyState {
  title: string
  hint: string
  /** The empty state offers to clear the filter. */
  clearFilter: boolean
}

export function composerPlaceholder(scope: BoardScope, listTagMissing: boolean): string {
  switch (scope) {
    case 'custom':
      return listTagMissing ? '请先编辑清单，重新选择标签' : '添加清单待办'
    case 'unplanned':
      return '添加待安排事项'
    case 'month':
      return '添加所选日期待办'
    default:
      return '添加今日待办'
  }
}

export function emptyStateOf(scope: BoardScope, filterActive: boolean): EmptyState {
  if (filterActive) return { title: '没有符合条件的待办', hint: '可以调整条件或清除筛选', clearFilter: true }
  if (scope === 'unplanned') return { title: '没有待安排事项', hint: '暂时没想好日期的事情，可以先记在这里', clearFilter: false }
  return { title: '还没有待办', hint: '从上方写下一件要做的事', clearFilter: false }
}

export function completedSectionTitle(scope: BoardScope): string {
  return scope === 'unplanned' ? '今日已完成' : '已完成'
}

const WEEKDAY_CHARS = ['日', '一', '二', '三', '四', '五', '六']

/** "今天" or "周" and the weekday, a blank, and the date as month"月"day"日". */
export function weekDayHeading(cell: Pick<DayCell, 'date' | 'isToday'>): string {
  const day = cell.isToday ? '今天' : `周${WEEKDAY_CHARS[cell.date.getDay()]}`
  return `${day} ${formatMonthDay(cell.date)}`
}

/** The done count, " / " and the total, or "暂无安排". */
export function weekDayCount(cell: Pick<DayCell, 'openCount' | 'doneCount'>): string {
  const total = cell.openCount + cell.doneCount
  return total === 0 ? '暂无安排' : `${cell.doneCount} / ${total}`
}

function dotted(date: Date, withYear: boolean): string {
  const monthDay = `${date.getMonth() + 1}.${date.getDate()}`
  return withYear ? `${date.getFullYear()}.${monthDay}` : monthDay
}

/** The week's range: with years when it spans two years or is not in the current year. */
export function weekRangeCaption(first: Date, last: Date, currentYear: number): string {
  const withYear = first.getFullYear() !== last.getFullYear() || first.getFullYear() !== currentYear
  if (withYear) return `${dotted(first, true)}—${dotted(last, true)}`
  return `${formatMonthDay(first)}—${formatMonthDay(last)}`
}

export function monthCaption(anchor: Date): string {
  return `${anchor.getFullYear()}年${anchor.getMonth() + 1}月`
}

export const MONTH_WEEKDAY_HEADER = ['一', '二', '三', '四', '五', '六', '日'] as const
