// Reminders in the main window: the loop over the `app` store, delivery through the desktop and the
// panel's toasts, new feedback replies and protected-note reminders, and opening the message
// centre. One instance lives with the main window's page (created by the main panel).

import { computed, toRaw, watch, type Ref } from 'vue'
import {
  isInsideShell,
  onPrivacyNoteReminder,
  reminderDesktopReady,
  setTrayAttention,
  showOsNotification,
} from '../../bridge'
import { useAccountSessionStore } from '../../account/session-store'
import { replyMarker } from '../../feedback/replies'
import { useFeedbackInboxStore } from '../../feedback/inbox-store'
import type { FeedbackItem } from '../../feedback/types'
import { dayKey } from '../../model/days'
import {
  deferForQuietHours,
  nextReminderDelay,
  reminderCheck,
  reminderDelayUntil,
  reminderQueue,
  type QuietHours,
} from '../../model/reminders'
import { useAppStore } from '../../stores/app'
import type { Toasts } from '../toasts'
import { createReminderDelivery } from './delivery'
import { fireReminders } from './fire-reminders'
import { reminderFingerprint } from './fingerprint'
import { feedbackReplyNotification, protectedNoteNotification, reminderNotification } from './notification'
import { setReminderCenterOpener } from './open-reminder-center'
import { reminderCenterHighlight } from './center-state'
import { createReminderLoop } from './reminder-loop'
import { createRingPlayer, reminderRingSoundId } from './ring-sounds'

export interface ReminderWiringNeeds {
  /**
   * Whether the loop runs: the store and the account session are ready, the user is signed in, no
   * data transfer runs, and no account-data claim, load error or login hand-over is pending.
   */
  active: () => boolean
  collapsed: Readonly<Ref<boolean>>
  toasts: Toasts
  /** The overdue review dialog is shown: reminder toasts wait for it to close. */
  overdueReviewOpen: Readonly<Ref<boolean>>
  runDayKeeper: () => void
  /** Expands a collapsed panel; resolves once it is expanded (or could not be). */
  expandPanel: () => Promise<void>
  confirmSaved: () => Promise<boolean>
}

export function quietHoursOf(settings: Record<string, unknown>): QuietHours {
  return {
    enabled: settings.quietHoursEnabled === true,
    start: typeof settings.quietHoursStart === 'string' && settings.quietHoursStart ? settings.quietHoursStart : '22:00',
    end: typeof settings.quietHoursEnd === 'string' && settings.quietHoursEnd ? settings.quietHoursEnd : '07:00',
  }
}

