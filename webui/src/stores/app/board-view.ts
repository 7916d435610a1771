// The board of the `app` store: the lists, grids, header texts and overdue review derived from the
// board's view state (board-state.ts), and the actions that switch the view and add to and reorder
// the board's list. The scope and the section flags are also kept in the settings and restored when
// a snapshot is shown. The lists are built from the plain records (plain-records.ts), so they are
// rebuilt when a change goes through `mutate`, when the arrays are replaced or when a view or
// settings value they read changes. They hand out the reactive records, and keep their previous
// value when a rebuild shows the same. Page thread only.

import { computed, toRefs, type Ref } from 'vue'
import {
  clearTodoFilter,
  todoFilterPredicate,
  type ActionContext,
  type DropPosition,
  type NewTodoRequest,
} from '../../model/actions'
import { canReorderTodo as canReorderAction, reorderTodo as reorderAction, type ReorderView } from '../../model/actions/reorder'
import { todoCategory } from '../../model/actions/notes'
import { activeTodoList as activeListOf, activeTodoListTagMissing as listTagMissing } from '../../model/actions/todo-lists'
import * as board from '../../model/board'
import type { BoardScope, HistoricalDecision } from '../../model/board'
import { todayKey } from '../../model/days'
import { newRecordId } from '../../model/record-id'
import { canMoveOverdueToToday, normalizeOverdueMode, normalizeTodoDateMode } from '../../model/todo-days'
import { isOverdueOf } from '../../model/board/day-memo'
import { hiddenTodoIds, isInTodoList, type TodoList } from '../../model/list-names'
import { isNotesMode, isTodoMode } from '../../model/navigation/active-category'
import {
  DEFAULT_TODO_LIST_ID,
  type AppSettings,
  type AppSnapshot,
  type CategoryRecord,
  type TitleReference,
  type TodoRecord,
} from '../../model/records'
import { normalizeSortMode } from '../../model/todo-order'
import { stepAncestors } from '../../model/step-tree'
import { taskExpansion, type TaskExpansion } from '../../model/task-expansion'
import type { ActionRunner } from './action-runner'
import { keepSameCells, keepSameGroups, keepSameList } from './board-output'
import type { BoardState } from './board-state'
import { storedRecords, type PlainRecords } from './plain-records'

/** Set in the list scope when its list (or the list's tag) is gone and a to-do cannot be added. */
export const LIST_TAG_MISSING_MESSAGE = '清单关联的标签已删除，请先编辑清单并重新选择标签'

/** What the board needs from the rest of the store. */
export interface BoardViewNeeds {
  snapshot: Ref<AppSnapshot>
  records: Readonly<Ref<PlainRecords>>
  view: BoardState
  mutationsAllowed: Ref<boolean>
  lastError: Ref<string>
  runner: ActionRunner
  scheduleSave: (delay?: number) => void
  /** The category the panel shows. */
  activeCategory: Readonly<Ref<CategoryRecord | null>>
  /** Makes a category the active one (the navigation's switch). */
  activateCategory: (id: string) => unknown
  addTodoWithDetails: (request: NewTodoRequest, keepRequestedDay?: boolean) => TodoRecord | null
  setTodoStepsExpanded: (todoId: string, expanded: boolean) => void
  /** Today's day key; the local clock by default. */
  today?: () => string
}

/** Extra fields a to-do added from the main list may carry (the composer's details). */
export type AddTodoDetails = Partial<NewTodoRequest> & Record<string, unknown>

/** A getter handing out the reactive records of a plain list, the same array while they stay the same. */
function handedOut<T extends object>(plain: Readonly<Ref<readonly T[]>>) {
  return computed((previous?: T[]) => keepSameList(previous, storedRecords(plain.value)))
}

