// How many tag chips fit on one line, the rest summed up in a "+n" counter chip.

export const CHIP_GAP = 2

/** The number of leading chips shown; all of them when they fit or the room is not known yet. */
export function fittingChipCount(chipWidths: readonly number[], counterWidth: number, room: number): number {
  if (room <= 0) return chipWidths.length
  const all = chipWidths.reduce((sum, width) => sum + width, 0) + CHIP_GAP * Math.max(0, chipWidths.length - 1)
  if (all <= room) return chipWidths.length
  let taken = 0
  let count = 0
  for (const width of chipWidths) {
    const next = taken + (count > 0 ? CHIP_GAP : 0) + width
    if (next + CHIP_GAP + counterWidth > room) break
    taken = next
    count += 1
  }
  return count
}

export function hiddenTagsLabel(hidden: number): string {
  return `另有 ${hidden} 个标签`
}
