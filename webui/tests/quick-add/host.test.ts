// The main window's host of the quick-add requests, on a fake store: each request id adds at most
// one to-do, success needs a save that left nothing unsaved, and tag changes answer with every tag.
import { describe, expect, it } from 'vitest'
import type { NewTodoRequest } from '../../src/model/actions/todos'
import type { TagRecord, TodoRecord } from '../../src/model/records'
import {
  createQuickAddHandlers,
  INVALID_TODO_TEXT,
  QUICK_ADD_SCOPE_TEXT,
  TAG_CREATE_REFUSED_TEXT,
  TAGS_REFUSED_TEXT,
  UNSAVED_TEXT,
  type QuickAddHostStore,
} from '../../src/quick-add/host'
import type { QuickAddRequest } from '../../src/window-requests/payloads'

interface FakeStore extends QuickAddHostStore {
  added: NewTodoRequest[]
  ready: boolean
  dataTransferBusy: boolean
  lastError: string
  saveFails: string
  saveLeavesUnsaved: boolean
}

function fakeStore(): FakeStore {
  let unsaved = false
  const store: FakeStore = {
    added: [],
    ready: true,
    dataTransferBusy: false,
    lastError: '',
    saveFails: '',
    saveLeavesUnsaved: false,
    snapshot: { tags: [{ id: 't1', name: '工作', color: '#E8734A', sortOrder: 0 }] },
    addTodoWithDetails(request) {
      if (request.title.trim() === '') return null
      store.added.push(request)
      unsaved = true
      return { id: `todo-${store.added.length}` } as TodoRecord
    },
    createTag(name, color) {
      if (name.trim() === '') return null
      const tag: TagRecord = { id: `t-${name}`, name, color: color ?? '#E8734A', sortOrder: 1 }
      store.snapshot.tags = [...store.snapshot.tags, tag]
      unsaved = true
      return tag
    },
    deleteTag(id) {
      store.snapshot.tags = store.snapshot.tags.filter((tag) => tag.id !== id)
      unsaved = true
    },
    async saveNow() {
      store.lastError = store.saveFails
      if (store.saveFails === '' && !store.saveLeavesUnsaved) unsaved = false
    },
    hasUnsavedChanges: () => unsaved,
  }
  return store
}

const SCOPE = 'scope-a'
const request = (requestId: string, title = '开会'): QuickAddRequest & { scope: string } => ({
  requestId,
  scope: SCOPE,
  title,
  titleReferences: [],
  notes: '',
  stepTitles: [],
  dueDate: '2026-03-11T00:00:00',
  dueEndDate: null,
  remindAt: null,
  priority: 0,
  tagIds: [],
  tagNames: [],
  repeatRule: null,
})

function host(store = fakeStore(), requiresLogin = false) {
  return { store, ...createQuickAddHandlers({ store, requiresLogin: () => requiresLogin, currentScope: async () => SCOPE }) }
}

describe('quick-add requests', () => {
  it('adds a request id once: a resend after a late answer saves again without a second to-do', async () => {
    const { store, handleRequest } = host()
    store.saveFails = '磁盘已满'
    expect(await handleRequest(request('r1'))).toEqual({ requestId: 'r1', ok: false, error: '磁盘已满' })
    store.saveFails = ''
    expect(await handleRequest(request('r1'))).toEqual({ requestId: 'r1', ok: true })
    expect(await handleRequest(request('r2'))).toEqual({ requestId: 'r2', ok: true })
    expect(store.added.map((added) => added.requestId)).toEqual(['r1', 'r2'])
  })

  it('is not ok while changes stay unsaved, even without an error', async () => {
    const { store, handleRequest } = host()
    store.saveLeavesUnsaved = true
    expect(await handleRequest(request('r1'))).toEqual({ requestId: 'r1', ok: false, error: UNSAVED_TEXT })
  })

  it.each([
    ['a blank title', (s: FakeStore) => s, request('r1', '  '), { requestId: 'r1', ok: false, error: INVALID_TODO_TEXT }],
    ['another account scope', (s: FakeStore) => s, { ...request('r1'), scope: 'scope-b' }, { requestId: 'r1', ok: false, error: QUICK_ADD_SCOPE_TEXT }],
    ['a data transfer (no answer at all)', (s: FakeStore) => Object.assign(s, { dataTransferBusy: true }), request('r1'), null],
  ])('adds nothing for %s', async (_, prepare, sent, expected) => {
    const { store, handleRequest } = host()
    prepare(store)
    expect(await handleRequest(sent)).toEqual(expected)
    expect(store.added).toEqual([])
  })
})

describe('quick-add tag requests', () => {
  it('creates a tag, answers its id and every tag', async () => {
    const { handleTagRequest } = host()
    const reply = await handleTagRequest({ requestId: 'q1', scope: SCOPE, command: { kind: 'create', name: '家', color: '#E8734A' } })
    expect(reply).toMatchObject({ requestId: 'q1', scope: SCOPE, createdId: 't-家' })
    expect(reply.tags.map((tag) => tag.name)).toEqual(['工作', '家'])
    expect(reply.error).toBeUndefined()
  })

  it('deletes a tag and reports a failed save', async () => {
    const { store, handleTagRequest } = host()
    store.saveFails = '磁盘已满'
    const reply = await handleTagRequest({ requestId: 'q1', scope: SCOPE, command: { kind: 'delete', tagId: 't1' } })
    expect(reply).toEqual({ requestId: 'q1', scope: SCOPE, tags: [], error: '磁盘已满' })
  })

  it('refuses a name the store refuses', async () => {
    const { handleTagRequest } = host()
    const reply = await handleTagRequest({ requestId: 'q1', scope: SCOPE, command: { kind: 'create', name: ' ', color: '#E8734A' } })
    expect(reply.error).toBe(TAG_CREATE_REFUSED_TEXT)
  })

  it.each([
    ['another scope', { scope: 'scope-b' }, false, true],
    ['login required', {}, true, true],
    ['a store not ready', {}, false, false],
  ])('changes nothing under %s', async (_, override, requiresLogin, ready) => {
    const store = fakeStore()
    store.ready = ready
    const { handleTagRequest } = host(store, requiresLogin)
    const reply = await handleTagRequest({ requestId: 'q1', scope: SCOPE, ...override, command: { kind: 'delete', tagId: 't1' } })
    expect(reply).toMatchObject({ requestId: 'q1', tags: [], error: TAGS_REFUSED_TEXT })
    expect(store.snapshot.tags).toHaveLength(1)
  })
})
