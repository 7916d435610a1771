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
  LINE_LIMIT,
  normalizeMathLine,
  type NumberToken,
  type OperatorToken,
  resultText,
  tokenizeLine,
  withinMagnitude,
} from './number-text'
import { Failure, TokenReader, unlessFailed } from './token-reader'

type Token = NumberToken | OperatorToken

const ARITHMETIC_ONLY = /^[\d.eE+\-*/%^()\s]*$/
const DATE_SHAPE = /^\d{4}([-/.])\d{1,2}\1\d{1,2}$/
const SINGLE_OPERATORS = '+-*/%^()'

function tokenize(line: string): Token[] | null {
  return tokenizeLine<OperatorToken>(line, (at) => {
    if (line.startsWith('**', at)) return { token: { kind: 'op', text: '**' }, end: at + 2 }
    const char = line[at] as string
    return SINGLE_OPERATORS.includes(char) ? { token: { kind: 'op', text: char }, end: at + 1 } : null
  })
}

class Parser extends TokenReader<Token> {
  operators = 0
  percents = 0
  remainders = 0

  run(): number {
    return this.whole(this.sum())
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
  const value = unlessFailed(() => parser.run())
  if (value === null) return null
  if (parser.operators + parser.percents === 0) return null
  if (parser.percents > 0 && parser.remainders > 0) return null
  if (!withinMagnitude(value)) return null
  return `=${resultText(value)}`
}
