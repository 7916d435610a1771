// Texts of the board header: the title, the line under it and the hint about what is left.
// Pure functions; today's long form is written in the zh-CN locale.
import { parseDayKey } from '../days'
import type { TodoList } from '../list-names'
import type { CategoryRecord } from '../records'
import type { PeriodProgress } from './lists'
import type { BoardScope } from './view-state'

export interface HeaderInput {
  scope: BoardScope
  /** The active category is a note (the notes view). */
  notesMode: boolean
  activeCategory: Pick<CategoryRecord, 'title'> | null
  /** The list shown in the list scope. */
  activeList: Pick<TodoList, 'name' | 'startDate' | 'endDate'> | null
  periodAnchor: string
  today: string
}

export const NOTES_TITLE = '便签'

export function boardTitleOf(input: HeaderInput): string {
  if (input.notesMode) return input.activeCategory?.title || NOTES_TITLE
  if (input.scope === 'custom' && input.activeList) return input.activeList.name
  switch (input.scope) {
    case 'unplanned':
      return '待安排'
    case 'week':
      return '本周'
    case 'month':
      return `${Number(input.periodAnchor.slice(5, 7))}月`
    default:
      return '今天'
  }
}

let longDayFormat: Intl.DateTimeFormat | null = null

/** A day as "3月10日周一". */
export function chineseLongDay(day: string): string {
  const date = parseDayKey(day)
  if (Number.isNaN(date.getTime())) return ''
  longDayFormat ??= new Intl.DateTimeFormat('zh-CN', { month: 'long', day: 'numeric', weekday: 'short' })
  return longDayFormat.format(date)
}

export function boardSubtitleOf(input: HeaderInput): string {
  if (input.notesMode) return ''
  if (input.scope === 'custom' && input.activeList) {
    // Lists of the current kind keep no dates (only older lists had a period): no dangling " 至 ".
    const { startDate, endDate } = input.activeList
    return startDate && endDate ? `${startDate} 至 ${endDate}` : ''
  }
  switch (input.scope) {
    case 'unplanned':
      return '还没有确定日期'
    case 'week':
      return ''
    case 'month':
      return `${Number(input.periodAnchor.slice(0, 4))}年${Number(input.periodAnchor.slice(5, 7))}月`
    default:
      return chineseLongDay(input.today)
  }
}

export function periodHintOf(scope: BoardScope, progress: PeriodProgress): string {
  if (progress.total === 0) {
    if (scope === 'today') return '从一条待办开始'
    if (scope === 'unplanned') return '先记下来，稍后再安排'
    return '提前记下计划'
  }
  if (progress.done === progress.total) return '事项已全部完成'
  return `还剩 ${progress.total - progress.done} 项`
}
