// How long the store waits before writing a change, and how it backs off after failed writes.
// Plain constants and two tiny rules; no state.

/** Ordinary edits (typing, dragging) restart this wait, so a burst of edits is written once. */
export const EDIT_SAVE_DELAY_MS = 420
/** Structural changes (new or trashed records, settings, pins, reminders) are written at once. */
export const STRUCTURAL_SAVE_DELAY_MS = 0
/** A note's remembered scroll position changes on every scroll; it waits longest. */
export const SCROLL_SAVE_DELAY_MS = 800
/** Window geometry arrives in bursts while the user drags a window edge. */
export const WINDOW_SAVE_DELAY_MS = 1000
/** Writes shorter than this never show the "saving" indicator. */
export const SAVING_INDICATOR_DELAY_MS = 300
/** Waits after the 1st, 2nd, ... consecutive failed write; the last one repeats. */
export const SAVE_RETRY_DELAYS_MS: readonly number[] = [500, 1500, 5000, 15000, 30000]

/** Failures a retry cannot fix: the user must act first. */
export const NOTE_CONFLICT_CODE = 'NOTE_CONFLICT'
export const ACCOUNT_DATA_LOCKED_CODE = 'ACCOUNT_DATA_LOCKED'

export type ChangeKind = 'edit' | 'structural' | 'scroll'

export function saveDelayOf(kind: ChangeKind): number {
  switch (kind) {
    case 'edit':
      return EDIT_SAVE_DELAY_MS
    case 'structural':
      return STRUCTURAL_SAVE_DELAY_MS
    case 'scroll':
      return SCROLL_SAVE_DELAY_MS
  }
}

export function retryDelayOf(consecutiveFailures: number): number {
  return SAVE_RETRY_DELAYS_MS[Math.min(Math.max(consecutiveFailures, 0), SAVE_RETRY_DELAYS_MS.length - 1)]!
}
