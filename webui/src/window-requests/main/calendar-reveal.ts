// A sub-task added from an editor that the calendar opened is shown in the calendar too: the editor
// asks here, and the calendar feed (once the main window's hosts are up) sends the data with it.

import type { RevealStep } from '../payloads'

let push: ((step: RevealStep) => Promise<void>) | null = null

/** Called by the hosts with the feed's push; returns the function that withdraws it. */
export function setCalendarReveal(next: (step: RevealStep) => Promise<void>): () => void {
  push = next
  return () => {
    if (push === next) push = null
  }
}

/** Sends the calendar its data with the sub-task to scroll to and open; nothing before the hosts are up. */
export function revealStepInCalendar(todoId: string, stepId: string): void {
  void push?.({ todoId, stepId }).catch(() => undefined)
}
