// The `app` store's templates, quick-add presets, saved filters, to-do lists and the actions on the
// to-do filter that narrows the board (the filter itself is board view state). Choosing what to view
// (applying a saved filter, choosing a list) also works in a read-only store, which changes the
// view but writes nothing. Page thread only.

import { computed, type Ref } from 'vue'
import {
  activeTodoFilterCount as filterCount,
  activeTodoList as activeListOf,
  activeTodoListTagMissing as listTagMissing,
  applySavedTodoFilter as applySavedTodoFilterAction,
  clearTodoFilter as clearTodoFilterAction,
  createTodoFromTemplate as createTodoFromTemplateAction,
  deleteQuickAddPreset as deleteQuickAddPresetAction,
  deleteSavedTodoFilter as deleteSavedTodoFilterAction,
  deleteTodoList as deleteTodoListAction,
  deleteTodoTemplate as deleteTodoTemplateAction,
  isTodoFilterActive as filterActive,
  orderedTodoLists,
  pinTodoList as pinTodoListAction,
  reorderTodoList as reorderTodoListAction,
  saveCurrentTodoFilter as saveCurrentTodoFilterAction,
  saveQuickAddPreset as saveQuickAddPresetAction,
  saveTodoList as saveTodoListAction,
  saveTodoTemplate as saveTodoTemplateAction,
  selectTodoList as selectTodoListAction,
  setTodoList as setTodoListAction,
  setTodoListAddDate as setTodoListAddDateAction,
  sortedRecords,
  todoListAddDate as listAddDate,
  toggleTodoFilterPriority as toggleFilterPriority,
  toggleTodoFilterTag as toggleFilterTag,
  type ListPosition,
  type QuickAddPresetInput,
  type ScopeSwitch,
  type TemplateInput,
  type TodoListInput,
} from '../../model/actions'
import type { BoardScope } from '../../model/board'
import type { AppSnapshot, TodoRecord } from '../../model/records'
import type { ActionRunner } from './action-runner'
import type { BoardState } from './board-state'

export interface ReusableRecordNeeds {
  snapshot: Ref<AppSnapshot>
  runner: ActionRunner
  view: BoardState
  /** The board's scope switch (it keeps its dates and saves the scope setting). */
  setBoardScope: (scope: BoardScope) => void
}

export function createReusableRecords({ snapshot, runner, view, setBoardScope }: ReusableRecordNeeds) {
  const { run, runView, readContext } = runner
  const switchScope: ScopeSwitch = (_ctx, _view, scope) => setBoardScope(scope)

  const templates = computed(() => sortedRecords(snapshot.value.templates))
  const quickAddPresets = computed(() => sortedRecords(snapshot.value.quickAddPresets))
  const savedFilters = computed(() => sortedRecords(snapshot.value.savedFilters))
  const todoLists = computed(() => orderedTodoLists(snapshot.value.settings.todoLists))
  const activeTodoList = computed(() => activeListOf(readContext(), view))
  const activeTodoListTagMissing = computed(() => listTagMissing(readContext(), view))
  const todoListAddDate = computed(() => listAddDate(readContext(), view))
  const isTodoFilterActive = computed(() => filterActive(view))
  const activeTodoFilterCount = computed(() => filterCount(view))

  return {
    templates,
    quickAddPresets,
    savedFilters,
    todoLists,
    activeTodoList,
    activeTodoListTagMissing,
    todoListAddDate,
    isTodoFilterActive,
    activeTodoFilterCount,
    saveTodoTemplate: (input: TemplateInput, id?: string | null) => run((ctx) => saveTodoTemplateAction(ctx, input, id)),
    deleteTodoTemplate: (id: string): boolean => run((ctx) => deleteTodoTemplateAction(ctx, id)),
    createTodoFromTemplate: (id: string): TodoRecord | null => run((ctx) => createTodoFromTemplateAction(ctx, id)),
    saveQuickAddPreset: (input: QuickAddPresetInput) => run((ctx) => saveQuickAddPresetAction(ctx, input)),
    deleteQuickAddPreset: (id: string): boolean => run((ctx) => deleteQuickAddPresetAction(ctx, id)),
    saveCurrentTodoFilter: (name: string) => run((ctx) => saveCurrentTodoFilterAction(ctx, view, name)),
    applySavedTodoFilter: (id: string): boolean => runView((ctx) => applySavedTodoFilterAction(ctx, view, id, switchScope)),
    deleteSavedTodoFilter: (id: string): boolean => run((ctx) => deleteSavedTodoFilterAction(ctx, id)),
    toggleTodoFilterTag: (tagId: string): void => toggleFilterTag(view, tagId),
    toggleTodoFilterPriority: (priority: number): void => toggleFilterPriority(view, priority),
    clearTodoFilter: (): void => clearTodoFilterAction(view),
    saveTodoList: (list: TodoListInput, id?: string | null) => run((ctx) => saveTodoListAction(ctx, view, list, id, switchScope)),
    selectTodoList: (id: string): boolean => runView((ctx) => selectTodoListAction(ctx, view, id, switchScope)),
    pinTodoList: (id: string, pinned: boolean): void => run((ctx) => pinTodoListAction(ctx, id, pinned)),
    reorderTodoList: (id: string, targetId: string, position: ListPosition = 'before'): boolean =>
      run((ctx) => reorderTodoListAction(ctx, id, targetId, position)),
    setTodoListAddDate: (day: string): void => setTodoListAddDateAction(readContext(), view, day),
    deleteTodoList: (id: string): void => run((ctx) => deleteTodoListAction(ctx, view, id, switchScope)),
    setTodoList: (todo: TodoRecord | string, listId: string): boolean => run((ctx) => setTodoListAction(ctx, todo, listId)),
  }
}
