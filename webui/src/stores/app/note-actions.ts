// The `app` store's actions on notes, the note library, timeline entries and tags, with their
// getters. Each runs through the action wrapper; what a note action hands back besides the change
// (a category to activate, notes waiting for a save confirmation, an immediate save) is carried out
// here. Showing or hiding notes on the rail also works in a read-only store, which then writes
// nothing. Page thread only.

import { computed, type Ref } from 'vue'
import {
  acceptLibraryCopy as acceptLibraryCopyAction,
  activeNoteCategories as liveNotesOf,
  addNoteCategory as addNoteCategoryAction,
  addTimelineEntry as addTimelineEntryAction,
  archiveCategory as archiveCategoryAction,
  archivedCategories as archivedOf,
  archiveLibraryNotes as archiveLibraryNotesAction,
  archiveNoteGroup as archiveNoteGroupAction,
  categoryRenameError as renameErrorOf,
  createNoteGroup as createNoteGroupAction,
  createTag as createTagAction,
  deleteCategories as deleteCategoriesAction,
  deleteCategory as deleteCategoryAction,
  deleteNoteGroup as deleteNoteGroupAction,
  deleteTag as deleteTagAction,
  deleteTimelineEntry as deleteTimelineEntryAction,
  emptyNoteTrash as emptyNoteTrashAction,
  fireTimelineAdvancedReminder as fireTimelineAdvancedReminderAction,
  fireTimelineEntryReminder as fireTimelineEntryReminderAction,
  hiddenRailNoteIds as hiddenIdsOf,
  markActiveNoteSavePending as markActiveNoteSavePendingAction,
  moveLibraryNote as moveLibraryNoteAction,
  NOTE_SCROLL_SAVE_DELAY,
  noteLibrary as noteLibraryOf,
  noteScrollTop as noteScrollTopOf,
  renameCategory as renameCategoryAction,
  renameNoteGroup as renameNoteGroupAction,
  reorderCategory as reorderCategoryAction,
  reorderLibraryCard as reorderLibraryCardAction,
  reorderTag as reorderTagAction,
  restoreCategories as restoreCategoriesAction,
  restoreCategory as restoreCategoryAction,
  restoreTrashedCategory as restoreTrashedCategoryAction,
  rememberNoteScroll as rememberNoteScrollAction,
  setAllRailNotesVisible as setAllRailNotesVisibleAction,
  setLibraryNotesVisible as setLibraryNotesVisibleAction,
  setNoteHiddenInRail as setNoteHiddenInRailAction,
  setNoteTag as setNoteTagAction,
  suggestNoteTitle as suggestTitleOf,
  toggleNotePin as toggleNotePinAction,
  todoCategory as todoCategoryOf,
  trashCategory as trashCategoryAction,
  trashedNotes as trashedNotesOf,
  trashLibrarySelection as trashLibrarySelectionAction,
  updateNote as updateNoteAction,
  updateTag as updateTagAction,
  updateTimelineEntry as updateTimelineEntryAction,
  updateTimelineEntryDetails as updateTimelineEntryDetailsAction,
  type ActionContext,
  type DropPosition,
  type NoteActionResult,
  type NoteEffects,
  type NoteKind,
  type TimelineEntryDetails,
} from '../../model/actions'
import { railCategories as railOf } from '../../model/navigation/active-category'
import type { AdvancedReminder, AppSnapshot, CategoryRecord, TitleReference } from '../../model/records'
import { asStored, type ActionRun, type ActionRunner, type RunOptions } from './action-runner'
import type { BoardState } from './board-state'

type TimeInput = Parameters<typeof fireTimelineAdvancedReminderAction>[4]

const NOTE_ONLY: RunOptions = { leavesTodos: true }

function withoutId(target: Ref<string[]>, id: string): void {
  if (target.value.includes(id)) target.value = target.value.filter((other) => other !== id)
}

export interface NoteActionNeeds {
  snapshot: Ref<AppSnapshot>
  runner: ActionRunner
  saveNow: (force?: boolean) => Promise<void>
  /** Marks a note whose change the next completed write confirms. */
  recordNoteChange: (noteId: string) => void
  /** The navigation's switch of the active category. */
  activateCategory: (id: string) => unknown
  /** The to-do filter loses a deleted tag. */
  view: Pick<BoardState, 'todoFilter'>
  /** The library group being viewed. */
  noteLibraryGroupId: Ref<string | null>
  /** The search's selected tags lose a deleted tag. */
  searchSelectedTagIds: Ref<string[]>
  searchSelectedNoteTagIds: Ref<string[]>
}

