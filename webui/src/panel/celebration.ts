// When the last open to-do of today's list is checked off, the panel celebrates for 2.8 s.

import type { CompletionAnimation, TodoRecord } from '../model/records'
import { completionDayOf, showsInTodayOf } from '../model/board/day-memo'
import { normalizeTodoDateMode } from '../model/todo-days'

export const CELEBRATION_MS = 2800
export const CELEBRATION_TITLE = '今天的待办都完成啦'
export const CELEBRATION_MESSAGE = '辛苦了，给自己一点轻松的时间吧。'

export function celebrationStyle(value: unknown): CompletionAnimation {
  if (value === 'ring' || value === 'check') return 'check'
  return value === 'cat' ? 'cat' : 'off'
}

export interface TodayCounts {
  open: number
  completedToday: number
}

/** True when this change of today's counts completes the day. */
export function completesTheDay(before: TodayCounts, after: TodayCounts, todayScope: boolean, setting: unknown): boolean {
  return before.open > 0 && after.open === 0 && after.completedToday > before.completedToday && todayScope && celebrationStyle(setting) !== 'off'
}

/** Today's open to-dos of the to-do category, and the to-dos completed today. */
export function todayCounts(
  todos: readonly TodoRecord[],
  todoCategoryId: string | null,
  settings: { overdueTodoMode?: unknown; todoDateMode?: unknown },
  today: string,
): TodayCounts {
  let open = 0
  let completedToday = 0
  // Read once: the settings may be the store's observed object.
  const dateMode = normalizeTodoDateMode(settings.todoDateMode)
  const overdueMode = settings.overdueTodoMode
  for (const todo of todos) {
    if (todo.deletedAt || todo.categoryId !== todoCategoryId) continue
    if (todo.isDone) {
      if (completionDayOf(todo, dateMode) === today) completedToday += 1
    } else if (showsInTodayOf(todo, overdueMode, today)) open += 1
  }
  return { open, completedToday }
}
