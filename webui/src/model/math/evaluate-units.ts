// The unit calculator: arithmetic over quantities with units ("3kg+500g", "2m*3m", "8折"). Each
// dimension of the result is shown in the first unit the line used for it. Any failure gives null.
//
//   sum     = product {(+|-) product}
//   product = scaled {(*|/) scaled}
//   scaled  = unary {% | 折}
//   unary   = (+|-) unary | primary
//   primary = "(" sum ")" | number [unit] | unit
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
import { readUnit, SQUARE_METRE, type UnitRow } from './units'

type UnitToken = { kind: 'unit'; row: UnitRow }
type Token = NumberToken | UnitToken | OperatorToken

/** A value in base units with the exponent of each dimension. */
interface Quantity {
  value: number
  dims: ReadonlyMap<string, number>
}

const OPERATORS = '+-*/()%折'

function tokenize(line: string): Token[] | null {
  return tokenizeLine<UnitToken | OperatorToken>(line, (at) => {
    const unit = readUnit(line, at)
    if (unit) return { token: { kind: 'unit', row: unit.row }, end: unit.end }
    const char = line[at] as string
    return OPERATORS.includes(char) ? { token: { kind: 'op', text: char }, end: at + 1 } : null
  })
}

/** Combines the exponents of two quantities; a length squared is an area. */
function combine(a: ReadonlyMap<string, number>, b: ReadonlyMap<string, number>, sign: 1 | -1): Map<string, number> {
  const dims = new Map(a)
  for (const [dimension, exponent] of b) dims.set(dimension, (dims.get(dimension) ?? 0) + sign * exponent)
  const length = (dims.get('length') ?? 0) + 2 * (dims.get('area') ?? 0)
  dims.delete('length')
  dims.delete('area')
  if (length !== 0 && length % 2 === 0) dims.set('area', length / 2)
  else if (length !== 0) dims.set('length', length)
  for (const [dimension, exponent] of dims) if (exponent === 0) dims.delete(dimension)
  return dims
}

function sameDims(a: ReadonlyMap<string, number>, b: ReadonlyMap<string, number>): boolean {
  return a.size === b.size && [...a].every(([dimension, exponent]) => b.get(dimension) === exponent)
}

const NO_DIMS: ReadonlyMap<string, number> = new Map()

class Parser extends TokenReader<Token> {
  operators = 0
  scaled = 0
  /** The first unit used for each dimension, in the order of first use. */
  readonly firstUnits = new Map<string, UnitRow>()

  run(): Quantity {
    return this.whole(this.sum())
  }

  private sum(): Quantity {
    let left = this.product()
    for (let op = this.peekOp(); op === '+' || op === '-'; op = this.peekOp()) {
      this.at += 1
      this.operators += 1
      const right = this.product()
      if (!sameDims(left.dims, right.dims)) throw new Failure()
      left = { value: op === '+' ? left.value + right.value : left.value - right.value, dims: left.dims }
    }
    return left
  }

  private product(): Quantity {
    let left = this.scaledValue()
    for (let op = this.peekOp(); op === '*' || op === '/'; op = this.peekOp()) {
      this.at += 1
      this.operators += 1
      const right = this.scaledValue()
      if (op === '/' && right.value === 0) throw new Failure()
      left =
        op === '*'
          ? { value: left.value * right.value, dims: combine(left.dims, right.dims, 1) }
          : { value: left.value / right.value, dims: combine(left.dims, right.dims, -1) }
    }
    return left
  }

  private unary(): Quantity {
    const op = this.peekOp()
    if (op !== '+' && op !== '-') return this.primary()
    this.at += 1
    const inner = this.nested(() => this.unary())
    return op === '-' ? { value: -inner.value, dims: inner.dims } : inner
  }

  private scaledValue(): Quantity {
    let quantity = this.unary()
    for (let op = this.peekOp(); op === '%' || op === '折'; op = this.peekOp()) {
      this.at += 1
      this.scaled += 1
      if (quantity.dims.size > 0) throw new Failure()
      if (op === '折' && !(quantity.value >= 0 && quantity.value <= 10)) throw new Failure()
      quantity = { value: quantity.value / (op === '%' ? 100 : 10), dims: NO_DIMS }
    }
    return quantity
  }

  private primary(): Quantity {
    const token = this.tokens[this.at]
    if (token === undefined) throw new Failure()
    this.at += 1
    if (token.kind === 'op') {
      if (token.text !== '(') throw new Failure()
      const inner = this.nested(() => this.sum())
      if (this.peekOp() !== ')') throw new Failure()
      this.at += 1
      return inner
    }
    if (token.kind === 'unit') return this.withUnit(1, token.row)
    if (!withinMagnitude(token.value)) throw new Failure()
    const next = this.tokens[this.at]
    if (next?.kind !== 'unit') return { value: token.value, dims: NO_DIMS }
    this.at += 1
    return this.withUnit(token.value, next.row)
  }

  private withUnit(amount: number, row: UnitRow): Quantity {
    if (!this.firstUnits.has(row.dimension)) this.firstUnits.set(row.dimension, row)
    return { value: amount * row.factor, dims: new Map([[row.dimension, 1]]) }
  }
}

function unitName(row: UnitRow, exponent: number): string {
  const name = row.aliases[0] as string
  return exponent > 1 ? `${name}^${exponent}` : name
}

/** The value in the display units and the unit text ("元/千克", "米·秒^2/(千克·个)"). */
function expressed(quantity: Quantity, firstUnits: ReadonlyMap<string, UnitRow>): { value: number; units: string } {
  let value = quantity.value
  const above: string[] = []
  const below: string[] = []
  const ordered = [...quantity.dims].sort(
    ([a], [b]) => orderOf(firstUnits, a) - orderOf(firstUnits, b),
  )
  for (const [dimension, exponent] of ordered) {
    const row = firstUnits.get(dimension) ?? (dimension === 'area' ? SQUARE_METRE : undefined)
    if (row === undefined) throw new Failure()
    value /= row.factor ** exponent
    if (exponent > 0) above.push(unitName(row, exponent))
    else below.push(unitName(row, -exponent))
  }
  const denominator = below.length === 0 ? '' : below.length === 1 ? `/${below[0]}` : `/(${below.join('·')})`
  return { value, units: above.join('·') + denominator }
}

function orderOf(firstUnits: ReadonlyMap<string, UnitRow>, dimension: string): number {
  const index = [...firstUnits.keys()].indexOf(dimension)
  return index === -1 ? firstUnits.size : index
}

/** "=" + the result with its units of one line with units, percent signs or discounts, or null. */
export function evaluateUnits(input: string): string | null {
  if (typeof input !== 'string') return null
  const line = normalizeMathLine(input)
  if (line === '' || line.length > LINE_LIMIT) return null
  const tokens = tokenize(line)
  if (tokens === null || tokens.length === 0) return null
  const parser = new Parser(tokens)
  const result = unlessFailed(() => expressed(parser.run(), parser.firstUnits))
  if (result === null || parser.operators + parser.scaled === 0) return null
  if (parser.firstUnits.size === 0 && parser.scaled === 0) return null
  if (!withinMagnitude(result.value)) return null
  return `=${resultText(result.value)}${result.units}`
}
