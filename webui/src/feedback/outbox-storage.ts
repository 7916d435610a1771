// Where queued reports live: the browser database first, local storage when that cannot be used.
// Every failure of the database, opening included, falls back silently; the fallback keeps the last
// 20 entries of a scope and no images, so a report's words survive even where its pictures cannot.

import type { FeedbackEntry } from './types'

const DATABASE_NAME = 'velmora-feedback'
const STORE_NAME = 'outbox'
const FALLBACK_PREFIX = 'velmora-feedback-outbox:'
const FALLBACK_LIMIT = 20

let opening: Promise<IDBDatabase> | null = null

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'))
  })
}

function openDatabase(): Promise<IDBDatabase> {
  if (opening) return opening
  opening = new Promise<IDBDatabase>((resolve, reject) => {
    const factory = globalThis.indexedDB
    if (!factory) throw new Error('IndexedDB unavailable')
    const request = factory.open(DATABASE_NAME, 1)
    request.onupgradeneeded = () => {
      const db = request.result
      if (!db.objectStoreNames.contains(STORE_NAME)) db.createObjectStore(STORE_NAME, { keyPath: 'id' })
    }
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error ?? new Error('IndexedDB open failed'))
    request.onblocked = () => reject(new Error('IndexedDB open blocked'))
  })
  // A failed open is tried again next time: the database may come back (quota freed, lock gone).
  opening.catch(() => (opening = null))
  return opening
}

async function withStore<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openDatabase()
  const transaction = db.transaction(STORE_NAME, mode)
  const result = requestResult(work(transaction.objectStore(STORE_NAME)))
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve()
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB transaction failed'))
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB transaction aborted'))
  })
  return result
}

function fallbackKey(scope: string): string {
  return FALLBACK_PREFIX + encodeURIComponent(scope)
}

function readFallback(scope: string): FeedbackEntry[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(fallbackKey(scope)) ?? '[]')
    return Array.isArray(value) ? (value as FeedbackEntry[]) : []
  } catch {
    return []
  }
}

function writeFallback(scope: string, entries: FeedbackEntry[]): void {
  try {
    localStorage.setItem(fallbackKey(scope), JSON.stringify(entries.slice(-FALLBACK_LIMIT)))
  } catch {
    // Nothing is left to keep the entry in; the caller's report stays on the page.
  }
}

/** Stores the entry (replacing one with its id) under its `accountScope`. */
export async function putOutboxEntry(entry: FeedbackEntry): Promise<void> {
  try {
    await withStore('readwrite', (store) => store.put(entry))
  } catch {
    const scope = entry.accountScope ?? ''
    const others = readFallback(scope).filter((stored) => stored.id !== entry.id)
    writeFallback(scope, [...others, { ...entry, attachments: [] }])
  }
}

/** The scope's entries in key order. */
export async function readOutboxEntries(scope: string): Promise<FeedbackEntry[]> {
  try {
    const all = await withStore('readonly', (store) => store.getAll() as IDBRequest<FeedbackEntry[]>)
    return all.filter((entry) => entry.accountScope === scope)
  } catch {
    return readFallback(scope)
  }
}

export async function removeOutboxEntry(id: string, scope: string): Promise<void> {
  try {
    await withStore('readwrite', (store) => store.delete(id))
  } catch {
    writeFallback(
      scope,
      readFallback(scope).filter((stored) => stored.id !== id),
    )
  }
}

/** Forgets the open database, so that the next call opens it again (tests swap the factory). */
export function resetOutboxDatabase(): void {
  opening = null
}
