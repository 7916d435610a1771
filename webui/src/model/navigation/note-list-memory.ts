// The note library's list view per level: the search text, scroll offset and focused card of the
// top level and of each group, remembered while the user moves between them. Pure functions.

export interface NoteListView {
  query: string
  scrollTop: number
  focusId: string | null
}

/** Key of the top level in the per-level memory. */
const TOP_LEVEL_KEY = ''

export function emptyNoteListView(): NoteListView {
  return { query: '', scrollTop: 0, focusId: null }
}

function levelKey(groupId: string | null): string {
  return groupId ?? TOP_LEVEL_KEY
}

/**
 * Moving from the level `fromGroupId` (showing `current`) to `toGroupId`: the memory with the
 * current view kept, and the view to show (remembered, else empty).
 */
export function enterLevel(
  memory: Readonly<Record<string, NoteListView>>,
  fromGroupId: string | null,
  current: NoteListView,
  toGroupId: string | null,
): { memory: Record<string, NoteListView>; view: NoteListView } {
  const next = { ...memory, [levelKey(fromGroupId)]: { ...current } }
  const remembered = next[levelKey(toGroupId)]
  return { memory: next, view: remembered ? { ...remembered } : emptyNoteListView() }
}
