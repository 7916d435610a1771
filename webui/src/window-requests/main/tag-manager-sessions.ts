// Tag-manager sessions: the editor or quick-add window asks the main window to show its tag manager
// and hears back while it is open. One session at a time; it lives from `opened` to `closed`, which
// comes when the user closes the tag manager. Every return carries a revision that grows over all
// returns, so the asker can drop one older than what it has seen.

import { watch } from 'vue'
import { errorText } from '../../bridge'
import type { TagRecord } from '../../model/records'
import { WINDOW_EVENTS, WINDOW_LABELS } from '../events'
import { hostRequests, replyTo } from '../host'
import type { TagManagerPhase, TagManagerRequest, TagManagerReturn } from '../payloads'
import { acceptsScope, type AccountGate } from './account-gate'

export const TAG_MANAGER_REFUSED_MESSAGE = '当前无法管理标签，请确认账号和窗口状态后重试'
export const TAG_MANAGER_SCOPE_CHANGED_MESSAGE = '账号已切换，请重新打开编辑窗口'
export const TAG_MANAGER_REFRESH_FAILED_PREFIX = '标签刷新失败：'
export const TAG_MANAGER_OPEN_FAILED_PREFIX = '标签管理打开失败：'

export interface TagManagerHostNeeds extends AccountGate {
  tags(): readonly TagRecord[]
  /** Whether the tag manager is shown in the panel. */
  tagManagerOpen(): boolean
  /** Expands the panel, opens the tag manager, closes the item menu, and shows and focuses the main window. */
  openTagManager(): Promise<void>
  saveNow(): Promise<void>
  /** Drops tag ids that no longer exist from the editor's unsaved draft. */
  pruneDraftTags(): void
}

export function installTagManagerHost(needs: TagManagerHostNeeds): () => void {
  let revision = 0
  let session: { request: TagManagerRequest; stopWatching: () => void } | null = null

  function send(request: TagManagerRequest, phase: TagManagerPhase, error?: string): void {
    revision += 1
    const reply: TagManagerReturn = { requestId: request.requestId, scope: request.scope, phase, revision }
    if (error === undefined) {
      try {
        needs.pruneDraftTags()
        if (request.scope !== needs.scope()) reply.error = TAG_MANAGER_SCOPE_CHANGED_MESSAGE
        else reply.tags = [...needs.tags()]
      } catch (failure) {
        reply.error = TAG_MANAGER_REFRESH_FAILED_PREFIX + errorText(failure)
      }
    } else {
      reply.error = error
    }
    void replyTo(request.source, WINDOW_EVENTS.tagManagerReturn, reply)
  }

  function close(request: TagManagerRequest, error?: string): void {
    session?.stopWatching()
    session = null
    send(request, 'closed', error)
    void needs.saveNow().catch(() => undefined)
  }

  async function open(request: TagManagerRequest): Promise<void> {
    if (session !== null || !acceptsScope(needs, request.scope)) {
      send(request, 'closed', TAG_MANAGER_REFUSED_MESSAGE)
      return
    }
    const current = { request, stopWatching: () => {} }
    session = current
    try {
      await needs.openTagManager()
    } catch (failure) {
      if (session === current) session = null
      send(request, 'closed', TAG_MANAGER_OPEN_FAILED_PREFIX + errorText(failure))
      return
    }
    if (session !== current) return
    const stopTags = watch(() => needs.tags(), () => send(request, 'updated'), { deep: true })
    const stopOpen = watch(
      () => needs.tagManagerOpen(),
      (shown) => {
        if (!shown && session === current) close(request)
      },
    )
    current.stopWatching = () => {
      stopTags()
      stopOpen()
    }
    send(request, 'opened')
    // The manager may have been closed again before the watch began.
    if (!needs.tagManagerOpen()) close(request)
  }

  const stop = hostRequests<TagManagerRequest>(
    WINDOW_EVENTS.tagManagerRequest,
    [WINDOW_LABELS.todoEditor, WINDOW_LABELS.quickAdd],
    (request, sender) => {
      if (request.source !== sender || typeof request.requestId !== 'string' || request.requestId === '') return
      return open(request)
    },
  )
  return () => {
    stop()
    session?.stopWatching()
    session = null
  }
}
