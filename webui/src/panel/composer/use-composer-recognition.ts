// The recognition behind a composer: what the typed sentence holds, which of it takes effect, the
// chips' states, the issue line, and what a submission adds. Recognition never blocks typing: a
// problem only shows as the issue line, and what is not adopted simply stays in the title.

import { computed, ref, watch, type Ref } from 'vue'
import type { TitleReference } from '../../model/records'
import {
  adoptedItems,
  applyRecognition,
  recognizeTodoText,
  type ComposerDetails,
  type RecognitionResult,
  type RecognizedKind,
  type TextSpan,
} from '../../model/recognition'
import { carryChoices, chipStates, effectiveChoices } from './recognition-chips'

export interface ComposerRecognitionInput {
  text: Readonly<Ref<string>>
  defaultDay: Readonly<Ref<string | null>>
  enabled: Readonly<Ref<boolean>>
  /** A kind the user has set by hand elsewhere (the quick-add window's fields). */
  isManual?: (kind: RecognizedKind) => boolean
  references?: Readonly<Ref<readonly TitleReference[]>>
  /** Spans of the text never recognised, besides the references. */
  excluded?: Readonly<Ref<readonly TextSpan[]>>
  now?: () => Date
}

export type Submission = { ok: true; details: ComposerDetails | null } | { ok: false }

export const NO_TITLE_ERROR = '请补充待办内容，或开启保留标题原文'
export const PAST_REMINDER_ERROR = '提醒时间已过，请修改时间或取消这项识别'

const NOTHING: RecognitionResult = { items: [], issues: [] }
const noManualKind = (): boolean => false

export function useComposerRecognition(input: ComposerRecognitionInput) {
  const isManual = input.isManual ?? noManualKind
  const now = input.now ?? (() => new Date())
  const references = computed(() => input.references?.value ?? [])

  const recognitionCancelled = ref(false)
  const keepOriginalTitle = ref(false)
  const choices = ref<Record<string, boolean>>({})
  const submissionError = ref('')

  const blank = computed(() => input.text.value.trim() === '')
  const result = computed<RecognitionResult>(() => {
    if (!input.enabled.value || blank.value) return NOTHING
    const spans: TextSpan[] = [...references.value.map(({ from, to }) => ({ start: from, end: to })), ...(input.excluded?.value ?? [])]
    return recognizeTodoText(input.text.value, input.defaultDay.value, now(), spans)
  })
  const items = computed(() => result.value.items)

  watch(items, (next, previous) => (choices.value = carryChoices(previous ?? [], next, choices.value)))
  watch(input.text, () => (submissionError.value = ''))
  watch(blank, (isBlank) => {
    if (!isBlank) return
    recognitionCancelled.value = false
    keepOriginalTitle.value = false
  })

  const applied = computed(() => effectiveChoices(items.value, choices.value, isManual))
  const adopted = computed(() => (recognitionCancelled.value ? [] : adoptedItems(items.value, input.defaultDay.value, applied.value)))
  const selectedIds = computed(() => new Set(adopted.value.map((item) => item.id)))
  const suggestionStates = computed(() => chipStates(items.value, selectedIds.value, choices.value, isManual, input.defaultDay.value))
  const issue = computed(() => submissionError.value || (result.value.issues[0] ?? ''))
  const hasPreview = computed(() => items.value.length > 0 || issue.value !== '')

  /** What a submission adds, or null when nothing recognised takes effect. */
  const details = computed<ComposerDetails | null>(() => {
    if (adopted.value.length === 0) return null
    return applyRecognition(input.text.value, items.value, input.defaultDay.value, applied.value, keepOriginalTitle.value, references.value)
  })

  function setChoice(id: string, isAdopted: boolean): void {
    choices.value = { ...choices.value, [id]: isAdopted }
  }

  function toggleRecognition(): void {
    recognitionCancelled.value = !recognitionCancelled.value
  }

  /** Refuses (and says why on the issue line) when the adopted items leave no title or a past reminder. */
  function resolveSubmission(): Submission {
    const found = details.value
    if (found === null) return { ok: true, details: null }
    if (found.title.trim() === '') {
      submissionError.value = NO_TITLE_ERROR
      return { ok: false }
    }
    if (found.remindAt !== null && new Date(found.remindAt).getTime() <= now().getTime()) {
      submissionError.value = PAST_REMINDER_ERROR
      return { ok: false }
    }
    return { ok: true, details: found }
  }

  return {
    suggestionStates,
    selectedIds,
    issue,
    hasPreview,
    recognitionCancelled,
    keepOriginalTitle,
    details,
    setChoice,
    toggleRecognition,
    resolveSubmission,
  }
}

export type ComposerRecognition = ReturnType<typeof useComposerRecognition>
