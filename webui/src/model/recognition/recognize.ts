// The to-do recogniser: finds a schedule, a reminder, a priority, a repeat rule and tags in one
// sentence. Pure; never throws.
import type { RecognitionResult, TextSpan } from './types'

/**
 * Recognises one sentence. `defaultDay` is the board's day for new to-dos (a day key or null);
 * `referenceSpans` (title references) are never recognised.
 */
export function recognizeTodoText(
  text: string,
  defaultDay: string | null,
  now: Date,
  referenceSpans: readonly TextSpan[] = [],
): RecognitionResult {
  void text
  void defaultDay
  void now
  void referenceSpans
  return { items: [], issues: [] }
}
