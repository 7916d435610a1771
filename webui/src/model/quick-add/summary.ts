// The line under the quick-add title that says what will be created, and the date label that the
// line and the card's toggle share.
import { addDaysToKey, dayKey, parseDayKey } from '../days'
import type { TagRecord } from '../records'
import { scheduleClock } from '../schedule'
import { scheduleFullText, scheduleLabel } from '../schedule-texts'
import { PRIORITY_NAMES } from '../recognition'
import type { EffectiveValues } from './choices'

const MAX_TAGS_SHOWN = 2

export function monthDayLabel(key: string): string {
  const date = parseDayKey(key)
  return `${date.getMonth() + 1}月${date.getDate()}日`
}

/** "今天", "明天", "<m>月<d>日", or "待安排" without a day. */
export function dayLabel(key: string | null, today: string): string {
  if (!key) return '待安排'
  if (key === today) return '今天'
  if (key === addDaysToKey(today, 1)) return '明天'
  return monthDayLabel(key)
}

export function dateLabel(values: Pick<EffectiveValues, 'dueDate' | 'dueEndDate' | 'scheduleHasTime'>, today: string): string {
  if (values.dueDate && values.scheduleHasTime) return scheduleFullText(values.dueDate, values.dueEndDate, true)
  if (values.dueDate && values.dueEndDate && dayKey(values.dueEndDate) !== dayKey(values.dueDate)) {
    return scheduleLabel(values.dueDate, values.dueEndDate, today)
  }
  return dayLabel(dayKey(values.dueDate) || null, today)
}

/** "#a · #b · +2 标签" for the names of the chosen tags that exist. */
export function tagParts(tagIds: readonly string[], tags: readonly TagRecord[], extraNames: readonly string[] = []): string[] {
  const names = [
    ...tagIds.flatMap((id) => tags.filter((tag) => tag.id === id).map((tag) => tag.name)),
    ...extraNames,
  ]
  const parts = names.slice(0, MAX_TAGS_SHOWN).map((name) => `#${name}`)
  if (names.length > MAX_TAGS_SHOWN) parts.push(`+${names.length - MAX_TAGS_SHOWN} 标签`)
  return parts
}

/** The summary after "将创建" and the title: date, reminder, priority and tags, joined by " · ". */
export function summaryText(values: EffectiveValues, tags: readonly TagRecord[], today: string): string {
  const parts = [dateLabel(values, today)]
  if (values.remindAt) parts.push(`${scheduleClock(values.remindAt)} 提醒`)
  const priority = PRIORITY_NAMES[values.priority]
  if (values.priority !== 0 && priority) parts.push(priority)
  parts.push(...tagParts(values.tagIds, tags, values.tagNames))
  return parts.join(' · ')
}
