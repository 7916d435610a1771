// A small in-memory stand-in for the browser database: enough of open, upgrade, object stores with a
// key path, put, delete and getAll to run the outbox, with callbacks fired later the way a browser
// fires them (as promise jobs, so that tests with a fake clock still get answers). `broken` makes every open fail, as a browser without a usable database does.

type Row = Record<string, unknown>

const later = (job: () => void) => void Promise.resolve().then(job)

interface FakeRequest<T> {
  result: T
  error: Error | null
  onsuccess: (() => void) | null
  onerror: (() => void) | null
}

function request<T>(compute: () => T): FakeRequest<T> {
  const req: FakeRequest<T> = { result: undefined as T, error: null, onsuccess: null, onerror: null }
  later(() => {
    try {
      req.result = compute()
      req.onsuccess?.()
    } catch (error) {
      req.error = error as Error
      req.onerror?.()
    }
  })
  return req
}

export class FakeIndexedDB {
  readonly databases = new Map<string, { version: number; stores: Map<string, { keyPath: string; rows: Map<string, Row> }> }>()
  broken = false

  open(name: string, version: number) {
    const req = {
      result: null as unknown,
      error: null as Error | null,
      onsuccess: null as (() => void) | null,
      onerror: null as (() => void) | null,
      onupgradeneeded: null as (() => void) | null,
      onblocked: null as (() => void) | null,
    }
    later(() => {
      if (this.broken) {
        req.error = new Error('database unavailable')
        req.onerror?.()
        return
      }
      let db = this.databases.get(name)
      const upgrade = !db || db.version < version
      if (!db) this.databases.set(name, (db = { version, stores: new Map() }))
      const stores = db.stores
      req.result = {
        objectStoreNames: { contains: (store: string) => stores.has(store) },
        createObjectStore: (store: string, options: { keyPath: string }) => stores.set(store, { keyPath: options.keyPath, rows: new Map() }),
        transaction: (store: string) => this.transaction(stores, store),
      }
      if (upgrade) {
        db.version = version
        req.onupgradeneeded?.()
      }
      req.onsuccess?.()
    })
    return req
  }

  private transaction(stores: Map<string, { keyPath: string; rows: Map<string, Row> }>, name: string) {
    const store = stores.get(name)
    if (!store) throw new Error(`no object store ${name}`)
    const tx = { oncomplete: null as (() => void) | null, onerror: null, onabort: null, error: null }
    let pending = 0
    const track = <T>(compute: () => T) => {
      pending += 1
      const req = request(() => {
        const value = compute()
        pending -= 1
        if (pending === 0) later(() => tx.oncomplete?.())
        return value
      })
      return req
    }
    return Object.assign(tx, {
      objectStore: () => ({
        put: (value: Row) => track(() => void store.rows.set(String(value[store.keyPath]), structuredClone(value))),
        delete: (key: string) => track(() => void store.rows.delete(key)),
        getAll: () => track(() => [...store.rows.keys()].sort().map((key) => structuredClone(store.rows.get(key)!))),
      }),
    })
  }

  /** The stored rows of one store, for assertions. */
  rows(database: string, store: string): Row[] {
    return [...(this.databases.get(database)?.stores.get(store)?.rows.values() ?? [])]
  }
}

export function installFakeIndexedDB(): FakeIndexedDB {
  const fake = new FakeIndexedDB()
  ;(globalThis as { indexedDB?: unknown }).indexedDB = fake
  return fake
}
