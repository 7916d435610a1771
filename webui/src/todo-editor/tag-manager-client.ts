// The asking side of a tag-manager session, used by the to-do editor and quick add: the main window
// opens its tag manager for this window and sends the tag list back while it is open. One session at
// a time. A return counts only with this session's request id and scope and a known phase; one with
// a lower revision than the last seen is older news and is dropped. Without any return within 5 s
// the session ends as failed.

import { emitEventTo, errorText } from '../bridge'
import type { TagRecord } from '../model/records'
import {
  listenForReplies,
  stampRequest,
  WINDOW_EVENTS,
  WINDOW_LABELS,
  type AskingWindow,
  type TagManagerPhase,
  type TagManagerReturn,
} from '../window-requests'

export const TAG_MANAGER_TIMEOUT_MS = 5000
export const TAG_MANAGER_TIMEOUT_MESSAGE = '标签管理未能打开，请重试'
const PHASES: readonly TagManagerPhase[] = ['opened', 'updated', 'closed']

export interface TagManagerClientOptions {
  source: AskingWindow
  /** The account data scope the window loaded its data under, asked anew for every session and return. */
  scope: () => string
  /** New tags, while the window's scope is still the session's. */
  onTags: (tags: TagRecord[]) => void
  /** An error text to show. */
  onError: (text: string) => void
  /** The session ended; the window takes the focus back. */
  onClosed?: () => void
}

export interface TagManagerClient {
  open(): void
  /** Whether a session runs. */
  active(): boolean
  /** Ends a running session without waiting for the main window (the window goes away). */
  dispose(): void
}

export function createTagManagerClient(options: TagManagerClientOptions): TagManagerClient {
  let end: (() => void) | null = null

  function open(): void {
    if (end) return
    const scope = options.scope()
    const request = stampRequest({ source: options.source }, { scope })
    let lastRevision = -Infinity
    let timer: ReturnType<typeof setTimeout> | null = null
    const finish = (): void => {
      if (timer !== null) clearTimeout(timer)
      stop()
      end = null
    }
    const stop = listenForReplies<TagManagerReturn>(WINDOW_EVENTS.tagManagerReturn, request.requestId!, (reply) => {
      if (reply.scope !== scope || !PHASES.includes(reply.phase)) return
      if (typeof reply.revision === 'number') {
        if (reply.revision < lastRevision) return
        lastRevision = reply.revision
      }
      if (timer !== null) clearTimeout(timer)
      timer = null
      if (reply.error) options.onError(reply.error)
      if (Array.isArray(reply.tags) && options.scope() === scope) {
        try {
          options.onTags(reply.tags)
        } catch (reason) {
          options.onError(`无法刷新标签：${errorText(reason)}`)
        }
      }
      if (reply.phase === 'closed') {
        finish()
        ;(options.onClosed ?? (() => window.focus()))()
      }
    })
    end = finish
    timer = setTimeout(() => {
      finish()
      options.onError(TAG_MANAGER_TIMEOUT_MESSAGE)
    }, TAG_MANAGER_TIMEOUT_MS)
    emitEventTo(WINDOW_LABELS.main, WINDOW_EVENTS.tagManagerRequest, request).catch((reason: unknown) => {
      if (end !== finish) return
      finish()
      options.onError(`无法打开标签管理：${errorText(reason)}`)
    })
  }

  return {
    open,
    active: () => end !== null,
    dispose: () => end?.(),
  }
}
