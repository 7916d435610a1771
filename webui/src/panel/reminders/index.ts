// What the rest of the page uses of reminders: opening the message centre (title bar, app menu,
// tray, toasts), the overdue review's report that it is shown, and the ring sounds for settings.

export { openReminderCenter } from './open-reminder-center'
export { overdueReviewShown } from './center-state'
export { normalizeRingSoundId, RING_SOUNDS, type RingSound } from './ring-sounds'