export function createNoteActions(needs: NoteActionNeeds) {
  const { snapshot, runner, view, noteLibraryGroupId } = needs
  const { readContext, run, runView } = runner

  /**
   * Runs a note action and carries out its effects. Activation happens inside the change, before the
   * change's own save is scheduled, so that the action's save delay is the one that counts.
   */
  function runNoteFull<T>(action: (ctx: ActionContext) => NoteActionResult<T>, options?: RunOptions): ActionRun<NoteActionResult<T>> {
    const outcome = runner.runFull((ctx) => {
      const result = action(ctx)
      if (ctx.mutationsAllowed) carryOut(result.effects)
      return result
    }, options)
    if (outcome.applied && outcome.result.effects.saveNow) void needs.saveNow(true)
    return outcome
  }

  function carryOut(effects: NoteEffects): void {
    for (const id of effects.pendingNoteIds) needs.recordNoteChange(id)
    if (effects.activate !== null) needs.activateCategory(effects.activate)
  }

  function runNote<T>(action: (ctx: ActionContext) => NoteActionResult<T>, options?: RunOptions): T {
    return asStored(runNoteFull(action, options).result.value)
  }

  const categories = computed(() => snapshot.value.categories)
  const todoCategory = computed(() => todoCategoryOf(categories.value))
  const activeNoteCategories = computed(() => liveNotesOf(categories.value))
  const hiddenRailNoteIds = computed(() => hiddenIdsOf(readContext()))
  const railNoteCategories = computed(() => activeNoteCategories.value.filter((note) => !hiddenRailNoteIds.value.has(note.id)))
  const railCategories = computed(() => railOf(categories.value))
  const archivedCategories = computed(() => archivedOf(categories.value))
  const trashedNotes = computed(() => trashedNotesOf(categories.value))
  const noteLibrary = computed(() => noteLibraryOf(readContext()))

  function deleteTag(id: string): void {
    const { applied, result } = runNoteFull((ctx) => deleteTagAction(ctx, id))
    if (!applied || !result.changed) return
    if (view.todoFilter.tagIds.includes(id)) {
      view.todoFilter = { ...view.todoFilter, tagIds: view.todoFilter.tagIds.filter((other) => other !== id) }
    }
    withoutId(needs.searchSelectedTagIds, id)
    withoutId(needs.searchSelectedNoteTagIds, id)
  }

  function deleteNoteGroup(groupId: string, trashNotes = false): void {
    const { applied, result } = runNoteFull((ctx) => deleteNoteGroupAction(ctx, groupId, trashNotes, noteLibraryGroupId.value))
    if (applied && result.value.leaveGroup) noteLibraryGroupId.value = null
  }

  return {
    todoCategory,
    activeNoteCategories,
    hiddenRailNoteIds,
    railNoteCategories,
    railCategories,
    archivedCategories,
    trashedNotes,
    noteLibrary,
    suggestNoteTitle: (): string => suggestTitleOf(categories.value),
    addNoteCategory: (title: string, kind: NoteKind = 'plain', groupId: string | null = null): CategoryRecord | null =>
      runNote((ctx) => addNoteCategoryAction(ctx, title, kind, groupId)),
    categoryRenameError: (note: CategoryRecord | string, title: string): string => renameErrorOf(readContext(), note, title),
    renameCategory: (note: CategoryRecord | string, title: string, references?: readonly TitleReference[] | null): boolean =>
      run((ctx) => renameCategoryAction(ctx, note, title, references)),
    reorderCategory: (id: string, targetId: string, position: DropPosition = 'before'): void =>
      run((ctx) => reorderCategoryAction(ctx, id, targetId, position)),
    toggleNotePin: (note: CategoryRecord | string): void => run((ctx) => toggleNotePinAction(ctx, note)),
    archiveCategory: (note: CategoryRecord | string): void => runNote((ctx) => archiveCategoryAction(ctx, note)),
    trashCategory: (note: CategoryRecord | string): void => runNote((ctx) => trashCategoryAction(ctx, note)),
    restoreCategory: (note: CategoryRecord | string): void => run((ctx) => restoreCategoryAction(ctx, note)),
    restoreTrashedCategory: (note: CategoryRecord | string): void => run((ctx) => restoreTrashedCategoryAction(ctx, note)),
    deleteCategory: (note: CategoryRecord | string): void => runNote((ctx) => deleteCategoryAction(ctx, note)),
    restoreCategories: (ids: readonly string[]): number => run((ctx) => restoreCategoriesAction(ctx, ids)),
    deleteCategories: (ids: readonly string[]): number => runNote((ctx) => deleteCategoriesAction(ctx, ids)),
    emptyNoteTrash: (): void => run((ctx) => emptyNoteTrashAction(ctx)),
    archiveNoteGroup: (groupId: string): void => runNote((ctx) => archiveNoteGroupAction(ctx, groupId)),
    archiveLibraryNotes: (ids: readonly string[]): void => runNote((ctx) => archiveLibraryNotesAction(ctx, ids)),
    trashLibrarySelection: (noteIds: readonly string[], groupIds: readonly string[]): void =>
      runNote((ctx) => trashLibrarySelectionAction(ctx, noteIds, groupIds)),
    setNoteHiddenInRail: (id: string, hidden: boolean): void => runView((ctx) => setNoteHiddenInRailAction(ctx, id, hidden)),
    setAllRailNotesVisible: (visible: boolean): void => runView((ctx) => setAllRailNotesVisibleAction(ctx, visible)),
    setLibraryNotesVisible: (ids: readonly string[], visible: boolean): void =>
      runView((ctx) => setLibraryNotesVisibleAction(ctx, ids, visible)),
    // Typing and scrolling in a note change only the note, so the board's lists are left as they are.
    updateNote: (content: string, noteId?: string | null): void =>
      runNote((ctx) => updateNoteAction(ctx, content, noteId), NOTE_ONLY),
    markActiveNoteSavePending: (): void => runNote((ctx) => markActiveNoteSavePendingAction(ctx), NOTE_ONLY),
    rememberNoteScroll: (id: string, offset: number): void =>
      runView((ctx) => rememberNoteScrollAction(ctx, id, offset), { ...NOTE_ONLY, delay: NOTE_SCROLL_SAVE_DELAY }),
    noteScrollTop: (id: string): number => noteScrollTopOf(readContext(), id),
    createNoteGroup: (name: string): string | null => run((ctx) => createNoteGroupAction(ctx, name)),
    renameNoteGroup: (groupId: string, name: string): string => run((ctx) => renameNoteGroupAction(ctx, groupId, name)),
    moveLibraryNote: (noteId: string, groupId: string | null): boolean => run((ctx) => moveLibraryNoteAction(ctx, noteId, groupId)),
    reorderLibraryCard: (id: string, targetId: string, position: DropPosition): boolean =>
      run((ctx) => reorderLibraryCardAction(ctx, id, targetId, position, noteLibraryGroupId.value)),
    deleteNoteGroup,
    acceptLibraryCopy: (record: CategoryRecord, groupId: string | null): void => run((ctx) => acceptLibraryCopyAction(ctx, record, groupId)),
    addTimelineEntry: (
      noteId: string,
      text: string,
      createdAt?: string | null,
      remind: boolean | string = false,
      advancedReminders: readonly AdvancedReminder[] = [],
      references?: readonly TitleReference[] | null,
    ) => runNote((ctx) => addTimelineEntryAction(ctx, noteId, text, createdAt, remind, advancedReminders, references)),
    updateTimelineEntry: (noteId: string, entryId: string, text: string): boolean =>
      runNote((ctx) => updateTimelineEntryAction(ctx, noteId, entryId, text)),
    updateTimelineEntryDetails: (noteId: string, entryId: string, details: TimelineEntryDetails): boolean =>
      runNote((ctx) => updateTimelineEntryDetailsAction(ctx, noteId, entryId, details)),
    deleteTimelineEntry: (noteId: string, entryId: string): boolean => runNote((ctx) => deleteTimelineEntryAction(ctx, noteId, entryId)),
    fireTimelineEntryReminder: (noteId: string, entryId: string): boolean =>
      runNote((ctx) => fireTimelineEntryReminderAction(ctx, noteId, entryId)),
    fireTimelineAdvancedReminder: (noteId: string, entryId: string, reminderId: string, time?: TimeInput): boolean =>
      runNote((ctx) => fireTimelineAdvancedReminderAction(ctx, noteId, entryId, reminderId, time ?? ctx.now)),
    createTag: (name: string, color?: string) => run((ctx) => createTagAction(ctx, name, color)),
    updateTag: (id: string, changes: { name?: string; color?: string }): boolean => run((ctx) => updateTagAction(ctx, id, changes)),
    reorderTag: (id: string, targetId: string, position: DropPosition): boolean => run((ctx) => reorderTagAction(ctx, id, targetId, position)),
    deleteTag,
    setNoteTag: (noteId: string, tagId: string, add: boolean): boolean => runNote((ctx) => setNoteTagAction(ctx, noteId, tagId, add)),
  }
}
