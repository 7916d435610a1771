// The detached document each write sends: what `snapshotForSave` makes of the live snapshot, taken
// through its JSON form so that edits made while the write is under way never reach it.
//
// Copying a document of 10,000 to-dos from scratch costs far more than an edit, and a write follows
// every edit burst. So the copier keeps, per live record, the detached copy it made last time, and
// reuses it when the record still holds the same JSON values; only changed records are copied again.
// A cached copy is shared between writes and must be treated as read-only by whoever receives it.
// Single script thread; the cache holds records weakly, so replaced records are simply forgotten.

import { toRaw } from 'vue'
import type { AppSnapshot } from '../../model/records'
import { coerceRecord, PassClock, SNAPSHOT_LISTS, snapshotForSave } from '../../model/stored-kinds'

type Loose = Record<string, unknown>

function isRecord(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function detached<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T
}

/**
 * Whether `live` holds exactly the JSON values of `copy` (a value that came out of JSON). Answers
 * false whenever in doubt (undefined in a list, a non-finite number, a class instance), which only
 * costs a fresh copy.
 */
export function sameJsonValues(live: unknown, copy: unknown): boolean {
  if (live === copy) return typeof live !== 'number' || Number.isFinite(live)
  if (typeof live !== 'object' || live === null || typeof copy !== 'object' || copy === null) return false
  if (Array.isArray(live)) {
    if (!Array.isArray(copy) || live.length !== copy.length) return false
    for (let index = 0; index < live.length; index += 1) if (!sameJsonValues(live[index], copy[index])) return false
    return true
  }
  if (Array.isArray(copy)) return false
  return sameObject(live, copy as Loose, keyCount(copy as Loose))
}

function keyCount(object: Loose): number {
  let count = 0
  for (const _key in object) count += 1
  return count
}

function sameObject(live: object, copy: Loose, copyKeys: number): boolean {
  if (Object.getPrototypeOf(live) !== Object.prototype) return false
  const liveObject = live as Loose
  let liveKeys = 0
  for (const key in liveObject) {
    const value = liveObject[key]
    if (value === undefined) continue
    if (!Object.hasOwn(copy, key) || !sameJsonValues(value, copy[key])) return false
    liveKeys += 1
  }
  return liveKeys === copyKeys
}

interface CachedCopy {
  copy: Loose
  /** Counted once: the copy never changes. */
  keys: number
}

export class SaveCopier {
  private copies = new WeakMap<object, CachedCopy>()

  /** The document to write; equal in JSON to `snapshotForSave(snapshot)`. */
  copy(snapshot: AppSnapshot): AppSnapshot {
    const raw = toRaw(snapshot) as unknown as Loose
    // Everything but the record lists, through the shared rules, then the lists record by record.
    const envelope: Loose = { ...raw }
    for (const key of Object.keys(SNAPSHOT_LISTS)) envelope[key] = []
    const document = detached(snapshotForSave(envelope as unknown as AppSnapshot))
    const clock = new PassClock()
    for (const [key, rules] of Object.entries(SNAPSHOT_LISTS)) {
      const list = raw[key]
      const records: Loose[] = []
      if (Array.isArray(list)) {
        for (const item of list) {
          if (!isRecord(item)) continue
          let cached = this.copies.get(item)
          if (cached === undefined || !sameObject(item, cached.copy, cached.keys)) {
            const copy = detached(coerceRecord(item, rules, 'copy', clock))
            cached = { copy, keys: keyCount(copy) }
            this.copies.set(item, cached)
          }
          records.push(cached.copy)
        }
      }
      document[key] = records
    }
    return document as unknown as AppSnapshot
  }
}
