// State the message centre shares with the rest of the main window's page: which item it
// highlights, and whether the overdue review is shown (reminder toasts wait for it to close).

import { ref } from 'vue'

/** The key of the item to highlight: "todo:<id>", "feedback:<id>", or null. */
export const reminderCenterHighlight = ref<string | null>(null)

/** Set by the overdue review while its dialog is shown. */
export const overdueReviewShown = ref(false)
