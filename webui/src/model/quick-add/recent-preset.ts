// The quick-add card's recent preset: the schedule, reminder and tags of the last successful
// submission, kept per account in local storage and offered as one button that applies them again.
import { addDaysToKey, dayKey, isDayKey } from '../days'
import type { TagRecord } from '../records'
import { scheduleClock } from '../schedule'
import {
  DEFAULT_CLOCK,
  DUE_MODES,
  clockOf,
  dueModeOfDay,
  type DueMode,
  type EffectiveValues,
  type QuickAddChoices,
  type ReminderMode,
} from './choices'
import { dayLabel, monthDayLabel, tagParts } from './summary'

export const RECENT_PRESET_PREFIX = 'velmora-quick-add-recent:'

export interface RecentPreset {
  scheduleHasTime: boolean
  startClock: string
  dueMode: DueMode
  dueKey: string
  dueEndDate: string | null
  reminderMode: ReminderMode
  time: string
  tagIds: string[]
}

export function recentPresetKey(scope: string): string {
  return `${RECENT_PRESET_PREFIX}${scope}`
}

const CLOCK = /^([01]\d|2[0-3]):[0-5]\d$/

/** The stored preset, or null unless it parses and names one of the four modes. */
export function parseRecentPreset(text: string | null): RecentPreset | null {
  if (text === null) return null
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return null
  }
  if (typeof value !== 'object' || value === null) return null
  const v = value as Record<string, unknown>
  if (!DUE_MODES.includes(v.dueMode as DueMode)) return null
  const clock = (x: unknown): string => (typeof x === 'string' && CLOCK.test(x) ? x : DEFAULT_CLOCK)
  return {
    scheduleHasTime: v.scheduleHasTime === true,
    startClock: clock(v.startClock),
    dueMode: v.dueMode as DueMode,
    dueKey: isDayKey(v.dueKey) ? v.dueKey : '',
    dueEndDate: typeof v.dueEndDate === 'string' && v.dueEndDate !== '' ? v.dueEndDate : null,
    reminderMode: v.reminderMode === 'custom' ? 'custom' : 'none',
    time: clock(v.time),
    tagIds: Array.isArray(v.tagIds) ? v.tagIds.filter((id): id is string => typeof id === 'string') : [],
  }
}

/** The preset a successful submission leaves behind. */
export function presetOfSubmission(choices: QuickAddChoices, values: EffectiveValues, today: string): RecentPreset {
  const dueKey = dayKey(values.dueDate)
  return {
    scheduleHasTime: values.scheduleHasTime,
    startClock: values.scheduleHasTime ? clockOf(values.dueDate) : DEFAULT_CLOCK,
    dueMode: choices.manual.due ? choices.dueMode : dueModeOfDay(dueKey || null, today),
    dueKey,
    dueEndDate: values.dueEndDate,
    reminderMode: choices.manual.reminder ? choices.reminderMode : values.remindAt ? 'custom' : 'none',
    time: (values.remindAt && scheduleClock(values.remindAt)) || choices.reminderTime,
    tagIds: [...values.tagIds],
  }
}

/** The day a preset stands for today: today and tomorrow move with the calendar. */
function presetDay(preset: RecentPreset, today: string): string | null {
  switch (preset.dueMode) {
    case 'today':
      return today
    case 'tomorrow':
      return addDaysToKey(today, 1)
    case 'none':
      return null
    case 'custom':
      return preset.dueKey || null
  }
}

/** "今天 · 09:00提醒 · #工作", as the preset button shows it. */
export function presetSummary(preset: RecentPreset, tags: readonly TagRecord[], today: string): string {
  const day = presetDay(preset, today)
  let date: string
  if (preset.dueMode === 'none') date = '待安排'
  else if (preset.dueMode === 'custom') date = day ? monthDayLabel(day) : '选择日期'
  else date = dayLabel(day, today)
  const parts = [date]
  // Applied, a preset without a schedule has no reminder either.
  if (preset.reminderMode !== 'none' && preset.dueMode !== 'none') parts.push(`${preset.time}提醒`)
  parts.push(...tagParts(preset.tagIds, tags).filter((part) => part.startsWith('#')))
  return parts.join(' · ')
}

/**
 * The choices with the preset's schedule, reminder and tags set by hand. Without a schedule there
 * is no reminder; an exact reminder time is dropped; tags that are gone are left out.
 */
export function applyRecentPreset(
  choices: QuickAddChoices,
  preset: RecentPreset,
  tags: readonly TagRecord[],
  today: string,
): QuickAddChoices {
  const day = presetDay(preset, today)
  const dueMode: DueMode = day === null ? 'none' : preset.dueMode
  return {
    ...choices,
    dueMode,
    dueKey: day ?? today,
    dueEndDate: day === null ? null : preset.dueEndDate,
    scheduleHasTime: day !== null && preset.scheduleHasTime,
    startClock: preset.startClock,
    reminderMode: dueMode === 'none' ? 'none' : preset.reminderMode,
    remindAt: null,
    reminderTime: preset.time,
    tagIds: preset.tagIds.filter((id) => tags.some((tag) => tag.id === id)),
    manual: { ...choices.manual, due: true, reminder: true, tags: true },
  }
}
