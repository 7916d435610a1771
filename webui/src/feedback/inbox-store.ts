// The `feedback-inbox` store: watches the service for new answers to the account's feedback and
// keeps the list of unread replies for the main window. A wait at the service returns when
// something changed; the list is then read again. Every scope change starts a new generation, and
// answers of an older one are dropped.

import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { listFeedback, waitFeedbackEvents } from './client'
import { loadReadMarks, replyMarker, saveReadMarks, hasReply, unreadReplies, type ReadMarks } from './replies'
import { SIGNED_OUT_SCOPE, type FeedbackItem } from './types'

const NEXT_WAIT_DELAY_MS = 200
const TICK_INTERVAL_MS = 120_000

/** The pause after `failures` failed waits in a row: 15 s, 30 s, 60 s, then 120 s. */
export function inboxBackoffMs(failures: number): number {
  return Math.min(120_000, 15_000 * 2 ** (Math.min(failures, 4) - 1))
}

function isOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : ''
}

export const useFeedbackInboxStore = defineStore('feedback-inbox', () => {
  const items = ref<FeedbackItem[]>([])
  const selectedId = ref<string | null>(null)
  const loading = ref(false)
  const error = ref('')
  const readMarks = ref<ReadMarks>({})

  const replies = computed(() => items.value.filter(hasReply))
  const unread = computed(() => unreadReplies(items.value, readMarks.value))

  let scope = ''
  let cursor = ''
  let failures = 0
  let generation = 0
  let started = false
  let waitAbort: AbortController | null = null
  let waitTimer: ReturnType<typeof setTimeout> | null = null
  let refreshing: Promise<void> | null = null
  let refreshAgain = false

  const watchable = () => scope !== '' && scope !== SIGNED_OUT_SCOPE && !scope.startsWith('qa:')

  function stopWait(): void {
    waitAbort?.abort()
    waitAbort = null
    if (waitTimer !== null) clearTimeout(waitTimer)
    waitTimer = null
  }

  function scheduleWait(delayMs: number): void {
    waitTimer = setTimeout(() => {
      waitTimer = null
      runWait()
    }, delayMs)
  }

  function runWait(): void {
    if (!started || !isOnline() || !watchable() || waitAbort || waitTimer !== null) return
    const controller = new AbortController()
    const ownGeneration = generation
    waitAbort = controller
    const current = () => ownGeneration === generation && !controller.signal.aborted
    waitFeedbackEvents(cursor, controller.signal).then(
      (revision) => {
        if (!current()) return
        waitAbort = null
        failures = 0
        if (revision !== cursor) {
          cursor = revision
          void refresh()
        }
        scheduleWait(NEXT_WAIT_DELAY_MS)
      },
      () => {
        if (!current()) return
        waitAbort = null
        failures += 1
        scheduleWait(inboxBackoffMs(failures))
      },
    )
  }

  function setScope(next: string): void {
    if (next === scope) return
    stopWait()
    cursor = ''
    failures = 0
    refreshAgain = false
    generation += 1
    scope = next
    items.value = []
    selectedId.value = null
    error.value = ''
    loading.value = false
    readMarks.value = loadReadMarks(next)
    runWait()
  }

  function accept(list: FeedbackItem[]): void {
    items.value = list
  }

  function markRead(feedbackId: string): void {
    const item = items.value.find((candidate) => candidate.feedbackId === feedbackId)
    if (!item) return
    readMarks.value = { ...readMarks.value, [feedbackId]: replyMarker(item) }
    saveReadMarks(scope, readMarks.value)
  }

  async function loadOnce(): Promise<void> {
    const ownGeneration = generation
    loading.value = true
    try {
      const list = await listFeedback()
      if (ownGeneration === generation) items.value = list
    } catch (reason) {
      if (ownGeneration === generation) error.value = messageOf(reason) || '暂时无法读取回复'
    } finally {
      if (ownGeneration === generation) loading.value = false
    }
  }

  /** Reads the list again; while a read runs, one more is remembered and run after it. */
  function refresh(): Promise<void> {
    if (!isOnline() || !watchable()) return Promise.resolve()
    if (refreshing) {
      refreshAgain = true
      return refreshing
    }
    refreshing = (async () => {
      do {
        refreshAgain = false
        await loadOnce()
      } while (refreshAgain)
    })().finally(() => (refreshing = null))
    return refreshing
  }

  function start(currentScope: () => string): () => void {
    started = true
    const tick = () => {
      setScope(currentScope())
      void refresh()
    }
    const wake = () => {
      tick()
      runWait()
    }
    tick()
    runWait()
    const interval = setInterval(tick, TICK_INTERVAL_MS)
    window.addEventListener('online', wake)
    window.addEventListener('focus', wake)
    return () => {
      started = false
      stopWait()
      clearInterval(interval)
      window.removeEventListener('online', wake)
      window.removeEventListener('focus', wake)
      generation += 1
    }
  }

  return { items, selectedId, replies, unread, loading, error, setScope, accept, markRead, refresh, start }
})
