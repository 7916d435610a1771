// Number reading and result text shared by the calculator and the unit calculator.

/** Largest magnitude a number or a result may have. */
export const MAGNITUDE_LIMIT = 1e15

/** Longest line the calculators look at, and most tokens they read. */
export const LINE_LIMIT = 100
export const TOKEN_LIMIT = 80

/** Deepest nesting of parentheses. */
export const NESTING_LIMIT = 20

/** A decimal number with an optional fraction and exponent, at the start of the rest of a line. */
export const NUMBER_SHAPE = /(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/y

export function withinMagnitude(value: number): boolean {
  return Number.isFinite(value) && Math.abs(value) <= MAGNITUDE_LIMIT
}

/** The value rounded to 12 significant digits in its shortest form. */
export function resultText(value: number): string {
  const rounded = Number(value.toPrecision(12))
  return String(Object.is(rounded, -0) ? 0 : rounded)
}

/** Reads a number at `at`; null when there is none. */
export function readNumber(line: string, at: number): { value: number; end: number } | null {
  NUMBER_SHAPE.lastIndex = at
  const match = NUMBER_SHAPE.exec(line)
  if (!match) return null
  return { value: Number(match[0]), end: at + match[0].length }
}

export function isBlank(char: string): boolean {
  return char === ' ' || char === '\t' || char === '\u3000'
}

/** Writes the look-alike signs of Chinese input methods as ASCII. */
export function normalizeMathLine(line: string): string {
  return line
    .replace(/[×＊]/g, '*')
    .replace(/[÷／]/g, '/')
    .replace(/（/g, '(')
    .replace(/）/g, ')')
    .replace(/−/g, '-')
    .replace(/％/g, '%')
    .trim()
}

export type NumberToken = { kind: 'number'; value: number }
export type OperatorToken = { kind: 'op'; text: string }

/**
 * Splits a line into numbers and what `readOther` reads at a place (an operator, a unit), skipping
 * blanks; null when something cannot be read or there are more than 80 tokens.
 */
export function tokenizeLine<T>(
  line: string,
  readOther: (at: number) => { token: T; end: number } | null,
): (NumberToken | T)[] | null {
  const tokens: (NumberToken | T)[] = []
  let at = 0
  while (at < line.length) {
    if (isBlank(line[at] as string)) {
      at += 1
      continue
    }
    const number = readNumber(line, at)
    const other = number ? null : readOther(at)
    if (number) tokens.push({ kind: 'number', value: number.value })
    else if (other) tokens.push(other.token)
    else return null
    at = number ? number.end : (other as { end: number }).end
    if (tokens.length > TOKEN_LIMIT) return null
  }
  return tokens
}
