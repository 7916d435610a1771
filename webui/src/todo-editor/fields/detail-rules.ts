// The rules of the property block that the to-do editor and quick add share: which parts show at a
// depth, which edits are sent, how a list or tag choice resolves, and the texts of the properties.
// Pure functions over plain values.

import { formatMonthDayTime } from '../../model/date-texts'
import { codePointLength, NOTES_LIMIT } from '../../model/note-text'
import { DEFAULT_TODO_LIST_ID, type TodoStep } from '../../model/records'
import { describeCustomRepeatRule, parseCustomRepeatRule, repeatRuleLabel } from '../../model/repeat'
import { scheduleLabel } from '../../model/schedule-texts'
import { MAX_STEP_DEPTH } from '../../model/step-tree'
import type { ScheduleBounds } from '../../model/todo-editor/types'
import { priorityLevel } from '../../shared/priority'

export const UNSET_TEXT = '未设置'
export const FOLLOWS_PARENT_LIST_TEXT = '（跟随父待办）'
export const TAG_NAME_RANGE_MESSAGE = '请输入 1–20 字的标签名称'
export const NEW_TAG_COLOR = '#E8734A'
export const UNDATED_REPEAT_NOTE = '尚未安排日期：完成后生成下一条；设置安排日期后可按日历周期生成。'

export interface ScheduleValue {
  dueDate: string | null
  dueEndDate: string | null
}

/** The fields of the shown item that the property block reads: a to-do, a sub-task or a quick-add draft. */
export interface DetailRecord {
  notes?: string
  priority?: number
  dueDate?: string | null
  dueEndDate?: string | null
  scheduleHasTime?: boolean
  remindAt?: string | null
  repeatRule?: string | null
  repeatAheadCount?: number | null
  followUpIntervalMinutes?: number | null
  tagIds?: string[]
  listId?: string | null
  createdAt?: string
  completedAt?: string | null
  isDone?: boolean
  steps?: TodoStep[]
}

export interface NamedTag {
  id: string
  name: string
}

export interface NamedList {
  id: string
  name: string
}

/** The sub-task block shows above the deepest level only; the deepest item has no children. */
export function showsSteps(taskDepth: number): boolean {
  return taskDepth < MAX_STEP_DEPTH
}

/** The patch a sub-task title edit sends, or null when the title is blank and stays local. */
export function stepTitlePatch(title: string): { title: string } | null {
  return title.trim() === '' ? null : { title }
}

export type TagCreation =
  | { kind: 'invalid'; message: string }
  | { kind: 'existing'; tagId: string }
  | { kind: 'create'; name: string; color: string }

/** A typed tag name: refused outside 1..20 code points, an existing name (any case) is chosen, else a new tag. */
export function resolveTagCreation(input: string, tags: readonly NamedTag[]): TagCreation {
  const name = input.trim()
  const length = codePointLength(name)
  if (length < 1 || length > 20) return { kind: 'invalid', message: TAG_NAME_RANGE_MESSAGE }
  const lower = name.toLowerCase()
  const existing = tags.find((tag) => tag.name.toLowerCase() === lower)
  return existing ? { kind: 'existing', tagId: existing.id } : { kind: 'create', name, color: NEW_TAG_COLOR }
}

/** The tag ids after toggling one. */
export function toggledTagIds(ids: readonly string[], tagId: string): string[] {
  return ids.includes(tagId) ? ids.filter((id) => id !== tagId) : [...ids, tagId]
}

function dayOf(value: string | null): string {
  return typeof value === 'string' ? value.slice(0, 10) : ''
}

/** Whether every day of the schedule lies inside the bounds (a cleared schedule only without bounds). */
export function scheduleWithinBounds(schedule: ScheduleValue, bounds: ScheduleBounds | null | undefined): boolean {
  const min = bounds?.minDate || ''
  const max = bounds?.maxDate || ''
  if (!min && !max) return true
  const start = dayOf(schedule.dueDate)
  if (!start) return false
  const end = dayOf(schedule.dueEndDate) || start
  return (!min || (start >= min && end >= min)) && (!max || (start <= max && end <= max))
}

export function priorityText(value: unknown): string {
  return priorityLevel(value).short
}

export function scheduleText(dueDate: string | null | undefined, dueEndDate: string | null | undefined): string {
  return scheduleLabel(dueDate ?? null, dueEndDate ?? null)
}

export function reminderText(remindAt: string | null | undefined): string {
  return formatMonthDayTime(remindAt ?? null) || UNSET_TEXT
}

export function repeatText(rule: string | null | undefined): string {
  const custom = parseCustomRepeatRule(rule)
  return custom ? describeCustomRepeatRule(custom) : repeatRuleLabel(rule)
}

export function tagsText(tagIds: readonly string[] | undefined, tags: readonly NamedTag[]): string {
  const byId = new Map(tags.map((tag) => [tag.id, tag.name]))
  const names = (tagIds ?? []).flatMap((id) => byId.get(id) ?? [])
  return names.length > 0 ? names.join(' · ') : UNSET_TEXT
}

/** A sub-task follows its to-do's list; a to-do shows its list's name. */
export function listText(isChild: boolean, listId: string | null | undefined, lists: readonly NamedList[]): string {
  if (isChild) return FOLLOWS_PARENT_LIST_TEXT
  return lists.find((list) => list.id === (listId || DEFAULT_TODO_LIST_ID))?.name || UNSET_TEXT
}

export function remarkCounterText(notes: string): string {
  const used = codePointLength(notes)
  return used >= NOTES_LIMIT ? `已达上限 ${used}/${NOTES_LIMIT}` : `${used}/${NOTES_LIMIT}`
}

export function stepCountText(steps: readonly { isDone?: unknown }[]): string {
  return `${steps.filter((step) => step.isDone === true).length}/${steps.length}`
}

export function deleteStepMessage(title: string): string {
  return `「${title}」及其下级任务将被删除，此操作无法撤销。`
}
