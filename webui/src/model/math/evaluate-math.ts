// The calculator behind the composer's ghost completion: one line of arithmetic, read by its own
// small grammar (never by the script engine). Any failure gives null: the ghost simply stays away.
//
//   sum     = product {(+|-) product}
//   product = unary {(*|/|%) unary}
//   unary   = (+|-) unary | power
//   power   = primary [(^|**) unary]
//   primary = "(" sum ")" | number [percent sign]
import { evaluateUnits } from './evaluate-units'
import {
  isBlank,
  normalizeMathLine,
  LINE_LIMIT,
  NESTING_LIMIT,
  readNumber,
  resultText,
  TOKEN_LIMIT,
  withinMagnitude,
} from './number-text'

type Token = { kind: 'number'; value: number } | { kind: 'op'; text: string }

const ARITHMETIC_ONLY = /^[\d.eE+\-*/%^()\s]*$/
const DATE_SHAPE = /^\d{4}([-/.])\d{1,2}\1\d{1,2}$/
const SINGLE_OPERATORS = '+-*/%^()'

function tokenize(line: string): Token[] | null {
  const tokens: Token[] = []
  let at = 0
  while (at < line.length) {
    const char = line[at] as string
    if (isBlank(char)) {
      at += 1
      continue
    }
    const number = readNumber(line, at)
    if (number) {
      tokens.push({ kind: 'number', value: number.value })
      at = number.end
    } else if (line.startsWith('**', at)) {
      tokens.push({ kind: 'op', text: '**' })
      at += 2
    } else if (SINGLE_OPERATORS.includes(char)) {
      tokens.push({ kind: 'op', text: char })
      at += 1
    } else {
      return null
    }
    if (tokens.length > TOKEN_LIMIT) return null
  }
  return tokens
}

class Failure extends Error {}

class Parser {
  private at = 0
  private depth = 0
  operators = 0
  percents = 0
  remainders = 0

  constructor(private readonly tokens: Token[]) {}

  run(): number {
    const value = this.sum()
    if (this.at !== this.tokens.length) throw new Failure()
    return value
  }

  private peekOp(offset = 0): string | null {
    const token = this.tokens[this.at + offset]
    return token?.kind === 'op' ? token.text : null
  }

  private sum(): number {
    let value = this.product()
    for (let op = this.peekOp(); op === '+' || op === '-'; op = this.peekOp()) {
      this.at += 1
      this.operators += 1
      const right = this.product()
      value = op === '+' ? value + right : value - right
    }
    return value
  }

  private product(): number {
    let value = this.unary()
    for (let op = this.peekOp(); op === '*' || op === '/' || op === '%'; op = this.peekOp()) {
      this.at += 1
      this.operators += 1
      const right = this.unary()
      if (op === '*') value *= right
      else if (right === 0) throw new Failure()
      else if (op === '/') value /= right
      else {
        this.remainders += 1
        value %= right
      }
    }
    return value
  }

  private unary(): number {
    const op = this.peekOp()
    if (op === '+' || op === '-') {
      this.at += 1
      const value = this.nested(() => this.unary())
      return op === '-' ? -value : value
    }
    return this.power()
  }

  private power(): number {
    const base = this.primary()
    const op = this.peekOp()
    if (op !== '^' && op !== '**') return base
    this.at += 1
    this.operators += 1
    return base ** this.nested(() => this.unary())
  }

  private primary(): number {
    const token = this.tokens[this.at]
    if (token === undefined) throw new Failure()
    if (token.kind === 'op') {
      if (token.text !== '(') throw new Failure()
      this.at += 1
      const value = this.nested(() => this.sum())
      if (this.peekOp() !== ')') throw new Failure()
      this.at += 1
      return value
    }
    this.at += 1
    if (!withinMagnitude(token.value)) throw new Failure()
    if (this.peekOp() === '%' && !this.startsOperand(1)) {
      this.at += 1
      this.percents += 1
      return token.value / 100
    }
    return token.value
  }

  /** Whether the token after the next one begins an operand of a remainder. */
  private startsOperand(offset: number): boolean {
    const next = this.tokens[this.at + offset]
    return next !== undefined && (next.kind === 'number' || next.text === '(')
  }

  private nested(read: () => number): number {
    this.depth += 1
    if (this.depth > NESTING_LIMIT) throw new Failure()
    const value = read()
    this.depth -= 1
    return value
  }
}

/** "=" + the result of one line of arithmetic, or null. Lines with other characters go to the unit calculator. */
export function evaluateMath(input: string): string | null {
  if (typeof input !== 'string') return null
  const line = normalizeMathLine(input)
  if (line === '' || line.length > LINE_LIMIT) return null
  if (!ARITHMETIC_ONLY.test(line)) return evaluateUnits(line)
  if (DATE_SHAPE.test(line)) return null
  const tokens = tokenize(line)
  if (tokens === null || tokens.length === 0) return null
  const parser = new Parser(tokens)
  let value: number
  try {
    value = parser.run()
  } catch (error) {
    if (error instanceof Failure) return null
    throw error
  }
  if (parser.operators + parser.percents === 0) return null
  if (parser.percents > 0 && parser.remainders > 0) return null
  if (!withinMagnitude(value)) return null
  return `=${resultText(value)}`
}