export function createBoardView(needs: BoardViewNeeds) {
  const { snapshot, records, view } = needs
  const today = needs.today ?? todayKey
  const settings = (): AppSettings => snapshot.value.settings
  const todoLists = (): Partial<TodoList>[] => settings().todoLists as Partial<TodoList>[]

  function context(allowed = needs.mutationsAllowed.value): ActionContext {
    return needs.runner.actionContext(snapshot.value, allowed)
  }

  /** Writes a view setting's save; the view itself changes also in a read-only store. */
  function saveViewSettings(): void {
    if (needs.mutationsAllowed.value) needs.scheduleSave()
  }

  // --- settings read by the lists --------------------------------------------------------------

  const sortMode = computed(() => normalizeSortMode(settings().todoListSortMode))
  const dateMode = computed(() => normalizeTodoDateMode(settings().todoDateMode))
  const overdueTodoMode = computed(() => normalizeOverdueMode(settings().overdueTodoMode))
  const listCategoryId = computed(() => todoCategory(snapshot.value.categories)?.id ?? null)
  const tagIds = computed(() => snapshot.value.tags.map((tag) => tag.id))
  // Copied once per change of the lists, so that testing every to-do against them observes nothing.
  const plainTodoLists = computed(() => todoLists().map((list) => ({ ...list })))

  // --- the scope's to-dos ----------------------------------------------------------------------

  const monthGrid = computed(() => board.monthGridOf(view.periodAnchor))
  const rangeStart = computed(() => board.scopeRange(view, monthGrid.value).start)
  const rangeEnd = computed(() => board.scopeRange(view, monthGrid.value).end)
  const rangeTodos = computed(() =>
    board.repeatViewTodos(records.value.todos, rangeStart.value, rangeEnd.value, view.viewToday, settings().repeatSuppressedOccurrences),
  )
  const scopeTodos = computed(() => board.categoryTodos(rangeTodos.value, needs.activeCategory.value, listCategoryId.value))
  const dateHiddenIds = computed(() => hiddenTodoIds(scopeTodos.value, plainTodoLists.value, tagIds.value, 'date'))
  const visibleTodos = computed(() => board.withoutHidden(scopeTodos.value, dateHiddenIds.value))

  const activeList = computed(() => activeListOf(context(), view))
  const activeListTagMissing = computed(() => listTagMissing(context(), view))
  const listTodos = computed(() => {
    const list = activeList.value
    if (!list || activeListTagMissing.value) return []
    const plainList = { ...list }
    return scopeTodos.value.filter((todo) => isInTodoList(todo, plainList))
  })

  const sortContext = computed(() => board.sortContext(view))
  const passesFilter = computed(() => todoFilterPredicate(view.todoFilter, records.value.advancedReminders))
  const listInput = computed<board.BoardListInput>(() => ({
    view,
    visible: visibleTodos.value,
    listTodos: listTodos.value,
    sortMode: sortMode.value,
    dateMode: dateMode.value,
    overdueMode: overdueTodoMode.value,
    context: sortContext.value,
  }))

  const openBeforeFilter = computed(() => board.openBeforeFilter(listInput.value))
  const completedBeforeFilter = computed(() => board.completedBeforeFilter(listInput.value))
  const openPlain = computed(() => openBeforeFilter.value.filter(passesFilter.value))
  const completedPlain = computed(() => completedBeforeFilter.value.filter(passesFilter.value))
  const openTodos = handedOut(openPlain)
  // What "设为今天" moves: in the today scope, the open to-dos past their day that are not repeats.
  const overdueOpenTodoIds = computed(() =>
    view.boardScope === 'today'
      ? openPlain.value.filter((todo) => isOverdueOf(todo, view.viewToday) && canMoveOverdueToToday(todo)).map((todo) => todo.id)
      : [],
  )
  const completedTodos = handedOut(completedPlain)
  const completedTodoCount = computed(() =>
    view.boardScope === 'month'
      ? board.monthCompleted(visibleTodos.value, view.periodAnchor, dateMode.value).filter(passesFilter.value).length
      : completedPlain.value.length,
  )
  const unplannedTodos = handedOut(computed(() => board.unplannedOf(visibleTodos.value, sortMode.value, sortContext.value)))

  const periodIsCurrent = computed(() => board.periodIsCurrent(view))
  const periodPlain = computed(() => board.periodTodosOf({ ...listInput.value, current: periodIsCurrent.value }))
  const periodTodos = handedOut(periodPlain)
  const progress = computed(() => board.periodProgressOf(periodPlain.value))
  const periodDone = computed(() => progress.value.done)
  const periodProgress = computed(() => progress.value.ratio)

  // --- header ----------------------------------------------------------------------------------

  const headerInput = computed<board.HeaderInput>(() => ({
    scope: view.boardScope,
    notesMode: isNotesMode(needs.activeCategory.value),
    activeCategory: needs.activeCategory.value,
    activeList: activeList.value,
    periodAnchor: view.periodAnchor,
    today: view.viewToday,
  }))
  const boardTitle = computed(() => board.boardTitleOf(headerInput.value))
  const boardSubtitle = computed(() => board.boardSubtitleOf(headerInput.value))
  const periodHint = computed(() => board.periodHintOf(view.boardScope, progress.value))

  // --- week and month --------------------------------------------------------------------------

  const weekKeys = computed(() => board.weekOf(view.periodAnchor))
  const weekCarry = computed<board.CarryOptions>(() => ({
    carry: view.boardScope === 'week' && periodIsCurrent.value && overdueTodoMode.value === 'show',
    today: view.viewToday,
  }))
  const weekMembers = computed(() => board.dayMembers(weekKeys.value, visibleTodos.value, dateMode.value, weekCarry.value))
  const weekDays = computed((previous?: board.DayCell[]) =>
    keepSameCells(
      previous,
      board.weekDayCells(
        weekKeys.value,
        weekMembers.value,
        view.boardScope === 'month' ? view.monthSelectedDate : view.selectedDate,
        view.viewToday,
      ),
    ),
  )
  const weekTodoGroups = computed((previous?: board.WeekDayGroup[]) =>
    keepSameGroups(
      previous,
      board.weekGroups(weekDays.value, weekMembers.value, passesFilter.value, sortMode.value).map((group) => ({
        ...group,
        openTodos: storedRecords(group.openTodos),
        completedTodos: storedRecords(group.completedTodos),
      })),
    ),
  )
  const weekRangeLabel = computed(() => board.weekRangeText(weekKeys.value))
  const monthDays = computed((previous?: board.DayCell[]) =>
    keepSameCells(
      previous,
      board.monthDayCells(monthGrid.value, view.periodAnchor, visibleTodos.value, dateMode.value, view.viewToday, view.monthSelectedDate),
    ),
  )

  // --- overdue review --------------------------------------------------------------------------

  const allDateHiddenIds = computed(() => hiddenTodoIds(records.value.todos, plainTodoLists.value, tagIds.value, 'date'))
  const historicalPlain = computed(() =>
    board.historicalTodosOf(records.value.todos, allDateHiddenIds.value, listCategoryId.value, view.viewToday, sortMode.value),
  )
  const historicalTodos = handedOut(historicalPlain)
  const pendingHistoricalTodos = handedOut(computed(() => board.pendingHistoricalOf(historicalPlain.value, settings())))
  const showHistoricalPrompt = computed(() =>
    board.showsHistoricalPrompt(overdueTodoMode.value, pendingHistoricalTodos.value.length, settings(), view.viewToday),
  )

  function setOverdueTodoMode(mode: unknown): void {
    needs.runner.runFull((ctx) => board.setOverdueTodoMode(ctx, mode))
  }

  function postponeHistoricalReview(): void {
    needs.runner.runFull((ctx) => board.postponeHistoricalReview(ctx))
  }

  function reviewHistoricalTodos(decisions: readonly HistoricalDecision[], mode?: unknown): board.ReviewOutcome {
    const rows = historicalTodos.value
    return { ...needs.runner.runFull((ctx) => board.reviewHistoricalTodos(ctx, rows, decisions, mode)).result.value }
  }

  // --- scope actions ---------------------------------------------------------------------------

  function setBoardScope(scope: BoardScope): void {
    board.setBoardScope(view, settings(), scope, today())
    saveViewSettings()
  }

  function selectDate(day: string): void {
    board.selectDate(view, day, today())
  }

  function selectMonthToday(): void {
    setBoardScope('month')
    selectDate(today())
  }

  function movePeriod(steps: number): void {
    board.movePeriod(view, steps)
  }

  function locateTodo(todo: TodoRecord): void {
    if (!todo || typeof todo.id !== 'string') return
    const target = listCategoryId.value ?? todo.categoryId
    if (target) needs.activateCategory(target)
    clearTodoFilter(view)
    board.locateTodo(view, settings(), todo, dateMode.value, overdueTodoMode.value, today())
    saveViewSettings()
  }

  function setOpenSectionExpanded(flag: boolean): void {
    view.openSectionExpanded = flag
    settings().openSectionExpanded = flag
    saveViewSettings()
  }

  function setCompletedExpanded(flag: boolean): void {
    view.completedExpanded = flag
    settings().completedSectionExpanded = flag
    saveViewSettings()
  }

  function isWeekDayExpanded(key: string): boolean {
    return board.isWeekDayExpanded(view, key)
  }

  function toggleWeekDayExpanded(key: string): void {
    board.toggleWeekDayExpanded(view, key)
  }

  function clearTodoFocus(id?: string | null): void {
    board.clearTodoFocus(view, id)
  }

  // --- adding and ordering ---------------------------------------------------------------------

  /** The day key new to-dos of the main list get, or null (the unplanned scope). */
  function composerDefaultDay(): string | null {
    return board.composerDefaultDay(view, view.viewToday)
  }

  function addTodo(title: string, extra?: AddTodoDetails | null, titleReferences?: TitleReference[] | null): TodoRecord | null {
    if (!needs.mutationsAllowed.value) return null
    if (!isTodoMode(needs.activeCategory.value)) return null
    const list = activeList.value
    if (view.boardScope === 'custom' && (!list || activeListTagMissing.value)) {
      needs.lastError.value = LIST_TAG_MISSING_MESSAGE
      return null
    }
    const day = board.composerDefaultDay(view, today())
    const hasExtra = extra !== undefined && extra !== null
    const request: NewTodoRequest = {
      requestId: newRecordId(),
      title,
      dueDate: day === null ? null : `${day}T00:00:00`,
      remindAt: null,
      priority: 0,
      titleReferences: titleReferences ?? null,
      ...(hasExtra ? extra : {}),
      tagIds: [],
      listId: list?.id ?? DEFAULT_TODO_LIST_ID,
    }
    return needs.addTodoWithDetails(request, hasExtra)
  }

  let quadrantExpansion: TaskExpansion | null = null

  /** Opens the to-do's steps and unfolds the branches above the step. */
  function revealTodoStep(todoId: string, stepId: string): void {
    const todo = snapshot.value.todos.find((entry) => entry.id === todoId)
    if (!todo || !todo.steps.some((step) => step.id === stepId)) return
    const expanded = settings().expandedTodoIds
    if (!Array.isArray(expanded) || !expanded.includes(todoId)) needs.setTodoStepsExpanded(todoId, true)
    quadrantExpansion ??= taskExpansion('quadrant')
    quadrantExpansion.reveal(todoId, stepAncestors(todo.steps, stepId))
  }

  function reorderView(): ReorderView {
    return {
      scope: view.boardScope,
      viewTodos: scopeTodos.value,
      openTodos: openTodos.value,
      openBeforeFilter: openBeforeFilter.value,
      weekGroups: view.boardScope === 'week' ? weekTodoGroups.value : [],
      context: sortContext.value,
    }
  }

  function canReorderTodo(id: string, targetId: string): boolean {
    return canReorderAction(context(), reorderView(), id, targetId)
  }

  function reorderTodo(id: string, targetId: string, position: DropPosition = 'after'): void {
    const shown = reorderView()
    needs.runner.runFull((ctx) => reorderAction(ctx, shown, id, targetId, position))
  }

  // --- snapshot life -----------------------------------------------------------------------------

  /** Puts back the saved scope and section flags; a replaced snapshot also starts from today. */
  function showSnapshot(reason: 'load' | 'replace'): void {
    board.restoreBoardSettings(view, settings())
    if (reason === 'replace') {
      const day = today()
      view.monthSelectedDate = null
      view.selectedDate = day
      view.periodAnchor = day
      clearTodoFilter(view)
    }
  }

  function unload(): void {
    view.monthSelectedDate = null
    view.usageGuideOpen = false
  }

  const { viewToday: _private, ...state } = toRefs(view)

  return {
    ...state,
    dateHiddenIds,
    openTodos,
    overdueOpenTodoIds,
    completedTodos,
    completedTodoCount,
    unplannedTodos,
    periodTodos,
    periodDone,
    periodProgress,
    boardTitle,
    boardSubtitle,
    periodHint,
    weekDays,
    weekTodoGroups,
    weekRangeLabel,
    monthDays,
    periodIsCurrent,
    overdueTodoMode,
    historicalTodos,
    pendingHistoricalTodos,
    showHistoricalPrompt,
    composerDefaultDay,
    setBoardScope,
    selectDate,
    selectMonthToday,
    movePeriod,
    locateTodo,
    setOpenSectionExpanded,
    setCompletedExpanded,
    isWeekDayExpanded,
    toggleWeekDayExpanded,
    clearTodoFocus,
    setOverdueTodoMode,
    postponeHistoricalReview,
    reviewHistoricalTodos,
    addTodo,
    revealTodoStep,
    canReorderTodo,
    reorderTodo,
    repeatViewTodos: (start: string, end: string): TodoRecord[] =>
      board.repeatViewTodos(snapshot.value.todos, start, end, today(), settings().repeatSuppressedOccurrences),
    /** For the store: what happens when a snapshot is shown or the account's data unloaded. */
    boardLifecycle: { showSnapshot, unload },
  }
}

export type BoardView = ReturnType<typeof createBoardView>

