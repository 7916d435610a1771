// The editor payload the main window builds for one target: a deep copy of the shown to-do or
// sub-task (its direct children as `steps`) with everything the editor window needs around it.
// Pure: reads the snapshot, never changes it.

import { normalizeTodoLists } from '../list-names'
import { DEFAULT_TODO_LIST_ID, type AppSnapshot, type TodoRecord } from '../records'
import { childSteps, MAX_STEP_DEPTH, stepDepth } from '../step-tree'
import { normalizeSortMode } from '../todo-order'
import type { EditorHistoryEntry } from './history'
import type { EditorRecord, TodoDateMode, TodoEditorPayload } from './types'

export const DEFAULT_QUIET_START = '22:00'
export const DEFAULT_QUIET_END = '07:00'
const DEFAULT_FONT_SIZE = 13

export interface PayloadSources {
  snapshot: Pick<AppSnapshot, 'todos' | 'tags' | 'advancedReminders' | 'settings'>
  /** The theme the main window shows (the setting, normalised). */
  themeId: string
  canGoBack: boolean
  /** The unsaved new to-do the editor may show. */
  draft?: TodoRecord | null
  completionTimeError?: string
}

function copy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T
}

function text(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback
}

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback
}

/** The to-do of `id`: the draft when it is the draft's. */
export function editorTodo(sources: Pick<PayloadSources, 'snapshot' | 'draft'>, id: string): TodoRecord | undefined {
  if (sources.draft && sources.draft.id === id) return sources.draft
  return sources.snapshot.todos.find((todo) => todo.id === id)
}

/** The payload for `target`, or null when its to-do (or sub-task) does not exist. */
export function buildEditorPayload(sources: PayloadSources, target: EditorHistoryEntry): TodoEditorPayload | null {
  const todo = editorTodo(sources, target.todoId)
  if (!todo) return null
  const stepId = target.stepId ?? null
  const step = stepId === null ? undefined : todo.steps.find((s) => s.id === stepId)
  if (stepId !== null && !step) return null
  const { settings } = sources.snapshot
  const isDraft = sources.draft?.id === todo.id

  let record: EditorRecord
  let taskDepth = 1
  let parentTitle: string | undefined
  if (step) {
    record = { ...copy(step), steps: copy(childSteps(todo.steps, step.id)) }
    taskDepth = Math.min(stepDepth(todo.steps, step.id), MAX_STEP_DEPTH)
    const parent = step.parentStepId ? todo.steps.find((s) => s.id === step.parentStepId) : undefined
    parentTitle = parent ? parent.title : todo.title
  } else {
    const { steps, ...fields } = todo
    record = { ...copy(fields), steps: copy(childSteps(steps, null)) }
  }
  const advancedReminders = step
    ? copy(step.advancedReminders ?? [])
    : copy(sources.snapshot.advancedReminders.filter((r) => r.todoId === todo.id))
  const viewOnly = target.forceReadOnly === true

  const payload: TodoEditorPayload = {
    todoId: todo.id,
    record,
    taskDepth,
    parentListId: todo.listId ?? DEFAULT_TODO_LIST_ID,
    dateMode: (settings.todoDateMode === 'plan' ? 'plan' : 'record') satisfies TodoDateMode,
    sortMode: normalizeSortMode(settings.todoListSortMode),
    completedSubtasksLast: settings.completedSubtasksLast === true,
    canGoBack: sources.canGoBack,
    searchKeyword: target.searchKeyword ?? '',
    advancedReminders,
    tags: copy(sources.snapshot.tags),
    todoLists: normalizeTodoLists(settings.todoLists),
    quietHours: {
      enabled: settings.quietHoursEnabled === true,
      start: text(settings.quietHoursStart, DEFAULT_QUIET_START),
      end: text(settings.quietHoursEnd, DEFAULT_QUIET_END),
    },
    readOnly: viewOnly,
    viewOnly,
    themeId: sources.themeId,
    panelOpacityPercent: finiteOr(settings.panelOpacityPercent, 100),
    display: {
      fontFamily: text(settings.uiFontFamily, ''),
      fontSize: finiteOr(settings.uiFontSize, DEFAULT_FONT_SIZE),
      reading: {
        uiScalePercent: finiteOr(settings.uiScalePercent, 100),
        uiChromeFontSize: finiteOr(settings.uiChromeFontSize, DEFAULT_FONT_SIZE),
        uiContrast: text(settings.uiContrast, 'theme'),
        uiTextColors: copy(settings.uiTextColors ?? {}),
      },
    },
    localRemarkDraft: isDraft,
  }
  if (stepId !== null) payload.stepId = stepId
  if (parentTitle !== undefined) payload.parentTitle = parentTitle
  if (target.scheduleBounds) payload.scheduleBounds = { ...target.scheduleBounds }
  if (sources.completionTimeError) payload.completionTimeError = sources.completionTimeError
  return payload
}
