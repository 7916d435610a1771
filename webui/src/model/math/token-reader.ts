// The cursor both calculators read their tokens with: the next operator, the nesting depth, and
// the failure that ends a reading (caught at the top and turned into "no result").
import { NESTING_LIMIT, type OperatorToken } from './number-text'

export class Failure extends Error {}

export abstract class TokenReader<T extends { kind: string }> {
  protected at = 0
  private depth = 0

  constructor(protected readonly tokens: readonly T[]) {}

  /** The value of the whole line; a token left over fails. */
  protected whole<V>(value: V): V {
    if (this.at !== this.tokens.length) throw new Failure()
    return value
  }

  protected peekOp(offset = 0): string | null {
    const token = this.tokens[this.at + offset] as T | undefined
    return token?.kind === 'op' ? (token as unknown as OperatorToken).text : null
  }

  /** Reads one nested level (parentheses, a sign, an exponent); more than 20 fail. */
  protected nested<V>(read: () => V): V {
    this.depth += 1
    if (this.depth > NESTING_LIMIT) throw new Failure()
    const value = read()
    this.depth -= 1
    return value
  }
}

/** What the reading gives, or null when it failed. */
export function unlessFailed<V>(read: () => V): V | null {
  try {
    return read()
  } catch (error) {
    if (error instanceof Failure) return null
    throw error
  }
}
