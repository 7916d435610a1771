// Pure helpers the `app` store uses on whole snapshot documents: the check of a loaded document,
// note bookkeeping at load, and the merges of replacement and privacy answers. Framework-free.

import { toDate } from '../../model/days'
import { CATEGORY_KIND_NOTE, type AppSettings, type AppSnapshot } from '../../model/records'

/**
 * Inside the shell the native side always answers a document; anything else means the load failed.
 * Treating it as "no data yet" would show an empty store whose first save overwrites the stored data.
 */
export const SNAPSHOT_UNREADABLE_MESSAGE = '读取数据失败，请重新打开应用'

type Loose = Record<string, unknown>

export function isPlainDocument(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** A loaded answer as a document; null when there is none and none is required. */
export function loadedDocument(reply: unknown, insideShell: boolean): Loose | null {
  if (typeof reply === 'string') {
    try {
      reply = JSON.parse(reply)
    } catch {
      throw SNAPSHOT_UNREADABLE_MESSAGE
    }
  }
  if (isPlainDocument(reply)) return reply
  if (insideShell) throw SNAPSHOT_UNREADABLE_MESSAGE
  return null
}

/** Each note's content by id, taken before normalising (which works in place). */
export function contentById(document: Loose): Map<string, unknown> {
  const contents = new Map<string, unknown>()
  const categories = document.categories
  if (!Array.isArray(categories)) return contents
  for (const category of categories) {
    if (isPlainDocument(category) && typeof category.id === 'string') contents.set(category.id, category.content)
  }
  return contents
}

/** Whether normalising changed the content of a note that was already stored. */
export function noteContentChanged(before: Map<string, unknown>, snapshot: AppSnapshot): boolean {
  return snapshot.categories.some(
    (category) => category.kind === CATEGORY_KIND_NOTE && before.has(category.id) && before.get(category.id) !== category.content,
  )
}

/** When each note was last saved, from its `updatedAt`; notes whose time does not parse are left out. */
export function noteSavedTimes(snapshot: AppSnapshot): Record<string, number> {
  const times: Record<string, number> = {}
  for (const category of snapshot.categories) {
    if (category.kind !== CATEGORY_KIND_NOTE) continue
    const at = toDate(category.updatedAt).getTime()
    if (Number.isFinite(at)) times[category.id] = at
  }
  return times
}

/**
 * Makes `live` hold exactly the keys and values of `next` and returns it, so that views holding the
 * settings object keep seeing current values after a replacement.
 */
export function refillSettings(live: AppSettings, next: AppSettings): AppSettings {
  for (const key of Object.keys(live)) if (!Object.hasOwn(next, key)) delete live[key]
  Object.assign(live, next)
  return live
}

export function privacyEpoch(privacy: unknown): number {
  const epoch = isPlainDocument(privacy) ? privacy.epoch : undefined
  return typeof epoch === 'number' && Number.isFinite(epoch) ? epoch : 0
}

const PRIVACY_NOTE_FIELDS = ['content', 'privacyProtected', 'privacyLocked', 'privacyEditToken', 'tagIds'] as const

/**
 * Takes the privacy part of a document a privacy command answered. An answer older than the privacy
 * state already shown (lower epoch) is dropped: it must never undo a newer state. True when applied.
 */
export function mergePrivacy(snapshot: AppSnapshot, document: unknown): boolean {
  if (!isPlainDocument(document)) return false
  if (privacyEpoch(document.privacy) < privacyEpoch(snapshot.privacy)) return false
  snapshot.privacy = document.privacy
  if (Array.isArray(document.notes)) snapshot.notes = document.notes as AppSnapshot['notes']
  const incoming = new Map<string, Loose>()
  if (Array.isArray(document.categories)) {
    for (const record of document.categories) {
      if (isPlainDocument(record) && typeof record.id === 'string') incoming.set(record.id, record)
    }
  }
  for (const category of snapshot.categories) {
    if (category.kind !== CATEGORY_KIND_NOTE) continue
    const source = incoming.get(category.id)
    if (!source) continue
    const target = category as unknown as Loose
    for (const field of PRIVACY_NOTE_FIELDS) if (Object.hasOwn(source, field)) target[field] = source[field]
  }
  return true
}
