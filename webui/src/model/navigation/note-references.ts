// Following references between notes: the texts of a reference that cannot be opened, the history
// that "back" walks, and the recently opened notes. Pure functions; the clock is passed in.
import { CATEGORY_KIND_NOTE, type CategoryRecord } from '../records'

export const NOTE_REFERENCE_MISSING = '找不到这张便签，可能已被永久删除或尚未同步'
export const NOTE_REFERENCE_TRASHED = '便签已移入回收站，恢复后可以继续打开'
export const NOTE_NOT_SAVED = '当前便签尚未保存，请稍后重试'
export const NOTE_ACCOUNT_SWITCHED = '账号已切换，请重新打开便签'
export const NOTE_UNAVAILABLE = '这张便签已不可用'

/** The reference history keeps this many of the newest steps. */
export const REFERENCE_HISTORY_LIMIT = 30
/** At most this many notes are remembered as recent reference targets. */
export const RECENT_REFERENCE_LIMIT = 40

/** One step along a reference: from which category, to which note, whether the archive page was open. */
export interface NoteReferenceStep {
  from: string
  to: string
  archive: boolean
}

export function findNoteCategory(categories: readonly CategoryRecord[], id: string): CategoryRecord | undefined {
  return categories.find((category) => category.id === id && category.kind === CATEGORY_KIND_NOTE)
}

/** Why a reference to `id` cannot be opened, or null when it can. */
export function referenceTargetError(categories: readonly CategoryRecord[], id: string): string | null {
  const note = findNoteCategory(categories, id)
  if (note === undefined) return NOTE_REFERENCE_MISSING
  if (note.deletedAt) return NOTE_REFERENCE_TRASHED
  return null
}

/**
 * The recent targets with `id` added at `at` (epoch ms): its older entry is replaced and only the
 * newest others are kept so that the map never exceeds the limit. Returns a new map.
 */
export function rememberRecentReference(
  recent: Readonly<Record<string, number>>,
  id: string,
  at: number,
  limit: number = RECENT_REFERENCE_LIMIT,
): Record<string, number> {
  const others = Object.entries(recent)
    .filter(([key]) => key !== id)
    .sort((a, b) => b[1] - a[1])
    .slice(0, Math.max(0, limit - 1))
  return { ...Object.fromEntries(others), [id]: at }
}
