// The week view and the month grid of the board: one cell per day with how many open and done
// to-dos show on it, the week's day groups with their lists, and the week's range text. Counting
// reads each to-do's dates once and walks only the days its range covers, so a grid over many
// to-dos costs about one pass. Pure functions.
import { formatMonthDay } from '../date-texts'
import { dayNumber, parseDayKey } from '../days'
import type { TodoListSortMode, TodoRecord } from '../records'
import { type TodoDateMode } from '../todo-days'
import { sortTodos } from '../todo-order'
import { completionDayOf, rangeOf } from './day-memo'
import { newestCompletionFirst } from './lists'
import { monthOf } from './scope'
import type { CarryOptions } from './week-days'

export type { CarryOptions } from './week-days'

export interface DayCell {
  key: string
  date: Date
  inPeriod: boolean
  isToday: boolean
  isSelected: boolean
  openCount: number
  doneCount: number
}

export interface WeekDayGroup extends DayCell {
  openTodos: TodoRecord[]
  completedTodos: TodoRecord[]
}

function emptyCell(key: string, inPeriod: boolean, today: string, selected: string | null): DayCell {
  return {
    key,
    date: parseDayKey(key),
    inPeriod,
    isToday: key === today,
    isSelected: selected !== null && key === selected,
    openCount: 0,
    doneCount: 0,
  }
}

/** Day numbers of a run of cells and of today. */
interface DaySpan {
  first: number
  last: number
  today: number
  carry: boolean
}

function spanOf(cells: readonly DayCell[], carry: CarryOptions): DaySpan {
  const first = dayNumber(cells[0]!.key)
  return { first, last: first + cells.length - 1, today: dayNumber(carry.today), carry: carry.carry }
}

/**
 * Calls `visit` with the index of every cell the to-do shows on, reading its dates once (what
 * `showsOnDay` decides day by day). Done to-dos show on their completion day; open ones on every
 * day of their range (clipped to the cells); with the carry, an open to-do that has started by
 * today shows on today, and a one-day to-do no longer on its own day once that has passed.
 */
function forEachShownDay(todo: TodoRecord, span: DaySpan, dateMode: TodoDateMode, visit: (index: number) => void): void {
  if (todo.deletedAt) return
  const { first, last, today, carry } = span
  if (todo.isDone) {
    const day = completionDayOf(todo, dateMode)
    if (day === '') return
    const n = dayNumber(day)
    if (n >= first && n <= last) visit(n - first)
    return
  }
  const range = rangeOf(todo)
  if (range.start === '') return
  const start = dayNumber(range.start)
  const end = dayNumber(range.end)
  let from = Math.max(start, first)
  const to = Math.min(end, last)
  if (carry && end === start) from = Math.max(from, today + 1)
  for (let n = from; n <= to; n += 1) visit(n - first)
  const onToday = today >= from && today <= to
  if (carry && !onToday && start <= today && today >= first && today <= last) visit(today - first)
}

function countInto(cells: readonly DayCell[], todos: readonly TodoRecord[], dateMode: TodoDateMode, carry: CarryOptions): void {
  if (cells.length === 0) return
  const span = spanOf(cells, carry)
  for (const todo of todos) {
    const done = todo.isDone === true
    forEachShownDay(todo, span, dateMode, (index) => {
      if (done) cells[index]!.doneCount += 1
      else cells[index]!.openCount += 1
    })
  }
}

/** The to-dos shown on each of a run of days, open and done apart, before the to-do filter. */
export interface DayMembers {
  open: TodoRecord[][]
  done: TodoRecord[][]
}

/** Reads every to-do's dates once and files it under the days it shows on. */
export function dayMembers(days: readonly string[], visible: readonly TodoRecord[], dateMode: TodoDateMode, carry: CarryOptions): DayMembers {
  const open = days.map((): TodoRecord[] => [])
  const done = days.map((): TodoRecord[] => [])
  if (days.length === 0) return { open, done }
  const span: DaySpan = { first: dayNumber(days[0]!), last: dayNumber(days[0]!) + days.length - 1, today: dayNumber(carry.today), carry: carry.carry }
  for (const todo of visible) {
    const into = todo.isDone === true ? done : open
    forEachShownDay(todo, span, dateMode, (index) => into[index]!.push(todo))
  }
  return { open, done }
}

/** The seven cells of the anchor's week, Monday first, all in the period, counted from the members. */
export function weekDayCells(days: readonly string[], members: DayMembers, selected: string | null, today: string): DayCell[] {
  return days.map((key, index) => ({
    ...emptyCell(key, true, today, selected),
    openCount: members.open[index]?.length ?? 0,
    doneCount: members.done[index]?.length ?? 0,
  }))
}

/** The month grid's cells; days of the neighbouring months are outside the period. */
export function monthDayCells(
  grid: readonly string[],
  anchor: string,
  visible: readonly TodoRecord[],
  dateMode: TodoDateMode,
  today: string,
  picked: string | null,
): DayCell[] {
  const month = monthOf(anchor)
  const cells = grid.map((key) => emptyCell(key, monthOf(key) === month, today, picked))
  countInto(cells, visible, dateMode, { carry: false, today })
  return cells
}

/**
 * The week's day groups: each cell with its open to-dos that pass the to-do filter (sorted with
 * the day as context) and its done ones (newest completion first).
 */
export function weekGroups(
  cells: readonly DayCell[],
  members: DayMembers,
  passes: (todo: TodoRecord) => boolean,
  sortMode: TodoListSortMode,
): WeekDayGroup[] {
  return cells.map((cell, index) => ({
    ...cell,
    openTodos: sortTodos((members.open[index] ?? []).filter(passes), sortMode, { day: cell.key }),
    completedTodos: (members.done[index] ?? []).filter(passes).sort(newestCompletionFirst),
  }))
}

/** Monday and Sunday as month and day, joined by a dash. */
export function weekRangeText(days: readonly string[]): string {
  if (days.length === 0) return ''
  return `${formatMonthDay(parseDayKey(days[0]!))}—${formatMonthDay(parseDayKey(days[days.length - 1]!))}`
}
