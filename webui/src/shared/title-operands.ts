// Where a task title may break between the terms of a calculation ("12×30+5"), so that a long
// formula wraps at its operators rather than in the middle of a number.

const OPERATORS = ['**', '+', '-', '−', '*', '/', '×', '÷', '^', '=', '＝']
const OPERAND_AFTER = /^\s*(?:[+\-−]?\d|[(（])/
const TERM_BEFORE = /[\p{L}\p{N}%％)）²³㎡]/u
const DATE = /\d{4}([-/.])\d{1,2}[-/.]\d{1,2}/g

function previousNonBlank(text: string, index: number): number {
  let at = index - 1
  while (at >= 0 && /\s/.test(text[at]!)) at -= 1
  return at
}

/** The title in pieces, each after the first starting at an operator. */
export function splitTitleOperands(text: string): string[] {
  const dates = Array.from(text.matchAll(DATE), (match) => [match.index!, match.index! + match[0].length] as const)
  const cuts: number[] = []
  for (let i = 0; i < text.length; i++) {
    const operator = OPERATORS.find((candidate) => text.startsWith(candidate, i))
    if (!operator) continue
    const skip = operator.length - 1
    if (!OPERAND_AFTER.test(text.slice(i + operator.length))) {
      i += skip
      continue
    }
    const before = previousNonBlank(text, i)
    const previous = before >= 0 ? text[before]! : ''
    const exponent = /[eE]/.test(previous) && before > 0 && /\d/.test(text[before - 1]!)
    const inDate = dates.some(([start, end]) => i > start && i < end)
    if (i > 0 && TERM_BEFORE.test(previous) && !exponent && !inDate) cuts.push(i)
    i += skip
  }
  const pieces: string[] = []
  let at = 0
  for (const cut of cuts) {
    pieces.push(text.slice(at, cut))
    at = cut
  }
  pieces.push(text.slice(at))
  return pieces.filter((piece, index) => piece !== '' || index === 0)
}
