import type { AppSnapshot } from '../src/model/records'

/** A document with only the members a bridge test looks at: the bridge passes it on untouched. */
export function partialSnapshot(members: object): AppSnapshot {
  return members as AppSnapshot
}
