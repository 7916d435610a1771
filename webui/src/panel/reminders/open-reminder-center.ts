// Opening the message centre from anywhere in the main window (title bar, app menu, tray, toast):
// the main panel registers the opener that also clears the toasts and the tray mark and expands
// the panel first.

import { useAppStore } from '../../stores/app'
import { reminderCenterHighlight } from './center-state'

type Opener = (highlight?: string | null) => Promise<void>
let opener: Opener | null = null

export function setReminderCenterOpener(next: Opener | null): void {
  opener = next
}

/** Opens the message centre, highlighting the item with that key ("todo:<id>", "feedback:<id>"). */
export function openReminderCenter(highlight: string | null = null): Promise<void> {
  if (opener) return opener(highlight)
  // Before the main panel runs (a page without it) the page still opens.
  reminderCenterHighlight.value = highlight
  const store = useAppStore()
  if (!store.reminderCenterOpen) store.openGlobalOverlay('reminders')
  return Promise.resolve()
}
