// Delivering a reminder: the system notification (silent: the ring is ours), the ring sound, the
// tray's attention mark and the panel's toast, shown now or held back until the panel is seen. Each
// part fails on its own: a notification or sound that cannot be given never stops the others.

import { withoutProtectedTexts, type DeliveryRequest, type ReminderTarget } from './notification'
import type { ToastInput } from '../toasts'

export interface DeliverySettings {
  systemNotificationEnabled?: unknown
  trayFlashEnabled?: unknown
  reminderSoundEnabled?: unknown
  reminderSoundId?: unknown
}

export interface DeliveryHost {
  /** Whether quiet hours hold reminders back now. */
  quietNow(): boolean
  isProtectedNote(noteId: string): boolean
  settings(): DeliverySettings
  showNotification(title: string, body: string): void
  /** Plays the sound the settings choose ("none" or a disabled sound plays nothing). */
  ring(settings: DeliverySettings): void
  setTrayAttention(active: boolean): void
  /** The main window has the focus (always true outside the window shell). */
  windowFocused(): boolean
  windowVisible(): boolean
  panelCollapsed(): boolean
  overdueReviewOpen(): boolean
  showToast(toast: ToastInput): void
  holdToast(toast: ToastInput): void
}

function toastOf(delivery: DeliveryRequest): ToastInput {
  return {
    title: delivery.title,
    message: delivery.body,
    todoId: delivery.todoIdForToast,
    reminderMessageId: delivery.reminderMessageId,
    taskReminder: delivery.taskReminder,
  }
}

export function createReminderDelivery(host: DeliveryHost) {
  let lastTarget: ReminderTarget | null = null

  function deliverReminder(request: DeliveryRequest): void {
    lastTarget = request.target
    if (host.quietNow()) return
    const delivery = withoutProtectedTexts(request, (id) => host.isProtectedNote(id))
    const settings = host.settings()
    if (delivery.scheduledReminder && settings.systemNotificationEnabled !== false) host.showNotification(delivery.title, delivery.body)
    const focused = host.windowFocused()
    const collapsed = host.panelCollapsed()
    host.ring(settings)
    if (settings.trayFlashEnabled !== false && (collapsed || !focused)) host.setTrayAttention(true)
    const toast = toastOf(delivery)
    const seen = !collapsed && (focused || (delivery.scheduledReminder && host.windowVisible()))
    if (seen && !host.overdueReviewOpen()) host.showToast(toast)
    else host.holdToast(toast)
  }

  return {
    deliverReminder,
    /** Where the last delivery pointed; the message centre highlights it. */
    lastTarget: (): ReminderTarget | null => lastTarget,
  }
}

export type ReminderDelivery = ReturnType<typeof createReminderDelivery>
