// What a submission adds: the fields of the adopted items, and the title with their words cut out.
import type { TitleReference } from '../records'
import { adoptedItems } from './adopt'
import type { ComposerDetails, RecognitionChoices, RecognizedItem, TextSpan } from './types'

const LIST_SEPARATORS = /[，,、；;][ \t\u3000]*$|\n[ \t\u3000]*$/
const EDGE_SEPARATORS = /^[\s，,、；;：:]+|[\s，,、；;：:]+$/g
const BLANK = /[ \t\u3000]/
const LEADING_SEPARATOR = /^[ \t\u3000]*[，,、；;：:]/
const LEADING_BLANKS = /^[ \t\u3000]+/

interface Edited {
  text: string
  references: TitleReference[]
}

/** Removes [start, end) and moves the references after it. */
function removeRange(edited: Edited, start: number, end: number): Edited {
  if (end <= start) return edited
  const length = end - start
  return {
    text: edited.text.slice(0, start) + edited.text.slice(end),
    references: edited.references.map((reference) =>
      reference.from >= end ? { ...reference, from: reference.from - length, to: reference.to - length } : reference,
    ),
  }
}

/** The first reference starting at or after `at`, as a limit for removing separators. */
function nextReferenceStart(references: readonly TitleReference[], at: number): number {
  let limit = Number.POSITIVE_INFINITY
  for (const reference of references) if (reference.from >= at && reference.from < limit) limit = reference.from
  return limit
}

function cutSpan(edited: Edited, span: TextSpan): Edited {
  const before = edited.text.slice(0, span.start)
  let end = span.end
  const after = edited.text.slice(end, nextReferenceStart(edited.references, end))
  if (LIST_SEPARATORS.test(before)) {
    end += LEADING_SEPARATOR.exec(after)?.[0].length ?? 0
  } else if (before !== '' && BLANK.test(before.slice(-1))) {
    end += LEADING_BLANKS.exec(after)?.[0].length ?? 0
  }
  return removeRange(edited, span.start, end)
}

/** Trims separators at both ends of the first and of the last line, keeping references in place. */
function trimEdgeLines(edited: Edited): Edited {
  let result = edited
  const trimLine = (lineStart: number, lineEnd: number): void => {
    const line = result.text.slice(lineStart, lineEnd)
    const trailing = /[\s，,、；;：:]*$/.exec(line)?.[0].length ?? 0
    result = removeRange(result, lineEnd - trailing, lineEnd)
    const leading = /^[\s，,、；;：:]*/.exec(line.slice(0, line.length - trailing))?.[0].length ?? 0
    result = removeRange(result, lineStart, lineStart + leading)
  }
  const lastBreak = result.text.lastIndexOf('\n')
  if (lastBreak !== -1) trimLine(lastBreak + 1, result.text.length)
  const firstBreak = result.text.indexOf('\n')
  trimLine(0, firstBreak === -1 ? result.text.length : firstBreak)
  return result
}

/** The title that remains once the spans are cut, with its references moved along. */
export function cutTitle(text: string, spans: readonly TextSpan[], references: readonly TitleReference[] = []): Edited {
  const normalized = text.replace(/\r\n?/g, '\n')
  // Every "\r\n" became one character: spans and references are moved to match.
  const shift = (at: number): number => at - (text.slice(0, at).match(/\r\n/g)?.length ?? 0)
  let edited: Edited = {
    text: normalized,
    references: references.map((reference) => ({ ...reference, from: shift(reference.from), to: shift(reference.to) })),
  }
  const ordered = spans
    .map((span) => ({ start: shift(span.start), end: shift(span.end) }))
    .filter((span) => !edited.references.some((reference) => span.start < reference.to && reference.from < span.end))
    .sort((a, b) => b.start - a.start)
  for (const span of ordered) edited = cutSpan(edited, span)
  edited = trimEdgeLines(edited)
  const lead = edited.text.length - edited.text.trimStart().length
  edited = removeRange(edited, 0, lead)
  return { text: edited.text.trimEnd(), references: edited.references }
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
  const title = keepOriginalTitle
    ? cutTitle(text, [], references)
    : cutTitle(text, spans, references)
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
