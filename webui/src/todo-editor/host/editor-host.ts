// The main window's side of the to-do editor: what the editor shows (the history of targets and the
// unsaved draft), opening and closing it, and applying the commands the editor window sends. The
// main window holds the only live store; the editor only ever gets copies (the payload).
// Runs on the page's single thread; each handler runs to completion between its awaits.

import {
  accountDataScope,
  errorText,
  hideTodoEditor,
  isInsideShell,
  recordTodoEditorStage,
  releaseTodoEditorCloseGrace,
  showTodoEditor,
  updateTodoEditor,
} from '../../bridge'
import { toLocalTimestamp } from '../../model/days'
import type { TodoRecord, TodoStep } from '../../model/records'
import { reorderSteps } from '../../model/step-tree'
import type { TodoDraft } from '../../model/todo-draft'
import { draftRecord, newDraftStep, pruneUnknownTags } from '../../model/todo-editor/draft'
import {
  canGoBack,
  EMPTY_HISTORY,
  goBack,
  openInHistory,
  type EditorHistory,
  type EditorHistoryEntry,
} from '../../model/todo-editor/history'
import { buildEditorPayload, editorTodo } from '../../model/todo-editor/payload'
import type {
  EditorHistoryMode,
  EditorStage,
  ReminderCycle,
  TodoEditorCommand,
  TodoEditorPatch,
} from '../../model/todo-editor/types'
import type { AppStore } from '../../stores/app'
import { flushTodoEditorForMigration } from '../../window-requests/migration-flush'

export const EDITOR_MISSING_TARGET = '找不到需要编辑的待办内容'
export const EDITOR_SHELL_ONLY = '编辑窗口仅在桌面应用中可用'
export const EDITOR_UNSAVED = '待办尚未保存，请稍后重试'
export const EDITOR_OPEN_FAILED = '无法打开编辑窗口'
export const LINK_SHELL_ONLY = '请在桌面Pemblor中打开待办详情'
export const LINK_NOT_NOW = '当前无法打开待办，请稍后重试'
export const LINK_ACCOUNT_SWITCHED = '账号已切换，请重新打开链接'
export const LINK_TODO_GONE = '找不到这条待办，可能已被永久删除'
export const LINK_TODO_IN_TRASH = '待办已移入回收站，恢复后可以继续打开'
/** How long the panel stays held after the editor closed. */
export const EDITOR_CLOSE_HOLD_MS = 400

/** What the host needs of the panel around it. */
export interface EditorHostPanel {
  /** Holds the panel open (no automatic collapse) while true. */
  setEditing(open: boolean): void
  /** Focus back to the panel once the editor is gone. */
  focusPanel(): void
  notice(title: string, message: string): void
  /** Closes the board's open item menu. */
  closeItemMenu?(): void
  /** A sub-task added from an editor opened from the calendar is shown there too. */
  revealInCalendar?(todoId: string, stepId: string): void
}

export interface OpenOptions {
  mode?: EditorHistoryMode
  /** Opened from the calendar: its sub-tasks are revealed there, and `dismiss-editor` closes it. */
  fromCalendar?: boolean
  /** A reference open: a failure restores the previous target and is thrown to the caller. */
  reference?: boolean
  /** The search drawer opens without reporting stages. */
  quiet?: boolean
}

/** Patch fields after which the editor must be refreshed (they change what the editor derives). */
const REFRESHING_FIELDS = ['isDone', 'repeatRule', 'dueDate', 'dueEndDate'] as const
const KINDS_WITHOUT_REFRESH = new Set<TodoEditorCommand['kind']>(['navigate-back', 'flush-save', 'open-step', 'set-completion-time'])

/** Whether main refreshes the editor after applying `command` to a stored to-do. */
export function refreshesEditor(command: TodoEditorCommand): boolean {
  if (KINDS_WITHOUT_REFRESH.has(command.kind)) return false
  if (command.kind === 'patch') return REFRESHING_FIELDS.some((field) => field in command.patch)
  return true
}

function nowText(): string {
  return toLocalTimestamp(new Date())
}

