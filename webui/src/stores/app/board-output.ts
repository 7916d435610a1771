// How the board's getters hand out what they built from the plain records: the previous list or
// grid again when a rebuild came out the same, so that a change the board does not show leaves the
// views alone. Pure helpers; page thread only.

import type { DayCell, WeekDayGroup } from '../../model/board'

function sameItems<T>(previous: readonly T[], next: readonly T[]): boolean {
  if (previous.length !== next.length) return false
  for (let index = 0; index < next.length; index += 1) {
    if (previous[index] !== next[index]) return false
  }
  return true
}

/** `previous` when it holds the same records in the same order, else `next`. */
export function keepSameList<T>(previous: readonly T[] | undefined, next: T[]): T[] {
  return previous !== undefined && sameItems(previous, next) ? (previous as T[]) : next
}

function sameCell(a: DayCell, b: DayCell): boolean {
  return (
    a.key === b.key &&
    a.inPeriod === b.inPeriod &&
    a.isToday === b.isToday &&
    a.isSelected === b.isSelected &&
    a.openCount === b.openCount &&
    a.doneCount === b.doneCount
  )
}

/** `previous` when every cell shows the same (the date follows from the key), else `next`. */
export function keepSameCells<C extends DayCell>(previous: readonly C[] | undefined, next: C[]): C[] {
  if (previous === undefined || previous.length !== next.length) return next
  return next.every((cell, index) => sameCell(previous[index]!, cell)) ? (previous as C[]) : next
}

/** `previous` when every day shows the same counts and the same records in order, else `next`. */
export function keepSameGroups(previous: readonly WeekDayGroup[] | undefined, next: WeekDayGroup[]): WeekDayGroup[] {
  if (previous === undefined || previous.length !== next.length) return next
  const same = next.every((group, index) => {
    const before = previous[index]!
    return (
      sameCell(before, group) &&
      sameItems(before.openTodos, group.openTodos) &&
      sameItems(before.completedTodos, group.completedTodos)
    )
  })
  return same ? (previous as WeekDayGroup[]) : next
}
