// Splitting a text at every case-insensitive occurrence of a keyword, for drawing the occurrences
// as marks. Pieces stay text; the caller renders them with text interpolation, never as HTML.

export interface TextPiece {
  text: string
  mark: boolean
}

export function markKeyword(text: string, keyword: string): TextPiece[] {
  const needle = keyword.trim().toLowerCase()
  if (!needle) return text ? [{ text, mark: false }] : []
  const haystack = text.toLowerCase()
  const pieces: TextPiece[] = []
  let at = 0
  // Lower-casing can change the length of some characters; fall back to the whole text then.
  if (haystack.length !== text.length) return [{ text, mark: false }]
  for (let found = haystack.indexOf(needle); found >= 0; found = haystack.indexOf(needle, at)) {
    if (found > at) pieces.push({ text: text.slice(at, found), mark: false })
    pieces.push({ text: text.slice(found, found + needle.length), mark: true })
    at = found + needle.length
  }
  if (at < text.length) pieces.push({ text: text.slice(at), mark: false })
  return pieces
}

/** How many occurrences `markKeyword` marks: the numbering the find bar and the marks share. */
export function countKeyword(text: string, keyword: string): number {
  return markKeyword(text, keyword).filter((piece) => piece.mark).length
}
