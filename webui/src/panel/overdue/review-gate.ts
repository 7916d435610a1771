// When the overdue review may appear: it is wanted (asked for, or due today) and nothing in the
// window is in the way, and both still hold 600 ms later, so that it never jumps in while the user
// is busy with something else. Framework-free; the caller says when the conditions may have changed.

export const REVIEW_GATE_DELAY_MS = 600

export interface ReviewGateNeeds {
  /** The question is wanted: asked for, or the automatic one is due. */
  wanted: () => boolean
  /** The user asked for the review (all overdue to-dos) rather than the daily question (pending ones). */
  requested: () => boolean
  /** Nothing in the window keeps the question back. */
  free: () => boolean
  /** Shows the dialog. */
  open: (pendingOnly: boolean) => void
  setTimer?: (run: () => void, ms: number) => unknown
  clearTimer?: (handle: unknown) => void
}

export function createReviewGate(needs: ReviewGateNeeds) {
  const setTimer = needs.setTimer ?? ((run, ms) => setTimeout(run, ms))
  const clearTimer = needs.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>))
  let timer: unknown = null
  let shown = false

  const ready = (): boolean => needs.wanted() && needs.free()

  function cancel(): void {
    if (timer !== null) clearTimer(timer)
    timer = null
  }

  /** Starts the wait when the question may come, and drops it when it may no longer. */
  function check(): void {
    if (shown) return
    if (!ready()) return cancel()
    if (timer !== null) return
    timer = setTimer(() => {
      timer = null
      if (shown || !ready()) return
      shown = true
      needs.open(!needs.requested())
    }, REVIEW_GATE_DELAY_MS)
  }

  /** The dialog went away: the question may come again when it is wanted again. */
  function closed(): void {
    shown = false
    check()
  }

  return { check, closed, dispose: cancel, isShown: () => shown }
}

export type ReviewGate = ReturnType<typeof createReviewGate>
