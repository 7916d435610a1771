// Remembered day ranges and completion days of schedule texts. Lists and grids ask for them for
// every to-do on every rebuild, while the texts repeat across to-dos and rebuilds; reading a
// timestamp is the costly part. The answers are those of `scheduleRange` and `completionDay`.
import { type DayRange, rangeCovers, scheduleRange } from '../schedule'
import { completionDay, normalizeOverdueMode, type DatedTodo } from '../todo-days'

/** Enough for every schedule of a large account; past it the memory starts over. */
const MEMO_LIMIT = 50_000

const ranges = new Map<string, DayRange>()
const completions = new Map<string, string>()

type Text = string | null | undefined

function isText(value: unknown): value is Text {
  return value === null || value === undefined || typeof value === 'string'
}

function remember<V>(memo: Map<string, V>, key: string, value: V): V {
  if (memo.size >= MEMO_LIMIT) memo.clear()
  memo.set(key, value)
  return value
}

// The last answer for each record with the texts it was for: a rebuild asks again for records
// whose schedule did not change, and comparing the texts costs less than building the key.
interface RangeAnswer {
  dueDate: Text
  dueEndDate: Text
  range: DayRange
}
interface CompletionAnswer {
  dueDate: Text
  dueEndDate: Text
  completedAt: Text
  mode: 'plan' | 'record'
  day: string
}
const rangeAnswers = new WeakMap<object, RangeAnswer>()
const completionAnswers = new WeakMap<object, CompletionAnswer>()

function rangeOfTexts(dueDate: Text, dueEndDate: Text): DayRange {
  if (!dueDate) return { start: '', end: '' }
  const key = `${dueDate}\u0001${dueEndDate ?? ''}`
  return ranges.get(key) ?? remember(ranges, key, scheduleRange(dueDate, dueEndDate))
}

/** `scheduleRange` of the to-do's start and end. */
export function rangeOf(todo: Pick<DatedTodo, 'dueDate' | 'dueEndDate'>): DayRange {
  const { dueDate, dueEndDate } = todo
  if (!isText(dueDate) || !isText(dueEndDate)) return scheduleRange(dueDate, dueEndDate)
  const known = rangeAnswers.get(todo)
  if (known !== undefined && known.dueDate === dueDate && known.dueEndDate === dueEndDate) return known.range
  const range = rangeOfTexts(dueDate, dueEndDate)
  rangeAnswers.set(todo, { dueDate, dueEndDate, range })
  return range
}

/** `completionDay` of the to-do in the date mode. */
export function completionDayOf(todo: DatedTodo, mode: 'plan' | 'record'): string {
  const { dueDate, dueEndDate, completedAt } = todo
  if (!isText(dueDate) || !isText(dueEndDate) || !isText(completedAt)) return completionDay(todo, mode)
  const known = completionAnswers.get(todo)
  if (
    known !== undefined &&
    known.mode === mode &&
    known.dueDate === dueDate &&
    known.dueEndDate === dueEndDate &&
    known.completedAt === completedAt
  ) {
    return known.day
  }
  const key = `${mode}\u0001${dueDate ?? ''}\u0001${dueEndDate ?? ''}\u0001${completedAt ?? ''}`
  const day = completions.get(key) ?? remember(completions, key, completionDay({ dueDate, dueEndDate, completedAt }, mode))
  completionAnswers.set(todo, { dueDate, dueEndDate, completedAt, mode, day })
  return day
}

/** `isOverdueTodo` with the remembered range. */
export function isOverdueOf(todo: DatedTodo, today: string): boolean {
  if (todo.deletedAt || todo.isDone) return false
  const range = rangeOf(todo)
  return range.start !== '' && range.end < today
}

/** `showsInTodayList` with the remembered range. */
export function showsInTodayOf(todo: DatedTodo, mode: unknown, day: string): boolean {
  return rangeCovers(rangeOf(todo), day) || (normalizeOverdueMode(mode) === 'show' && isOverdueOf(todo, day))
}
