// Which recognised items take effect, given the user's choices on the chips.
import type { RecognitionChoices, RecognizedItem } from './types'

/** Adopted by choice, or without a choice when it needs no confirmation. */
export function isChosen(item: RecognizedItem, choices: RecognitionChoices): boolean {
  const choice = choices[item.id]
  return choice === undefined ? !item.confirm : choice
}

/**
 * The items that take effect. A repeat with a first day follows an existing schedule item (it
 * takes effect only with it); otherwise it needs a first day, a default day or an adopted
 * schedule. A reminder timed from another item takes effect only with that item.
 */
export function adoptedItems(
  items: readonly RecognizedItem[],
  defaultDay: string | null,
  choices: RecognitionChoices = {},
): RecognizedItem[] {
  const schedule = items.find((item) => item.kind === 'schedule')
  const scheduleAdopted = schedule !== undefined && isChosen(schedule, choices)
  const effective = new Set<string>()
  for (const item of items) {
    if (!isChosen(item, choices) || item.kind === 'reminder') continue
    if (item.kind === 'repeat') {
      const allowed =
        item.firstDay !== null && schedule !== undefined
          ? scheduleAdopted
          : item.firstDay !== null || defaultDay !== null || scheduleAdopted
      if (!allowed) continue
    }
    effective.add(item.id)
  }
  for (const item of items) {
    if (item.kind !== 'reminder' || !isChosen(item, choices)) continue
    if (item.anchorId === null || effective.has(item.anchorId)) effective.add(item.id)
  }
  return items.filter((item) => effective.has(item.id))
}
