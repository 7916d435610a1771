// Which days of a run of days an open or done to-do shows on, with the overdue carry of the
// current week. A cheap test on the remembered range first, so that only to-dos that can show in
// the run are asked day by day.
import type { TodoRecord } from '../records'
import { hasStartedBy } from '../schedule'
import { showsOnDay, type TodoDateMode } from '../todo-days'
import { completionDayOf, rangeOf } from './day-memo'

/** How the overdue carry applies: only to a week that contains today, with the mode "show". */
export interface CarryOptions {
  carry: boolean
  today: string
}

/** Whether the to-do can show on any day from first to last (a quick test, never too strict). */
export function mayShowBetween(todo: TodoRecord, first: string, last: string, dateMode: TodoDateMode, carry: CarryOptions): boolean {
  if (todo.deletedAt) return false
  if (todo.isDone) {
    const day = completionDayOf(todo, dateMode)
    return day >= first && day <= last
  }
  const range = rangeOf(todo)
  if (range.start === '') return false
  if (range.start <= last && range.end >= first) return true
  return carry.carry && carry.today >= first && carry.today <= last && hasStartedBy(todo.dueDate, todo.dueEndDate, carry.today)
}

/** Whether the to-do shows on any of the days (`showsOnDay` with the carry). */
export function showsOnAnyDay(todo: TodoRecord, days: readonly string[], dateMode: TodoDateMode, carry: CarryOptions): boolean {
  if (days.length === 0 || !mayShowBetween(todo, days[0]!, days[days.length - 1]!, dateMode, carry)) return false
  return days.some((day) => showsOnDay(todo, day, dateMode, carry.carry, carry.today))
}
