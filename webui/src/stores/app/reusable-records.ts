// The `app` store's templates, quick-add presets, saved filters, to-do lists and the to-do filter
// that narrows the board. The filter is view state kept here; the scope, date and list filter it
// works with belong to the board part and are reached through the links. Choosing what to view
// (applying a saved filter, choosing a list) also works in a read-only store, which changes the
// view but writes nothing. Page thread only.

import { computed, ref } from 'vue'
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
  initialTodoFilter,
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
  switchBoardScope,
  todoListAddDate as listAddDate,
  toggleTodoFilterPriority as toggleFilterPriority,
  toggleTodoFilterTag as toggleFilterTag,
  type ActionContext,
  type ActionResult,
  type ListPosition,
  type QuickAddPresetInput,
  type ScopeSwitch,
  type TemplateInput,
  type TodoFilter,
  type TodoListInput,
} from '../../model/actions'
import type { TodoRecord } from '../../model/records'
import { asStored } from './record-actions'
import { linkedView, type LinksOf, type RecordCore } from './store-links'

export function createReusableRecordsPart(core: RecordCore, links: LinksOf) {
  const todoFilter = ref<TodoFilter>(initialTodoFilter())
  const view = linkedView(links, todoFilter)

  // The board's own switch when it is there (it keeps its dates and saves the scope setting).
  const switchScope: ScopeSwitch = (ctx, target, scope) => {
    const own = links().setBoardScope
    if (own) own(scope)
    else switchBoardScope(ctx, target, scope)
  }

  function run<T>(action: (ctx: ActionContext) => ActionResult<T>): T {
    return asStored(core.runner.runFull(action).result.value)
  }

  /** A change of what is viewed: applied also when read-only, saved only when edits are allowed. */
  function runView<T>(action: (ctx: ActionContext) => ActionResult<T>): T {
    if (core.mutationsAllowed.value) return run(action)
    return asStored(action(core.runner.actionContext(core.snapshot.value, true)).value)
  }

  function readContext(): ActionContext {
    return core.runner.actionContext(core.snapshot.value, core.mutationsAllowed.value)
  }

  const templates = computed(() => sortedRecords(core.snapshot.value.templates))
  const quickAddPresets = computed(() => sortedRecords(core.snapshot.value.quickAddPresets))
  const savedFilters = computed(() => sortedRecords(core.snapshot.value.savedFilters))
  const todoLists = computed(() => orderedTodoLists(core.snapshot.value.settings.todoLists))
  const activeTodoList = computed(() => activeListOf(readContext(), view))
  const activeTodoListTagMissing = computed(() => listTagMissing(readContext(), view))
  const todoListAddDate = computed(() => listAddDate(readContext(), view))
  const isTodoFilterActive = computed(() => filterActive(view))
  const activeTodoFilterCount = computed(() => filterCount(view))

  return {
    todoFilter,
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
