// The days a board scope covers and the to-dos it works on: records plus the projected
// occurrences of repeating to-dos for those days, kept to the active to-do list category. Also the
// day context the lists are sorted with. Pure functions; "today" is always passed in.
import { calendarGridDays } from '../calendar-grid'
import { isDayKey } from '../days'
import { CATEGORY_KIND_LIST, type CategoryRecord, type TodoRecord } from '../records'
import { repeatOccurrences } from '../repeat'
import type { ScheduleOptions } from '../todo-order'
import type { BoardScope } from './view-state'

export interface DayRangeKeys {
  start: string
  end: string
}

/** The scope fields the range and the sort context read. */
export interface ScopeDays {
  boardScope: BoardScope
  selectedDate: string
  monthSelectedDate: string | null
  periodAnchor: string
  viewToday: string
}

/** The month grid of the anchor's month: whole weeks, Monday first. */
export function monthGridOf(anchor: string): string[] {
  return calendarGridDays(anchor, 'month')
}

/** Monday to Sunday of the anchor's week. */
export function weekOf(anchor: string): string[] {
  return calendarGridDays(anchor, 'week')
}

/** "YYYY-MM" of a day key. */
export function monthOf(day: string): string {
  return day.slice(0, 7)
}

/** First and last day of the anchor's month. */
export function monthBounds(anchor: string): DayRangeKeys {
  const grid = monthGridOf(anchor)
  const month = monthOf(anchor)
  const inside = grid.filter((day) => monthOf(day) === month)
  return { start: inside[0] ?? '', end: inside[inside.length - 1] ?? '' }
}

/** The days whose to-dos the scope works on. */
export function scopeRange(view: ScopeDays, monthGrid: readonly string[] = monthGridOf(view.periodAnchor)): DayRangeKeys {
  switch (view.boardScope) {
    case 'custom':
    case 'unplanned':
      return { start: view.viewToday, end: view.viewToday }
    case 'today':
      return { start: view.selectedDate, end: view.selectedDate }
    case 'month':
      return { start: monthGrid[0] ?? view.periodAnchor, end: monthGrid[monthGrid.length - 1] ?? view.periodAnchor }
    case 'week': {
      const days = weekOf(view.periodAnchor)
      return { start: days[0] ?? view.periodAnchor, end: days[6] ?? view.periodAnchor }
    }
  }
}

/** Whether the week or month shown contains today; always true in the other scopes. */
export function periodIsCurrent(view: Pick<ScopeDays, 'boardScope' | 'periodAnchor' | 'viewToday'>): boolean {
  if (view.boardScope === 'week') return weekOf(view.periodAnchor).includes(view.viewToday)
  if (view.boardScope === 'month') return isDayKey(view.periodAnchor) && monthOf(view.periodAnchor) === monthOf(view.viewToday)
  return true
}

/** The to-dos with the projected occurrences of the day range. */
export function repeatViewTodos(
  todos: readonly TodoRecord[],
  start: string,
  end: string,
  today: string,
  suppressed: unknown,
): TodoRecord[] {
  const ids = Array.isArray(suppressed) ? suppressed.filter((id): id is string => typeof id === 'string') : []
  return repeatOccurrences(todos, start, end, today, ids) as TodoRecord[]
}

/**
 * The to-dos of the active category: none unless it is the to-do list; a to-do without category
 * belongs to the first to-do list category.
 */
export function categoryTodos(
  todos: readonly TodoRecord[],
  active: Pick<CategoryRecord, 'id' | 'kind'> | null,
  firstListCategoryId: string | null,
): TodoRecord[] {
  if (active === null || active.kind !== CATEGORY_KIND_LIST) return []
  // Read once: the category may be a store's observed record, and this runs for every to-do.
  const activeId = active.id
  const takesUnfiled = activeId === firstListCategoryId
  return todos.filter((todo) => !todo.deletedAt && (todo.categoryId === activeId || (!todo.categoryId && takesUnfiled)))
}

/** The visible to-dos: those no list hides from the date views. */
export function withoutHidden<T extends { id: string }>(todos: readonly T[], hidden: ReadonlySet<string>): T[] {
  return hidden.size === 0 ? [...todos] : todos.filter((todo) => !hidden.has(todo.id))
}

/**
 * The day context the scope's lists are sorted with: today in "today" and "unplanned", the picked
 * day (else the first of the month, dates first) in "month", else the selected date; dates first
 * in the list scope.
 */
export function sortContext(view: ScopeDays): ScheduleOptions {
  switch (view.boardScope) {
    case 'today':
    case 'unplanned':
      return { day: view.viewToday }
    case 'custom':
      return { day: view.selectedDate, dateFirst: true }
    case 'month':
      return view.monthSelectedDate
        ? { day: view.monthSelectedDate }
        : { day: monthBounds(view.periodAnchor).start || view.periodAnchor, dateFirst: true }
    case 'week':
      return { day: view.selectedDate }
  }
}
