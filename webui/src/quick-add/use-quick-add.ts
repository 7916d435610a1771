// The quick-add card's state and behaviour: the sentence and what the recogniser finds in it, the
// values set by hand, loading the account's tags and settings, the recent preset, submitting to
// the main window (one request at a time, 6 s without an answer offers a resend under the same id),
// the tag changes, and the window's height. Page thread only.

import { computed, ref, shallowRef } from 'vue'
import { applyUiFont, DISPLAY_CHANGED_EVENT } from '../appearance'
import { accountDataScope, errorText, hideQuickAdd, isInsideShell, listen, loadSnapshot } from '../bridge'
import { todayKey } from '../model/days'
import { blankStep } from '../model/defaults'
import { reorderSteps, stepWithDescendants } from '../model/step-tree'
import type { TodoEditorCommand } from '../model/todo-editor/types'
import {
  applyRecentPreset,
  blankChoices,
  clockOf,
  dateLabel,
  dueModeOfDay,
  effectiveValues,
  parseRecentPreset,
  presetOfSubmission,
  presetSummary,
  recentPresetKey,
  summaryText,
  type QuickAddChoices,
  type RecentPreset,
} from '../model/quick-add'
import type { RecognizedKind } from '../model/recognition'
import type { TagRecord, TitleReference, TodoStep } from '../model/records'
import { useComposerRecognition } from '../panel/composer/use-composer-recognition'
import { applySnapshotAppearance } from '../stores/app/appearance'
import type { QuickAddTagCommand, QuickAddTagResult } from '../window-requests/payloads'
import {
  QUICK_ADD_NO_REPLY,
  quickAddContent,
  sendQuickAddRequest,
  sendQuickAddTagRequest,
  submissionId,
  type UnansweredSubmission,
} from './request'

export const TEXTS = {
  emptyTitle: '请输入待办内容',
  preview: '浏览器预览不会创建真实待办',
  sending: '正在创建…',
  sendFailed: '发送失败：',
  createFailed: '创建失败，请重试',
  added: '已添加',
  addedContinue: '已添加，可继续输入',
  presetApplied: '已应用最近设置',
  initFailed: '窗口初始化失败：',
  tagPreview: '浏览器预览不会更改共用标签',
  tagFailed: '标签操作失败，请重试',
} as const

export const CLOSE_AFTER_ADDED_MS = 260
const UNMOUNTED_SCOPE = 'unmounted'

function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The preset is a convenience; a full or refused storage only loses it.
  }
}

const MANUAL_OF_KIND: Record<RecognizedKind, keyof QuickAddChoices['manual']> = {
  schedule: 'due',
  reminder: 'reminder',
  priority: 'priority',
  repeat: 'repeat',
  tag: 'tags',
}

