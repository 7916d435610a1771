// Text search over rendered content for the find bars: every case-insensitive occurrence of the
// query inside the text blocks of the search roots, as DOM ranges. A match may run across several
// text pieces of one block (a bold word in a sentence) but never across two blocks.

export const FIND_BLOCK_SELECTOR = 'p, h1, h2, h3, h4, h5, h6, li, pre, blockquote'
// Controls, images and hidden parts are never searched; a figure counts as an image with its caption.
const SKIPPED_SELECTOR = 'button, input, textarea, select, img, figure, [hidden], [aria-hidden="true"]'

/** The roots that are not inside another root, in the order given. */
export function outermostRoots(roots: readonly Element[]): Element[] {
  return roots.filter((root, index) => !roots.some((other, at) => at !== index && other !== root && other.contains(root)))
}

interface Piece {
  node: Text
  start: number
}

function blocksOf(root: Element): Element[] {
  const blocks = [...root.querySelectorAll(FIND_BLOCK_SELECTOR)]
  return root.matches(FIND_BLOCK_SELECTOR) ? [root, ...blocks] : blocks
}

function skipped(node: Node, root: Element): boolean {
  const parent = node.parentElement
  const excluded = parent?.closest(SKIPPED_SELECTOR)
  return !!excluded && root.contains(excluded)
}

/** The text nodes whose nearest block is `block`, in document order. */
function piecesOf(block: Element, root: Element): { pieces: Piece[]; text: string } {
  const pieces: Piece[] = []
  let text = ''
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT)
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const textNode = node as Text
    if (!textNode.data || textNode.parentElement?.closest(FIND_BLOCK_SELECTOR) !== block || skipped(textNode, root)) continue
    pieces.push({ node: textNode, start: text.length })
    text += textNode.data
  }
  return { pieces, text }
}

// Lower-casing may change a text's length (a few letters outside Chinese and Latin do); offsets must
// stay those of the original, so such a text is compared as it is.
function folded(text: string): string {
  const lower = text.toLowerCase()
  return lower.length === text.length ? lower : text
}

function positionAt(pieces: Piece[], offset: number, end: boolean): { node: Text; offset: number } {
  let chosen = pieces[0]
  for (const piece of pieces) {
    const inside = end ? piece.start < offset : piece.start <= offset
    if (!inside) break
    chosen = piece
  }
  return { node: chosen.node, offset: offset - chosen.start }
}

/** Every occurrence of `query` (ignoring case) in the roots' blocks, in document order. */
export function findMatches(roots: readonly Element[], query: string): Range[] {
  const needle = folded(query)
  if (!needle) return []
  const ranges: Range[] = []
  for (const root of outermostRoots(roots)) {
    for (const block of blocksOf(root)) {
      const { pieces, text } = piecesOf(block, root)
      if (pieces.length === 0) continue
      const haystack = folded(text)
      for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
        const start = positionAt(pieces, at, false)
        const end = positionAt(pieces, at + needle.length, true)
        const range = block.ownerDocument.createRange()
        range.setStart(start.node, start.offset)
        range.setEnd(end.node, end.offset)
        ranges.push(range)
      }
    }
  }
  return ranges
}

function scrollContainerOf(element: Element | null): HTMLElement | null {
  for (let node = element; node; node = node.parentElement) {
    if (!(node instanceof HTMLElement)) continue
    const overflow = getComputedStyle(node).overflowY
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node
  }
  return null
}

/** Scrolls the range's scroll container so that the range sits in its middle. */
export function scrollRangeToMiddle(range: Range): void {
  const start = range.startContainer
  const container = scrollContainerOf(start instanceof Element ? start : start.parentElement)
  if (!container) return
  const target = range.getBoundingClientRect()
  const box = container.getBoundingClientRect()
  container.scrollTop += target.top + target.height / 2 - (box.top + container.clientHeight / 2)
}