export function useReminders(needs: ReminderWiringNeeds) {
  const store = useAppStore()
  const session = useAccountSessionStore()
  const inbox = useFeedbackInboxStore()
  const cleanups: Array<() => void> = []

  const settings = () => store.snapshot.settings as unknown as Record<string, unknown>
  const quietHours = () => quietHoursOf(settings())
  const quietNow = (): boolean => {
    const now = Date.now()
    return deferForQuietHours(now, quietHours()) > now
  }
  const active = computed(() => needs.active())

  /** The records the rules read, without observing them (the fingerprint watches for changes). */
  function records() {
    const snapshot = toRaw(store.snapshot)
    return {
      todos: toRaw(snapshot.todos),
      reminders: toRaw(snapshot.advancedReminders),
      notes: toRaw(snapshot.categories),
      cutoff: (toRaw(snapshot.settings) as unknown as Record<string, unknown>).migrationReminderCutoff,
    }
  }

  // A check walks every reminder of the account, and finds the next delivery as well. While nothing
  // the reminders read has changed (the fingerprint), on the same day and as quiet a moment as it
  // was, its answer stands: for the timer, and, when nothing was due, for a check before that next
  // delivery (the window gaining focus or the page becoming visible), since times only go stale.
  let lastCheck: {
    at: number
    nothingDue: boolean
    nextDelivery: number | null
    fingerprint: string
    snapshot: unknown
    cutoff: unknown
  } | null = null

  function sameMoment(from: number, now: number): boolean {
    if (now < from || dayKey(now) !== dayKey(from)) return false
    const deferredFrom = deferForQuietHours(from, quietHours())
    const deferredNow = deferForQuietHours(now, quietHours())
    return deferredFrom === deferredNow || (deferredFrom === from && deferredNow === now)
  }

  /** The last check, when its answer still holds at `now`. */
  function heldCheck(now: number, cutoff: unknown) {
    const check = lastCheck
    if (!check || check.snapshot !== toRaw(store.snapshot) || check.cutoff !== cutoff) return null
    return check.fingerprint === fingerprint.value && sameMoment(check.at, now) ? check : null
  }

  const player = createRingPlayer()
  const delivery = createReminderDelivery({
    quietNow,
    isProtectedNote: (id) => store.snapshot.categories.some((note) => note.id === id && note.privacyProtected === true),
    settings,
    showNotification: (title, body) => void showOsNotification(title, body, true),
    ring: (chosen) => void player.playRingSound(reminderRingSoundId(chosen)),
    setTrayAttention: (on) => void setTrayAttention(on),
    windowFocused: () => !isInsideShell() || document.hasFocus(),
    windowVisible: () => document.visibilityState === 'visible',
    panelCollapsed: () => needs.collapsed.value,
    overdueReviewOpen: () => needs.overdueReviewOpen.value,
    showToast: (toast) => needs.toasts.show(toast),
    holdToast: (toast) => needs.toasts.hold(toast),
  })

  const loop = createReminderLoop({
    now: () => Date.now(),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    active: () => active.value,
    snapshot: () => toRaw(store.snapshot),
    quietHours,
    runDayKeeper: needs.runDayKeeper,
    // The store's getter is cached until the records change; the pass itself walks every series.
    ensureRepeatOccurrences: (now) => {
      if (store.nextRepeatReminderAt <= now) store.ensureRepeatReminderOccurrences(now)
    },
    dueReminders: (now, since) => {
      const { todos, reminders, notes, cutoff } = records()
      if (since === now) {
        const held = heldCheck(now, cutoff)
        if (held?.nothingDue && (held.nextDelivery === null || now < held.nextDelivery)) return []
      }
      lastCheck = null
      if (since !== now) return reminderQueue(todos, reminders, now, quietHours(), notes, cutoff, since)
      const { due, nextDelivery } = reminderCheck(todos, reminders, now, quietHours(), notes, cutoff)
      lastCheck = { at: now, nothingDue: due.length === 0, nextDelivery, fingerprint: fingerprint.value, snapshot: toRaw(store.snapshot), cutoff }
      return due
    },
    nextReminderDelay: (now) => {
      const { todos, reminders, notes, cutoff } = records()
      const checked = heldCheck(now, cutoff)
      if (checked) return checked.nextDelivery === null ? null : reminderDelayUntil(checked.nextDelivery, now)
      return nextReminderDelay(todos, now, reminders, quietHours(), notes, cutoff)
    },
    nextRepeatReminderAt: () => store.nextRepeatReminderAt,
    desktopReady: reminderDesktopReady,
    fire: (due, now) => {
      const fired = fireReminders(store, due, now)
      store.scheduleSave(0)
      const request = reminderNotification(fired)
      if (request) delivery.deliverReminder(request)
    },
    log: (text, detail) => console.warn(text, detail),
  })

  const fingerprint = computed(() => {
    void store.todosRevision
    const snapshot = store.snapshot
    const s = snapshot.settings
    // Notes change without moving the to-do revision: their reminder fields are read observed.
    const notes = snapshot.categories.map((note) => ({
      id: note.id,
      kind: note.kind,
      deletedAt: note.deletedAt,
      isArchived: note.isArchived,
      content: note.kind === 0 ? note.content : '',
    }))
    const raw = toRaw(snapshot)
    // The next repeat occurrence follows from these records and the day (the timer reads it when it
    // is set), so it is not read here: walking every series on each edit would slow typing down.
    return [
      reminderFingerprint(toRaw(raw.todos), toRaw(raw.advancedReminders), notes),
      `${s.quietHoursEnabled}|${s.quietHoursStart}|${s.quietHoursEnd}`,
      active.value,
      session.accountDataScope,
    ].join('#')
  })
  // Setting the timer walks every reminder; after an edit it waits for the edit's own task to end
  // (the repaint comes first), and a burst of edits sets it once.
  let rescheduling: ReturnType<typeof setTimeout> | null = null
  watch(fingerprint, () => {
    if (rescheduling !== null) return
    rescheduling = setTimeout(() => {
      rescheduling = null
      loop.scheduleReminderCheck()
    }, 0)
  })
  cleanups.push(() => {
    if (rescheduling !== null) clearTimeout(rescheduling)
  })
  // Start-up, a sign-in or a loaded account: check once now.
  watch(active, (on) => {
    if (on) void loop.checkReminders()
  })

  const checkNow = (): void => void loop.checkReminders()
  const onVisible = (): void => {
    if (document.visibilityState === 'visible') checkNow()
  }
  const onFocus = (): void => {
    checkNow()
    if (!needs.collapsed.value && !needs.overdueReviewOpen.value) needs.toasts.showHeld()
  }
  window.addEventListener('focus', onFocus)
  document.addEventListener('visibilitychange', onVisible)
  cleanups.push(() => {
    window.removeEventListener('focus', onFocus)
    document.removeEventListener('visibilitychange', onVisible)
  })

  watch(needs.overdueReviewOpen, (open) => {
    if (!open && !needs.collapsed.value) needs.toasts.showHeld()
  })

  // The tray's mark goes off once nothing waits any more.
  const waiting = computed(() => store.pendingReminderCount + inbox.unread.length)
  watch(waiting, (count) => {
    if (count === 0) void setTrayAttention(false)
  })

  // ---- feedback replies: those present when the account's list first arrives are not news ----
  const seenReplies = new Set<string>()
  let repliesKnown = false
  const replyKey = (item: FeedbackItem) => `${item.feedbackId}\n${replyMarker(item)}`
  watch(
    () => session.accountDataScope,
    () => {
      seenReplies.clear()
      repliesKnown = false
    },
  )
  watch(
    () => inbox.loading,
    (loading, before) => {
      if (loading || !before || repliesKnown || inbox.error) return
      repliesKnown = true
      for (const item of inbox.unread) seenReplies.add(replyKey(item))
    },
  )
  watch(
    () => inbox.unread,
    (unread) => {
      if (!repliesKnown) return
      const fresh = unread.filter((item) => !seenReplies.has(replyKey(item)))
      for (const item of fresh) seenReplies.add(replyKey(item))
      const request = active.value ? feedbackReplyNotification(fresh) : null
      if (request) delivery.deliverReminder(request)
    },
  )

  cleanups.push(onPrivacyNoteReminder((_noteId, count) => delivery.deliverReminder(protectedNoteNotification(count))))

  // ---- the message centre ----
  let openRequest = 0

  /** Opens the message centre, highlighting `highlight` (an item key) when given. */
  async function openReminderCenter(highlight: string | null = null): Promise<void> {
    const request = (openRequest += 1)
    needs.toasts.dismissAll()
    void setTrayAttention(false)
    await needs.expandPanel()
    // A newer request that came while the panel expanded wins.
    if (request !== openRequest) return
    reminderCenterHighlight.value = highlight
    if (!store.reminderCenterOpen) store.openGlobalOverlay('reminders')
  }
  setReminderCenterOpener(openReminderCenter)
  cleanups.push(() => setReminderCenterOpener(null))

  /** The key the toast's "更多" / "查看" highlight: the last delivery's item, else the first waiting one. */
  function toastHighlight(): string | null {
    const target = delivery.lastTarget()
    if (target && target.kind !== 'batch') return target.key
    const message = store.pendingReminderMessages[0]
    if (message) return `todo:${message.todoId}`
    const reply = inbox.unread[0]
    return reply ? `feedback:${reply.feedbackId}` : null
  }

  async function openFromToast(): Promise<void> {
    if (await needs.confirmSaved()) await openReminderCenter(toastHighlight())
  }

  loop.start()
  if (active.value) void loop.checkReminders()
  cleanups.push(() => loop.stop(), () => player.stop())

  return {
    loop,
    deliverReminder: delivery.deliverReminder,
    openReminderCenter,
    openFromToast,
    dispose: (): void => {
      for (const stop of cleanups.splice(0)) stop()
    },
  }
}

export type Reminders = ReturnType<typeof useReminders>