export function createTodoEditorHost(store: AppStore, panel: EditorHostPanel) {
  let history: EditorHistory = EMPTY_HISTORY
  let draft: TodoRecord | null = null
  let draftCycle: ReminderCycle | null = null
  let fromCalendar = false
  let open = false
  let closedAt = 0
  let closeHold: ReturnType<typeof setTimeout> | null = null
  let clickClose: ReturnType<typeof setTimeout> | null = null
  // Opening and closing from the main window one after another, so a hide never lands after the
  // show that followed it.
  let chain: Promise<void> = Promise.resolve()

  function serially(operation: () => Promise<void>): Promise<void> {
    const next = chain.then(operation)
    chain = next.catch(() => undefined)
    return next
  }

  function stage(name: EditorStage): void {
    void recordTodoEditorStage(name).catch(() => undefined)
  }

  function payloadFor(target: EditorHistoryEntry, completionTimeError?: string) {
    return buildEditorPayload(
      {
        snapshot: store.snapshot,
        themeId: store.effectiveThemeId,
        canGoBack: canGoBack(history),
        draft,
        completionTimeError,
      },
      target,
    )
  }

  function cancelCloseHold(): void {
    if (closeHold !== null) clearTimeout(closeHold)
    closeHold = null
  }

  function forget(): void {
    history = EMPTY_HISTORY
    draft = null
    draftCycle = null
  }

  async function saveOrFail(): Promise<void> {
    await store.saveNow()
    if (store.hasUnsavedChanges()) throw store.lastError || EDITOR_UNSAVED
  }

  /** Opens the editor on `target`; failures are shown (or thrown for a reference open). */
  async function openEditor(target: EditorHistoryEntry, options: OpenOptions = {}): Promise<void> {
    const mode = options.mode ?? 'reset'
    const previous = history
    const wasOpen = open
    const resolved = draft?.id === target.todoId ? draft : store.resolveRepeatTodo(target.todoId)
    const entry = resolved ? { ...target, todoId: resolved.id } : target
    history = openInHistory(history, entry, mode)
    if (mode === 'reset') fromCalendar = options.fromCalendar === true
    else if (options.fromCalendar) fromCalendar = true
    panel.closeItemMenu?.()
    if (draft && draft.id !== entry.todoId) {
      draft = null
      draftCycle = null
    }
    if (!options.quiet) stage('ui_intent')
    try {
      const payload = payloadFor(entry)
      if (!payload) throw EDITOR_MISSING_TARGET
      if (!isInsideShell()) throw EDITOR_SHELL_ONLY
      if (!options.quiet) stage('target_ready')
      markOpen()
      await saveOrFail()
      await showTodoEditor(payload)
    } catch (failure) {
      const text = errorText(failure)
      if (!options.quiet) stage('open_failed')
      if (options.reference) {
        history = previous
        if (previous.current) await refresh().catch(() => undefined)
        throw text
      }
      if (!wasOpen) markClosed()
      panel.notice(EDITOR_OPEN_FAILED, text)
    }
  }

  /** A link to a to-do: the open editor saves first, and the to-do must still be there. */
  async function openLink(todoId: string): Promise<void> {
    if (!isInsideShell()) throw LINK_SHELL_ONLY
    if (!store.ready || store.dataTransferBusy) throw LINK_NOT_NOW
    if (open) {
      const scope = await accountDataScope()
      await flushTodoEditorForMigration()
      if ((await accountDataScope()) !== scope) throw LINK_ACCOUNT_SWITCHED
    }
    const todo = store.snapshot.todos.find((t) => t.id === todoId)
    if (!todo) throw LINK_TODO_GONE
    if (todo.deletedAt) throw LINK_TODO_IN_TRASH
    await openEditor({ todoId }, { mode: open ? 'reference' : 'reset', reference: true })
  }

  /** Opens the editor on a new to-do that exists only here until it gets a title. */
  async function openDraft(created: TodoDraft, options: Pick<OpenOptions, 'fromCalendar'> = {}): Promise<void> {
    draft = draftRecord(created)
    draftCycle = null
    await openEditor({ todoId: created.id }, { mode: 'reset', fromCalendar: options.fromCalendar })
  }

  function markOpen(): void {
    cancelCloseHold()
    open = true
    panel.setEditing(true)
  }

  function markClosed(): void {
    open = false
    panel.setEditing(false)
  }

  /** Rebuilds the payload of the shown target and hands it to the editor. */
  async function refresh(completionTimeError?: string): Promise<void> {
    const target = history.current
    if (!target) return
    await saveOrFail()
    const payload = payloadFor(target, completionTimeError)
    if (payload) await updateTodoEditor(payload)
  }

  /**
   * A click in the panel closes the editor once the click is handled, unless the click itself opened
   * the editor (a row's details or a double click).
   */
  function panelClicked(): void {
    if (!open && !history.current) return
    if (clickClose !== null) clearTimeout(clickClose)
    clickClose = setTimeout(() => {
      clickClose = null
      void serially(closeFromMain)
    }, 0)
  }

  function cancelClickClose(): void {
    if (clickClose !== null) clearTimeout(clickClose)
    clickClose = null
  }

  /** A click in the panel, or the calendar's dismissal: the editor goes away. */
  async function closeFromMain(): Promise<void> {
    forget()
    fromCalendar = false
    if (!open) return
    markClosed()
    await hideTodoEditor(false).catch(() => undefined)
    await releaseTodoEditorCloseGrace().catch(() => undefined)
  }

  /** The editor reported that it is gone (from the native side, then once more from its page). */
  function editorClosed(): void {
    forget()
    open = false
    closedAt = Date.now()
    cancelCloseHold()
    closeHold = setTimeout(() => {
      closeHold = null
      if (open) return
      panel.setEditing(false)
      panel.focusPanel()
    }, EDITOR_CLOSE_HOLD_MS)
  }

  /** The main window lost focus: shortly after the editor closed, the panel may fold again. */
  function mainFocusLost(): void {
    if (!open && closedAt > 0 && Date.now() - closedAt <= EDITOR_CLOSE_HOLD_MS) {
      void releaseTodoEditorCloseGrace().catch(() => undefined)
    }
  }

  // --- the draft ------------------------------------------------------------------------------

  function applyToDraft(current: TodoRecord, command: TodoEditorCommand): void {
    switch (command.kind) {
      case 'patch':
        if (command.stepId) return
        Object.assign(current, command.patch, { updatedAt: nowText() })
        if (typeof current.title === 'string' && current.title.trim() !== '') commitDraft(current)
        return
      case 'set-reminder-plan':
        if (command.stepId) return
        current.remindAt = command.remindAt
        if (command.cycle !== undefined) draftCycle = command.cycle
        return
      case 'create-tag': {
        const tag = store.createTag(command.name, command.color)
        if (tag && !current.tagIds.includes(tag.id)) current.tagIds = [...current.tagIds, tag.id]
        return
      }
      case 'add-step':
        if (command.title.trim() === '') return
        current.steps = [...current.steps, newDraftStep(command.title, nowText())]
        return
      case 'reorder-step':
        if (command.sourceId === command.targetId) return
        current.steps = reorderSteps(
          current.steps,
          command.sourceId,
          command.targetId,
          command.placement,
          store.snapshot.settings.todoListSortMode,
          store.snapshot.settings.completedSubtasksLast === true,
        )
        return
      default:
        return
    }
  }

  function commitDraft(current: TodoRecord): void {
    const created = store.addTodoWithDetails({
      requestId: current.id,
      title: current.title,
      titleReferences: current.titleReferences ?? [],
      listId: current.listId ?? null,
      dueDate: current.dueDate,
      remindAt: current.remindAt,
      priority: current.priority,
      tagIds: current.tagIds,
      repeatRule: current.repeatRule,
    })
    if (!created) return
    store.updateTodo(created.id, {
      categoryId: current.categoryId,
      notes: current.notes,
      dueEndDate: current.dueEndDate,
      steps: current.steps,
    })
    if (draftCycle && current.remindAt) store.applyReminderPlan(created.id, null, current.remindAt, draftCycle)
    const last = current.steps.at(-1)
    if (last) {
      store.revealTodoStep(created.id, last.id)
      if (fromCalendar) panel.revealInCalendar?.(created.id, last.id)
    }
    draft = null
    draftCycle = null
    if (history.current?.todoId === current.id) history = { ...history, current: { ...history.current, todoId: created.id } }
    void refresh().catch(() => undefined)
  }

  // --- commands on a stored to-do -------------------------------------------------------------

  function addTagTo(todo: TodoRecord, stepId: string | undefined, tagId: string): void {
    if (stepId) {
      const step = todo.steps.find((s) => s.id === stepId)
      if (!step) return
      const ids = step.tagIds ?? []
      if (!ids.includes(tagId)) store.updateTodoStep(todo, stepId, { tagIds: [...ids, tagId] } as Partial<TodoStep>)
    } else if (!todo.tagIds.includes(tagId)) {
      store.updateTodo(todo, { tagIds: [...todo.tagIds, tagId] })
    }
  }

  function applyPatch(todo: TodoRecord, stepId: string | undefined, patch: TodoEditorPatch): void {
    if (stepId) {
      store.updateTodoStep(todo, stepId, patch as Partial<TodoStep>)
      return
    }
    if (typeof patch.listId === 'string') {
      const { listId, ...rest } = patch
      store.setTodoList(todo, listId)
      if (Object.keys(rest).length > 0) store.updateTodo(todo, rest)
      return
    }
    store.updateTodo(todo, patch)
  }

  async function navigateBack(todoId: string): Promise<void> {
    if (history.current?.todoId !== todoId) return
    const { history: next, entry } = goBack(history, (candidate) => {
      const todo = store.snapshot.todos.find((t) => t.id === candidate.todoId)
      if (!todo || (todo.deletedAt && !candidate.forceReadOnly)) return false
      return !candidate.stepId || todo.steps.some((s) => s.id === candidate.stepId)
    })
    history = next
    if (entry) {
      await openEditor(entry, { mode: 'keep' })
      return
    }
    forget()
    markClosed()
    await hideTodoEditor(true).catch(() => undefined)
  }

  async function applyToStored(todo: TodoRecord, command: TodoEditorCommand): Promise<void> {
    switch (command.kind) {
      case 'patch':
        applyPatch(todo, command.stepId, command.patch)
        break
      case 'set-reminder-plan':
        store.applyReminderPlan(todo, command.stepId ?? null, command.remindAt, command.cycle)
        break
      case 'create-tag': {
        const tag = store.createTag(command.name, command.color)
        if (tag) addTagTo(todo, command.stepId, tag.id)
        break
      }
      case 'add-step': {
        const step = store.addTodoStep(todo, command.title, command.parentStepId ?? null)
        if (step) {
          store.revealTodoStep(todo.id, step.id)
          if (fromCalendar) panel.revealInCalendar?.(todo.id, step.id)
        }
        break
      }
      case 'delete-step':
        store.deleteTodoStep(todo, command.stepId)
        break
      case 'reorder-step':
        store.reorderTodoStep(todo.id, command.sourceId, command.targetId, command.placement)
        break
      case 'toggle-step':
        store.toggleTodoStep(todo, command.stepId)
        break
      case 'open-step': {
        const current = history.current
        await openEditor(
          {
            todoId: todo.id,
            stepId: command.stepId,
            forceReadOnly: current?.forceReadOnly,
            searchKeyword: current?.searchKeyword,
            scheduleBounds: current?.todoId === todo.id ? current.scheduleBounds : null,
          },
          { mode: 'push' },
        )
        break
      }
      case 'set-completion-time': {
        const error = command.stepId
          ? store.setStepCompletionTime(todo.id, command.stepId, command.completedAt)
          : store.setTodoCompletionTime(todo.id, command.completedAt)
        await refresh(error ?? undefined).catch(() => undefined)
        break
      }
      case 'set-follow-up':
        if (command.stepId) store.setStepFollowUp(todo.id, command.stepId, command.minutes)
        else store.setTodoFollowUp(todo.id, command.minutes)
        break
      case 'add-reminder':
        if (command.stepId) store.addStepAdvancedReminder(todo.id, command.stepId, command.input)
        else store.addAdvancedReminder(todo.id, command.input)
        break
      case 'delete-reminder':
        if (command.stepId) store.deleteStepAdvancedReminder(todo.id, command.stepId, command.reminderId)
        else store.deleteAdvancedReminder(command.reminderId)
        break
      case 'set-quiet-hours': {
        const settings = store.snapshot.settings
        if (typeof command.patch.enabled === 'boolean') settings.quietHoursEnabled = command.patch.enabled
        if (typeof command.patch.start === 'string') settings.quietHoursStart = command.patch.start
        if (typeof command.patch.end === 'string') settings.quietHoursEnd = command.patch.end
        store.scheduleSave(0)
        break
      }
      case 'add-advanced-reminder': {
        if (!todo.remindAt) break
        const at = new Date(new Date(todo.remindAt).getTime() - command.minutesBefore * 60_000)
        if (Number.isNaN(at.getTime())) break
        store.addAdvancedReminder(todo.id, {
          remindAt: at,
          kind: 'advance',
          label: `提前${command.minutesBefore}分钟`,
          offsetMinutes: command.minutesBefore,
        })
        break
      }
      default:
        return
    }
    if (refreshesEditor(command)) await refresh().catch(() => undefined)
  }

  /** One `todo-editor-command` from the editor window. */
  async function handleCommand(command: TodoEditorCommand): Promise<void> {
    if (store.dataTransferBusy || !command || typeof command !== 'object') return
    switch (command.kind) {
      case 'navigate-back':
        return navigateBack(command.todoId)
      case 'flush-save':
        await store.saveNow()
        return
      case 'delete-tag':
        store.deleteTag(command.tagId)
        await refresh().catch(() => undefined)
        return
      case 'manage-tags':
        return
    }
    const todoId = 'todoId' in command ? command.todoId : undefined
    if (typeof todoId !== 'string') return
    if (draft && draft.id === todoId) {
      applyToDraft(draft, command)
      return
    }
    const todo = editorTodo({ snapshot: store.snapshot }, todoId)
    if (!todo) return
    await applyToStored(todo, command)
  }

  return {
    openEditor: (target: EditorHistoryEntry, options?: OpenOptions): Promise<void> => {
      cancelClickClose()
      return serially(() => openEditor(target, options))
    },
    openDraft: (created: TodoDraft, options?: Pick<OpenOptions, 'fromCalendar'>): Promise<void> => {
      cancelClickClose()
      return serially(() => openDraft(created, options))
    },
    /** A link to a to-do: beside the shown target while the editor is open; failures are thrown. */
    openReference: (todoId: string): Promise<void> => serially(() => openLink(todoId)),
    /** Tags deleted in the tag manager leave the draft. */
    pruneDraftTags: (): void => {
      if (draft) pruneUnknownTags(draft, new Set(store.snapshot.tags.map((tag) => tag.id)))
    },
    closeFromMain: (): Promise<void> => serially(closeFromMain),
    panelClicked,
    editorClosed,
    mainFocusLost,
    handleCommand,
    refresh,
    isOpen: (): boolean => open,
    /** The editor was opened from the calendar (its `dismiss-editor` then closes it). */
    openedFromCalendar: (): boolean => fromCalendar,
    history: (): EditorHistory => history,
    draft: (): TodoRecord | null => draft,
    dispose: (): void => {
      cancelCloseHold()
      cancelClickClose()
    },
  }
}

export type TodoEditorHost = ReturnType<typeof createTodoEditorHost>

/** How the calendar's commands reach the editor. */
export function calendarEditorLink(host: TodoEditorHost) {
  return {
    open: (todoId: string, stepId: string | null): Promise<void> =>
      host.openEditor({ todoId, stepId }, { mode: 'reset', fromCalendar: true }),
    openDraft: (draft: TodoDraft): Promise<void> => host.openDraft(draft, { fromCalendar: true }),
    dismissFromCalendar: (): void => {
      if (host.openedFromCalendar()) void host.closeFromMain()
    },
  }
}
