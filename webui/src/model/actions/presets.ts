// Quick-add presets: named sets of a due offset, reminder time, priority, tags and repeat rule
// the add box can apply. Presets are never edited; the user deletes one and makes it again.
import { newRecordId } from '../record-id'
import type { QuickAddPreset } from '../records'
import { isValidRepeatRule } from '../repeat'
import { changedWith, nowText, unchanged, type ActionContext, type ActionResult } from './context'
import { clampDueOffset, clampPriority, cleanRecordName, existingTagIds, nextSortOrder, sameRecordName } from './templates'

export const QUICK_ADD_PRESET_LIMIT = 12

export interface QuickAddPresetInput {
  name: string
  dueOffsetDays?: number | null
  reminderTime?: string | null
  priority?: number
  tagIds?: readonly string[]
  repeatRule?: string | null
}

const CLOCK_TIME = /^(?:[01]\d|2[0-3]):[0-5]\d$/

export function saveQuickAddPreset(ctx: ActionContext, input: QuickAddPresetInput): ActionResult<QuickAddPreset | null> {
  if (!ctx.mutationsAllowed) return unchanged(null)
  const presets = ctx.snapshot.quickAddPresets
  if (presets.length >= QUICK_ADD_PRESET_LIMIT) return unchanged(null)
  const name = cleanRecordName(input.name)
  if (name === '' || presets.some((preset) => sameRecordName(preset.name, name))) return unchanged(null)
  const dueOffsetDays = clampDueOffset(input.dueOffsetDays)
  const time = input.reminderTime
  const stamp = nowText(ctx)
  const preset: QuickAddPreset = {
    id: newRecordId(),
    name,
    dueOffsetDays,
    // A reminder time needs a day to fall on.
    reminderTime: dueOffsetDays !== null && typeof time === 'string' && CLOCK_TIME.test(time) ? time : null,
    priority: clampPriority(input.priority),
    tagIds: existingTagIds(ctx, input.tagIds),
    repeatRule: isValidRepeatRule(input.repeatRule) ? input.repeatRule : null,
    createdAt: stamp,
    updatedAt: stamp,
    sortOrder: nextSortOrder(presets),
  }
  presets.push(preset)
  return changedWith(preset, true)
}

export function deleteQuickAddPreset(ctx: ActionContext, id: string): ActionResult<boolean> {
  if (!ctx.mutationsAllowed) return unchanged(false)
  const index = ctx.snapshot.quickAddPresets.findIndex((preset) => preset.id === id)
  if (index < 0) return unchanged(false)
  ctx.snapshot.quickAddPresets.splice(index, 1)
  return changedWith(true, true)
}