export function useQuickAdd() {
  const text = ref('')
  const titleReferences = ref<TitleReference[]>([])
  const notes = ref('')
  const steps = ref<TodoStep[]>([])
  const today = ref(todayKey())
  const choices = ref<QuickAddChoices>(blankChoices(today.value))
  const expanded = ref(false)
  const popupOpen = ref(false)
  const previewOpen = ref(false)
  const composing = ref(false)
  const sending = ref(false)
  const status = ref('')

  const tags = shallowRef<TagRecord[]>([])
  const sortMode = ref('default')
  const completedSubtasksLast = ref(false)
  const recognitionEnabled = ref(true)
  const scope = ref(UNMOUNTED_SCOPE)
  const recentPreset = shallowRef<RecentPreset | null>(null)

  // A reply belongs to the form it was sent from; clearing the form starts a new one.
  let formGeneration = 0
  let unanswered: UnansweredSubmission | null = null
  let pendingTagRequest: string | null = null
  let closeTimer: ReturnType<typeof setTimeout> | null = null

  const recognition = useComposerRecognition({
    text,
    defaultDay: today,
    enabled: recognitionEnabled,
    isManual: (kind) => choices.value.manual[MANUAL_OF_KIND[kind]],
    references: titleReferences,
  })

  const values = computed(() =>
    effectiveValues({
      text: text.value,
      titleReferences: titleReferences.value,
      notes: notes.value,
      stepTitles: steps.value.map((step) => step.title),
      choices: choices.value,
      recognized: recognition.details.value,
      tags: tags.value,
      today: today.value,
    }),
  )
  const hasTitle = computed(() => text.value.trim() !== '')
  const summary = computed(() => (hasTitle.value ? summaryText(values.value, tags.value, today.value) : ''))
  const toggleLabel = computed(() => {
    const label = dateLabel(values.value, today.value)
    return values.value.remindAt ? `${label} · ${clockOf(values.value.remindAt)}提醒` : label
  })
  const presetText = computed(() => (recentPreset.value ? presetSummary(recentPreset.value, tags.value, today.value) : ''))

  /** The record the detail fields show and edit. */
  const detailRecord = computed(() => ({
    id: 'quick-draft',
    notes: notes.value,
    steps: steps.value,
    priority: values.value.priority,
    dueDate: values.value.dueDate,
    dueEndDate: values.value.dueEndDate,
    scheduleHasTime: values.value.scheduleHasTime,
    remindAt: values.value.remindAt,
    tagIds: values.value.tagIds,
    repeatRule: values.value.repeatRule,
  }))

  async function load(): Promise<void> {
    const [snapshot, loadedScope] = await Promise.all([loadSnapshot(), accountDataScope()])
    today.value = todayKey()
    scope.value = loadedScope
    const settings = snapshot?.settings
    tags.value = snapshot?.tags ?? []
    sortMode.value = typeof settings?.todoListSortMode === 'string' ? settings.todoListSortMode : 'default'
    completedSubtasksLast.value = settings?.completedSubtasksLast === true
    recognitionEnabled.value = settings?.enableNaturalLanguageInput !== false
    if (settings) applySnapshotAppearance(settings)
    recentPreset.value = parseRecentPreset(readStorage(recentPresetKey(loadedScope)))
    if (!choices.value.manual.due) choices.value = { ...choices.value, dueKey: today.value }
  }

  function clearForm(keepExpanded = false): void {
    formGeneration += 1
    unanswered = null
    pendingTagRequest = null
    if (closeTimer !== null) clearTimeout(closeTimer)
    closeTimer = null
    text.value = ''
    titleReferences.value = []
    notes.value = ''
    steps.value = []
    popupOpen.value = false
    previewOpen.value = false
    if (!keepExpanded) expanded.value = false
    today.value = todayKey()
    choices.value = blankChoices(today.value)
    sending.value = false
    status.value = ''
  }

  function setManual(patch: Partial<QuickAddChoices>, flag: keyof QuickAddChoices['manual']): void {
    choices.value = { ...choices.value, ...patch, manual: { ...choices.value.manual, [flag]: true } }
  }

  /** A change from the detail fields: the value becomes hand-set. */
  function applyDetailPatch(patch: Record<string, unknown>): void {
    if (typeof patch.notes === 'string') notes.value = patch.notes
    if (typeof patch.priority === 'number') setManual({ priority: patch.priority }, 'priority')
    if (Array.isArray(patch.tagIds)) setManual({ tagIds: patch.tagIds.filter((id): id is string => typeof id === 'string') }, 'tags')
    if ('repeatRule' in patch) setManual({ repeatRule: typeof patch.repeatRule === 'string' ? patch.repeatRule : null }, 'repeat')
    if ('dueDate' in patch) {
      const dueDate = typeof patch.dueDate === 'string' ? patch.dueDate : null
      const day = dueDate ? dueDate.slice(0, 10) : null
      setManual(
        {
          dueMode: dueModeOfDay(day, today.value),
          dueKey: day ?? today.value,
          dueEndDate: typeof patch.dueEndDate === 'string' ? patch.dueEndDate : null,
          scheduleHasTime: patch.scheduleHasTime === true && day !== null,
          startClock: clockOf(dueDate),
        },
        'due',
      )
    }
    if ('remindAt' in patch) {
      const remindAt = typeof patch.remindAt === 'string' ? patch.remindAt : null
      setManual(
        remindAt ? { reminderMode: 'custom', remindAt, reminderTime: clockOf(remindAt) } : { reminderMode: 'none', remindAt: null },
        'reminder',
      )
    }
  }

  /**
   * A command of the detail fields: sub-task changes stay in the draft, tag changes go to the main
   * window, a reminder plan is a hand-set reminder. Commands that need a stored to-do do nothing.
   */
  function handleDetailCommand(command: TodoEditorCommand, openTagManager: () => void): void {
    switch (command.kind) {
      case 'manage-tags':
        openTagManager()
        return
      case 'add-step': {
        const title = command.title.trim()
        if (title !== '') steps.value = [...steps.value, blankStep(title)]
        return
      }
      case 'reorder-step':
        steps.value = reorderSteps(steps.value, command.sourceId, command.targetId, command.placement, sortMode.value, completedSubtasksLast.value)
        return
      case 'delete-step': {
        const gone = new Set(stepWithDescendants(steps.value, command.stepId))
        steps.value = steps.value.filter((step) => !gone.has(step.id))
        return
      }
      case 'patch':
        if (command.stepId) {
          const { stepId, patch } = command
          steps.value = steps.value.map((step) => (step.id === stepId ? ({ ...step, ...patch } as TodoStep) : step))
        } else {
          applyDetailPatch(command.patch)
        }
        return
      case 'set-reminder-plan':
        if (!command.stepId) applyDetailPatch({ remindAt: command.remindAt })
        return
      case 'create-tag':
        void changeTags({ kind: 'create', name: command.name, color: command.color })
        return
      case 'delete-tag':
        void changeTags({ kind: 'delete', tagId: command.tagId })
        return
      default:
        return
    }
  }

  /** The main window's tag list as it stands now: chosen tags that are gone are no longer chosen. */
  function takeTags(next: TagRecord[]): void {
    tags.value = next
    const chosen = choices.value.tagIds.filter((id) => next.some((tag) => tag.id === id))
    if (chosen.length !== choices.value.tagIds.length) choices.value = { ...choices.value, tagIds: chosen }
  }

  function applyPreset(): void {
    const preset = recentPreset.value
    if (!preset) return
    choices.value = applyRecentPreset(choices.value, preset, tags.value, today.value)
    popupOpen.value = false
    status.value = TEXTS.presetApplied
  }

  function finishAdded(continueAfter: boolean): void {
    const preset = presetOfSubmission(choices.value, values.value, today.value)
    writeStorage(recentPresetKey(scope.value), JSON.stringify(preset))
    recentPreset.value = preset
    if (continueAfter) {
      clearForm(true)
      status.value = TEXTS.addedContinue
      return
    }
    // Still "sending" until the window goes: nothing more is submitted from this form.
    status.value = TEXTS.added
    closeTimer = setTimeout(() => {
      closeTimer = null
      void hideQuickAdd().catch((failure: unknown) => (status.value = errorText(failure)))
    }, CLOSE_AFTER_ADDED_MS)
  }

  /** Submits the card; false when it did not go out (and says why in the status line or preview). */
  async function submit(continueAfter = false): Promise<boolean> {
    if (composing.value || sending.value) return false
    const resolved = recognition.resolveSubmission()
    if (!resolved.ok) {
      previewOpen.value = true
      return false
    }
    const current = values.value
    if (current.title.trim() === '') {
      status.value = TEXTS.emptyTitle
      return false
    }
    if (!isInsideShell()) {
      status.value = TEXTS.preview
      return false
    }
    const content = quickAddContent(current, notes.value, steps.value.map((step) => step.title))
    const requestId = submissionId(content, unanswered)
    unanswered = { requestId, content: JSON.stringify(content) }
    const generation = formGeneration
    sending.value = true
    status.value = TEXTS.sending
    try {
      const reply = await sendQuickAddRequest(content, requestId, scope.value)
      if (generation !== formGeneration) return true
      if (!reply.ok) {
        sending.value = false
        status.value = reply.error || TEXTS.createFailed
        return true
      }
      unanswered = null
      finishAdded(continueAfter)
    } catch (failure) {
      if (generation !== formGeneration) return true
      sending.value = false
      const reason = errorText(failure)
      status.value = reason === QUICK_ADD_NO_REPLY ? reason : `${TEXTS.sendFailed}${reason}`
    }
    return true
  }

  function takeTagResult(result: QuickAddTagResult): void {
    if (result.error) {
      status.value = result.error
      return
    }
    tags.value = result.tags
    const chosen = values.value.tagIds.filter((id) => result.tags.some((tag) => tag.id === id))
    if (result.createdId && !chosen.includes(result.createdId)) chosen.push(result.createdId)
    setManual({ tagIds: chosen }, 'tags')
  }

  async function changeTags(command: QuickAddTagCommand): Promise<void> {
    if (!isInsideShell()) {
      status.value = TEXTS.tagPreview
      return
    }
    const requestId = globalThis.crypto.randomUUID()
    pendingTagRequest = requestId
    const sentScope = scope.value
    try {
      const result = await sendQuickAddTagRequest(command, sentScope, requestId)
      if (pendingTagRequest !== requestId || result.scope !== sentScope) return
      pendingTagRequest = null
      takeTagResult(result)
    } catch {
      if (pendingTagRequest === requestId) status.value = TEXTS.tagFailed
    }
  }

  function listenDisplay(): () => void {
    return listen<{ fontFamily?: unknown; fontSize?: unknown; fontId?: unknown }>(DISPLAY_CHANGED_EVENT, (payload) =>
      applyUiFont(payload?.fontFamily, payload?.fontSize, payload?.fontId),
    )
  }

  function dispose(): void {
    formGeneration += 1
    if (closeTimer !== null) clearTimeout(closeTimer)
    closeTimer = null
  }

  return {
    text,
    titleReferences,
    notes,
    steps,
    today,
    choices,
    expanded,
    popupOpen,
    previewOpen,
    composing,
    sending,
    status,
    tags,
    sortMode,
    completedSubtasksLast,
    recognitionEnabled,
    scope,
    recentPreset,
    recognition,
    values,
    hasTitle,
    summary,
    toggleLabel,
    presetText,
    detailRecord,
    load,
    clearForm,
    applyDetailPatch,
    handleDetailCommand,
    takeTags,
    applyPreset,
    submit,
    changeTags,
    listenDisplay,
    dispose,
  }
}

export type QuickAdd = ReturnType<typeof useQuickAdd>
