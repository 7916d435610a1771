// The week report: the to-dos of the week shown in the week view as plain text for copying, the
// whole week or one day of it. A pure function of the week view's day groups and the step-order
// settings; framework-free, no shared state.
import { formatMonthDay } from './date-texts'
import { addDaysToKey, isDayKey, parseDayKey, weekdayOfKey } from './days'
import type { AppSettings, TodoRecord, TodoStep } from './records'
import { displaySteps, stepTree } from './step-tree'

/** One day of the week view: its open and its completed to-dos, filtered and in display order. */
export interface WeekReportDay {
  key: string
  openTodos: readonly TodoRecord[]
  completedTodos: readonly TodoRecord[]
}

export interface WeekReportInput {
  /** A day key inside the week to report. */
  periodAnchor: string
  /** The week view's groups (`weekTodoGroups`); days are found by their key. */
  weekTodoGroups: readonly WeekReportDay[]
  settings: Pick<AppSettings, 'todoListSortMode' | 'completedSubtasksLast'>
}

const WEEKDAY_CHARS = '日一二三四五六'
const INDENT = '\u3000'
const MAX_EXTRA_LEVELS = 3

const indent = (n: number): string => INDENT.repeat(n)

function monthDayOfKey(key: string): string {
  return formatMonthDay(parseDayKey(key))
}

/** The Monday of the week holding the day. */
function mondayOf(key: string): string {
  return addDaysToKey(key, -((weekdayOfKey(key) + 6) % 7))
}

/** The notes' lines, each trimmed, empty ones dropped: as the report writes them and the dialog shows them. */
export function noteLines(notes: unknown): string[] {
  if (typeof notes !== 'string') return []
  return notes
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
}

function writeNotes(out: string[], notes: unknown, first: string, further: string): void {
  noteLines(notes).forEach((line, index) => out.push(index === 0 ? `${first}详情：${line}` : `${further}${line}`))
}

function writeTodo(out: string[], todo: TodoRecord, settings: WeekReportInput['settings']): void {
  out.push(`${indent(2)}${todo.title}`)
  writeNotes(out, todo.notes, indent(3), indent(6))
  const steps: readonly TodoStep[] = Array.isArray(todo.steps) ? todo.steps : []
  if (steps.length === 0) return
  out.push(`${indent(3)}子任务`)
  const tree = stepTree(steps)
  for (const step of displaySteps(steps, settings.todoListSortMode, settings.completedSubtasksLast === true)) {
    // Top-level steps are depth 2; deeper ones (or a broken chain) get at most three extra levels.
    const extra = indent(2 * Math.min(MAX_EXTRA_LEVELS, Math.max(0, tree.depth(step.id) - 2)))
    out.push(`${indent(4)}${extra}${step.title}`)
    writeNotes(out, step.notes, `${indent(5)}${extra}`, `${indent(8)}${extra}`)
  }
}

function writeSection(out: string[], heading: string, todos: readonly TodoRecord[], settings: WeekReportInput['settings']): void {
  if (todos.length === 0) return
  out.push(heading)
  for (const todo of todos) writeTodo(out, todo, settings)
}

/** The report of the week holding `periodAnchor`, or of one day of it when `day` is given. */
export function buildWeekReport(input: WeekReportInput, day?: string | null): string {
  const monday = mondayOf(isDayKey(input.periodAnchor) ? input.periodAnchor : '')
  const oneDay = typeof day === 'string' && day !== ''
  const out: string[] = []
  if (!oneDay) {
    out.push(`待办周归纳（${monthDayOfKey(monday)}—${monthDayOfKey(addDaysToKey(monday, 6))}）`, '')
  }
  let wroteDay = false
  for (let offset = 0; offset < 7; offset += 1) {
    const key = addDaysToKey(monday, offset)
    if (oneDay && key !== day) continue
    const group = input.weekTodoGroups.find((candidate) => candidate.key === key)
    const open = group?.openTodos ?? []
    const completed = group?.completedTodos ?? []
    if (open.length === 0 && completed.length === 0) continue
    wroteDay = true
    out.push(`周${WEEKDAY_CHARS[weekdayOfKey(key)]} · ${monthDayOfKey(key)}`)
    writeSection(out, '未完成', open, input.settings)
    writeSection(out, '已完成', completed, input.settings)
    out.push('')
  }
  if (!wroteDay) out.push(oneDay ? '当天暂无待办。' : '本周暂无待办。', '')
  return out.join('\n').trimEnd()
}
