// A title cut into plain text and referenced spans, for drawing the references as chips.

import type { TitleReference } from '../model/records'

export interface ReferenceSpan {
  text: string
  link: TitleReference | null
}

/** `links` must be normalised for `text` (in order, not overlapping, each span equal to its label). */
export function referenceSpans(text: string, links: readonly TitleReference[]): ReferenceSpan[] {
  const spans: ReferenceSpan[] = []
  let at = 0
  for (const link of links) {
    if (link.from > at) spans.push({ text: text.slice(at, link.from), link: null })
    spans.push({ text: text.slice(link.from, link.to), link })
    at = link.to
  }
  if (at < text.length) spans.push({ text: text.slice(at), link: null })
  return spans
}
