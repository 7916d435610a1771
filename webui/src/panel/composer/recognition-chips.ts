// The chips of the recognition preview: which recognised items take effect, what each chip says,
// and how the user's choices follow the items while the sentence is edited.

import type { RecognitionChoices, RecognizedItem, RecognizedKind } from '../../model/recognition'

export interface ChipState {
  item: RecognizedItem
  adopted: boolean
  /** Why the chip cannot be toggled now, or null. */
  requirement: string | null
  /** A guess the user has not answered yet. */
  pending: boolean
  text: string
  disabled: boolean
}

export const HAND_SET_REQUIREMENT = '已手动设置'
const NEEDS_SCHEDULE = '需先采用安排'
const NEEDS_REPEAT = '需先采用重复'

/** The choices with every item of a hand-set kind rejected: a field set by hand wins over the sentence. */
export function effectiveChoices(
  items: readonly RecognizedItem[],
  choices: RecognitionChoices,
  isManual: (kind: RecognizedKind) => boolean,
): RecognitionChoices {
  const result: Record<string, boolean> = { ...choices }
  for (const item of items) if (isManual(item.kind)) result[item.id] = false
  return result
}

function requirementOf(
  item: RecognizedItem,
  items: readonly RecognizedItem[],
  adopted: ReadonlySet<string>,
  isManual: (kind: RecognizedKind) => boolean,
  defaultDay: string | null,
): string | null {
  if (isManual(item.kind)) return HAND_SET_REQUIREMENT
  if (item.kind === 'reminder' && item.anchorId !== null && !adopted.has(item.anchorId)) {
    const anchor = items.find((other) => other.id === item.anchorId)
    return anchor?.kind === 'repeat' ? NEEDS_REPEAT : NEEDS_SCHEDULE
  }
  if (item.kind === 'repeat') {
    const schedules = items.filter((other) => other.kind === 'schedule')
    const scheduleAdopted = schedules.some((schedule) => adopted.has(schedule.id))
    // A repeat with its own first day is held back only by a schedule it competes with; one
    // without a first day needs some day to start from.
    const needsSchedule = item.firstDay !== null ? schedules.length > 0 : defaultDay === null
    if (!scheduleAdopted && needsSchedule) return NEEDS_SCHEDULE
  }
  return null
}

export function chipStates(
  items: readonly RecognizedItem[],
  adopted: ReadonlySet<string>,
  choices: RecognitionChoices,
  isManual: (kind: RecognizedKind) => boolean,
  defaultDay: string | null,
): ChipState[] {
  return items.map((item) => {
    const isAdopted = adopted.has(item.id)
    const requirement = requirementOf(item, items, adopted, isManual, defaultDay)
    const pending = !isAdopted && item.confirm && choices[item.id] === undefined
    const suffix = requirement !== null ? ` · ${requirement}` : pending ? ' · 待确认' : ''
    return { item, adopted: isAdopted, requirement, pending, text: item.label + suffix, disabled: requirement !== null }
  })
}

/**
 * The choices for freshly recognised items: a choice stays with the item of the same id and label,
 * else with one of the same kind and label (the item moved because the text before it changed).
 */
export function carryChoices(
  previous: readonly RecognizedItem[],
  next: readonly RecognizedItem[],
  choices: RecognitionChoices,
): Record<string, boolean> {
  const carried: Record<string, boolean> = {}
  for (const item of next) {
    const same =
      previous.find((old) => old.id === item.id && old.label === item.label && choices[old.id] !== undefined) ??
      previous.find((old) => old.kind === item.kind && old.label === item.label && choices[old.id] !== undefined)
    if (same) carried[item.id] = choices[same.id]!
  }
  return carried
}
