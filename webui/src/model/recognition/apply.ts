// What a submission adds: the fields of the adopted items, and the title with their words cut out.
import type { TitleReference } from '../records'
import { adoptedItems } from './adopt'
import type { ComposerDetails, RecognitionChoices, RecognizedItem, TextSpan } from './types'

const BLANKS = ' \t\u3000'
const SEPARATORS = '，,、；;：:'
/** A cut after one of these also takes the separator that follows it ("买菜、#生活、做饭"). */
const LIST_BREAKS = '，,、；;\n'

const isBlank = (char: string | undefined): boolean => char !== undefined && BLANKS.includes(char)
const isSeparator = (char: string | undefined): boolean => char !== undefined && SEPARATORS.includes(char)
const isEdgeSeparator = (char: string | undefined): boolean =>
  char !== undefined && (isBlank(char) || isSeparator(char) || /\s/.test(char)) && char !== '\n'

interface Edited {
  text: string
  references: TitleReference[]
}

/** Removes the ranges (ascending, apart) and moves the references behind them. */
function removeRanges(edited: Edited, ranges: readonly TextSpan[]): Edited {
  if (ranges.length === 0) return edited
  let text = ''
  let at = 0
  for (const range of ranges) {
    text += edited.text.slice(at, range.start)
    at = range.end
  }
  text += edited.text.slice(at)
  const removedBefore = (position: number): number =>
    ranges.reduce((sum, range) => sum + (range.end <= position ? range.end - range.start : 0), 0)
  const references = edited.references.map((reference) => {
    const shift = removedBefore(reference.from)
    return shift === 0 ? reference : { ...reference, from: reference.from - shift, to: reference.to - shift }
  })
  return { text, references }
}

/**
 * The ranges to remove for the spans, taken from the last to the first: each span, plus after a
 * list break the separator that follows it, or after a blank the blanks that follow it. What
 * follows is read past the ranges already removed and never into a reference.
 */
function cutRanges(text: string, spans: readonly TextSpan[], references: readonly TitleReference[]): TextSpan[] {
  const referenceStarts = references.map((reference) => reference.from).sort((a, b) => a - b)
  // Removed so far, the leftmost last.
  const removed: TextSpan[] = []
  for (const span of [...spans].sort((a, b) => b.start - a.start)) {
    let next = removed.length - 1
    const skipRemoved = (position: number): number => {
      let at = position
      while (next >= 0 && (removed[next] as TextSpan).start <= at) {
        at = Math.max(at, (removed[next] as TextSpan).end)
        next -= 1
      }
      return at
    }
    let back = span.start
    while (back > 0 && isBlank(text[back - 1])) back -= 1
    const limit = referenceStarts.find((start) => start >= span.end) ?? text.length
    let end = skipRemoved(span.end)
    if (back > 0 && LIST_BREAKS.includes(text[back - 1] as string)) {
      let probe = end
      while (probe < limit && isBlank(text[probe])) probe = skipRemoved(probe + 1)
      if (probe < limit && isSeparator(text[probe])) end = skipRemoved(probe + 1)
    } else if (back < span.start) {
      while (end < limit && isBlank(text[end])) end = skipRemoved(end + 1)
    }
    while (removed.length > 0 && (removed[removed.length - 1] as TextSpan).start <= end) {
      end = Math.max(end, (removed.pop() as TextSpan).end)
    }
    removed.push({ start: span.start, end })
  }
  return removed.reverse()
}

/** The ranges of separators at both ends of the first and of the last line. */
function edgeRanges(text: string): TextSpan[] {
  const lineEdges = (start: number, end: number): TextSpan[] => {
    let from = start
    while (from < end && isEdgeSeparator(text[from])) from += 1
    let to = end
    while (to > from && isEdgeSeparator(text[to - 1])) to -= 1
    return [
      { start, end: from },
      { start: to, end },
    ]
  }
  const firstBreak = text.indexOf('\n')
  if (firstBreak === -1) return lineEdges(0, text.length).filter((range) => range.end > range.start)
  const lastBreak = text.lastIndexOf('\n')
  return [...lineEdges(0, firstBreak), ...lineEdges(lastBreak + 1, text.length)].filter((range) => range.end > range.start)
}

/** How many of the ascending numbers are below `limit`. */
function countBelow(sorted: readonly number[], limit: number): number {
  let low = 0
  let high = sorted.length
  while (low < high) {
    const middle = (low + high) >> 1
    if ((sorted[middle] as number) < limit) low = middle + 1
    else high = middle
  }
  return low
}

/** The title that remains once the spans are cut, with its references moved along. */
export function cutTitle(text: string, spans: readonly TextSpan[], references: readonly TitleReference[] = []): Edited {
  // Every "\r\n" becomes one "\n": spans and references move to match.
  const returns: number[] = []
  for (let at = text.indexOf('\r\n'); at !== -1; at = text.indexOf('\r\n', at + 2)) returns.push(at)
  const shift = (at: number): number => at - countBelow(returns, at)
  const normalized = text.replace(/\r\n?/g, '\n')
  const moved = references.map((reference) => ({ ...reference, from: shift(reference.from), to: shift(reference.to) }))
  const kept = spans
    .map((span) => ({ start: shift(span.start), end: shift(span.end) }))
    .filter((span) => !moved.some((reference) => span.start < reference.to && reference.from < span.end))
  const cut = removeRanges({ text: normalized, references: moved }, cutRanges(normalized, kept, moved))
  const trimmed = removeRanges(cut, edgeRanges(cut.text))
  const lead = trimmed.text.length - trimmed.text.trimStart().length
  const result = removeRanges(trimmed, lead > 0 ? [{ start: 0, end: lead }] : [])
  return { text: result.text.trimEnd(), references: result.references }
}

function dayStart(day: string | null): string | null {
  return day === null ? null : `${day}T00:00:00`
}

/** The fields a submission adds, from the adopted items. */
export function applyRecognition(
  text: string,
  items: readonly RecognizedItem[],
  defaultDay: string | null,
  choices: RecognitionChoices = {},
  keepOriginalTitle = false,
  references: readonly TitleReference[] = [],
): ComposerDetails {
  const adopted = adoptedItems(items, defaultDay, choices)
  const spans: TextSpan[] = []
  let schedule = null
  let repeat = null
  let remindAt: string | null = null
  let priority = 0
  const tagNames: string[] = []
  for (const item of adopted) {
    spans.push(item)
    if (item.kind === 'schedule') {
      schedule = item
      if (item.clockRange) spans.push(item.clockRange)
    } else if (item.kind === 'repeat') repeat = item
    else if (item.kind === 'reminder') remindAt = item.at
    else if (item.kind === 'priority') priority = item.value
    else tagNames.push(item.name)
  }
  const title = cutTitle(text, keepOriginalTitle ? [] : spans, references)
  const details: ComposerDetails = {
    title: title.text,
    dueDate: schedule?.startAt ?? dayStart(repeat?.firstDay ?? defaultDay),
    dueEndDate: schedule?.endAt ?? null,
    scheduleHasTime: schedule?.timed ?? false,
    remindAt,
    priority,
    repeatRule: repeat?.rule ?? null,
    tagNames,
  }
  if (title.references.length > 0) details.titleReferences = title.references
  return details
}
