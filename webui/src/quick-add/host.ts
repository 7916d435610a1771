// The main window's host for the quick-add window's requests: it creates the to-do (each request id
// at most once, so a resend after the asker's time-out never adds a second one) and changes tags,
// saves, and answers ok only when the save left nothing unsaved.

import { accountDataScope, errorText } from '../bridge'
import type { NewTodoRequest } from '../model/actions/todos'
import type { TagRecord, TodoRecord } from '../model/records'
import { hostRequests, replyTo, WINDOW_EVENTS, WINDOW_LABELS } from '../window-requests'
import type { QuickAddRequest, QuickAddResult, QuickAddTagRequest, QuickAddTagResult } from '../window-requests/payloads'

export const INVALID_TODO_TEXT = '待办内容无效'
export const UNSAVED_TEXT = '待办尚未保存，请稍后重试'
export const QUICK_ADD_SCOPE_TEXT = '账号已切换，请重新打开快速添加'
export const TAGS_REFUSED_TEXT = '当前账号不可修改标签，请重新打开快速添加'
export const TAG_CREATE_REFUSED_TEXT = '无法创建标签，请检查名称后重试'

/** How many applied request ids the host remembers; a resend comes seconds after its first send. */
const REMEMBERED_IDS = 200

/** What the host needs of the main window's store and session. */
export interface QuickAddHostStore {
  readonly ready: boolean
  readonly dataTransferBusy: boolean
  readonly lastError: string
  readonly snapshot: { tags: TagRecord[] }
  addTodoWithDetails(request: NewTodoRequest, keepRequestedDay?: boolean): TodoRecord | null
  createTag(name: string, color?: string): TagRecord | null
  deleteTag(id: string): void
  saveNow(): Promise<void>
  hasUnsavedChanges(): boolean
}

export interface QuickAddHostNeeds {
  store: QuickAddHostStore
  requiresLogin: () => boolean
  /** The account data scope in force now. */
  currentScope?: () => Promise<string>
}

type ScopedQuickAddRequest = QuickAddRequest & { scope?: string }

async function sameScope(needs: QuickAddHostNeeds, scope: unknown): Promise<boolean> {
  try {
    return scope === (await (needs.currentScope ?? accountDataScope)())
  } catch {
    return false
  }
}

/** Saves, then tells whether everything is written: the error to report, or '' when all is saved. */
async function saveOutcome(store: QuickAddHostStore): Promise<string> {
  await store.saveNow()
  if (store.lastError !== '') return store.lastError
  return store.hasUnsavedChanges() ? UNSAVED_TEXT : ''
}

function result(requestId: string, error: string): QuickAddResult {
  return error === '' ? { requestId, ok: true } : { requestId, ok: false, error }
}

export function createQuickAddHandlers(needs: QuickAddHostNeeds) {
  const { store } = needs
  const applied: string[] = []

  async function handleRequest(request: ScopedQuickAddRequest): Promise<QuickAddResult | null> {
    // A restore or an import owns the data: no answer, and the asker offers a resend.
    if (store.dataTransferBusy) return null
    const { requestId } = request
    if (typeof requestId !== 'string' || requestId === '') return null
    if (request.scope !== undefined && !(await sameScope(needs, request.scope))) return result(requestId, QUICK_ADD_SCOPE_TEXT)
    if (!applied.includes(requestId)) {
      const added = store.addTodoWithDetails(request, request.keepComposerSchedule === true)
      if (!added) return result(requestId, INVALID_TODO_TEXT)
      applied.push(requestId)
      if (applied.length > REMEMBERED_IDS) applied.shift()
    }
    return result(requestId, await saveOutcome(store))
  }

  async function handleTagRequest(request: QuickAddTagRequest): Promise<QuickAddTagResult> {
    const { requestId, scope, command } = request
    const refused: QuickAddTagResult = { requestId, scope, tags: [], error: TAGS_REFUSED_TEXT }
    if (!store.ready || needs.requiresLogin() || !(await sameScope(needs, scope))) return refused
    let createdId: string | undefined
    if (command?.kind === 'create') {
      const tag = store.createTag(command.name, command.color)
      if (!tag) return { requestId, scope, tags: store.snapshot.tags, error: TAG_CREATE_REFUSED_TEXT }
      createdId = tag.id
    } else if (command?.kind === 'delete') {
      store.deleteTag(command.tagId)
    } else {
      return refused
    }
    await store.saveNow()
    return {
      requestId,
      scope,
      tags: store.snapshot.tags,
      ...(createdId !== undefined ? { createdId } : {}),
      ...(store.lastError !== '' ? { error: store.lastError } : {}),
    }
  }

  return { handleRequest, handleTagRequest }
}

/** Listens to both channels, from the quick-add window only; returns the function that stops. */
export function installQuickAddHost(needs: QuickAddHostNeeds): () => void {
  const handlers = createQuickAddHandlers(needs)
  const from = [WINDOW_LABELS.quickAdd]
  const stops = [
    hostRequests<ScopedQuickAddRequest>(WINDOW_EVENTS.quickAddRequest, from, async (request, sender) => {
      const answer = await handlers.handleRequest(request)
      if (answer) await replyTo(sender, WINDOW_EVENTS.quickAddResult, answer)
    }),
    hostRequests<QuickAddTagRequest>(WINDOW_EVENTS.quickAddTagRequest, from, async (request, sender) => {
      let answer: QuickAddTagResult
      try {
        answer = await handlers.handleTagRequest(request)
      } catch (failure) {
        answer = { requestId: request.requestId, scope: request.scope, tags: [], error: errorText(failure) }
      }
      await replyTo(sender, WINDOW_EVENTS.quickAddTagResult, answer)
    }),
  ]
  return () => stops.forEach((stop) => stop())
}
