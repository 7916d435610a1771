// The feedback page's state and operations, apart from its markup: the report form with its draft,
// the outbox count, the conversation list, follow-ups and status changes. Answers that arrive after
// the account changed are dropped by a generation counter.

import { reactive, ref, watch, type Ref } from 'vue'
import { listFeedback, postFeedbackMessage, setFeedbackStatus } from './client'
import { feedbackCopyText } from './copy-text'
import { collectFeedbackEnvironment } from './environment'
import { followUpAllowed, followUpKey, FOLLOW_UP_REFUSAL, type FollowUpKey } from './follow-up'
import {
  buildFeedbackEntry,
  checkFeedbackForm,
  emptyFeedbackForm,
  loadFeedbackDraft,
  removeFeedbackDraft,
  saveFeedbackDraft,
  type FeedbackForm,
  type FormField,
} from './form'
import { countQueuedFeedback, enqueueFeedback, flushFeedbackOutbox, sendQueuedFeedbackNow } from './outbox'
import { takePastedImages } from './paste'
import type { FeedbackAttachment, FeedbackEntry, FeedbackItem, FeedbackKind } from './types'

export type FeedbackView = 'submit' | 'history' | 'thread'

export interface SubmitResult {
  sent: boolean
  message: string
  entry: FeedbackEntry
}

export interface FollowUpDraft {
  text: string
  images: FeedbackAttachment[]
  key: FollowUpKey | null
  error: string
}

export interface FeedbackPageDeps {
  scope: Ref<string>
  diagnostics: () => Record<string, unknown>
  /** The inbox learns every list the page reads, so its unread replies follow. */
  acceptItems: (items: FeedbackItem[]) => void
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : ''
}

function attachmentOf(file: File, name: string): FeedbackAttachment {
  return { id: crypto.randomUUID(), name, type: file.type, size: file.size, blob: file }
}

export function useFeedbackPage(deps: FeedbackPageDeps) {
  const view = ref<FeedbackView>('submit')
  const form = reactive<FeedbackForm>(emptyFeedbackForm())
  const images = ref<FeedbackAttachment[]>([])
  const fieldErrors = reactive<Record<FormField, string>>({ title: '', description: '' })
  const pasteError = ref('')
  const saving = ref(false)
  const result = ref<SubmitResult | null>(null)
  const copyNotice = ref('')
  const queuedCount = ref(0)

  const items = ref<FeedbackItem[]>([])
  const listLoading = ref(false)
  const listLoaded = ref(false)
  const listError = ref('')
  const threadId = ref<string | null>(null)

  const followUps = reactive<Record<string, FollowUpDraft>>({})
  const followUpSending = ref(false)
  const statusSaving = ref(false)
  const statusError = ref('')

  let generation = 0
  // After a report was queued the form keeps its words on screen, but no longer as the draft.
  let draftPaused = false

  const scope = () => deps.scope.value

  function resetForm(kind: FeedbackKind = 'problem'): void {
    Object.assign(form, emptyFeedbackForm(kind))
    images.value = []
    fieldErrors.title = ''
    fieldErrors.description = ''
    pasteError.value = ''
  }

  watch(
    form,
    () => {
      if (!draftPaused) saveFeedbackDraft(scope(), { ...form })
    },
    { deep: true, flush: 'sync' },
  )

  function setKind(kind: FeedbackKind): void {
    if (form.kind === kind) return
    form.kind = kind
    form.frequency = ''
    form.impact = ''
  }

  async function renewCount(): Promise<void> {
    const own = generation
    const count = await countQueuedFeedback(scope())
    if (own === generation) queuedCount.value = count
  }

  async function loadList(): Promise<void> {
    const own = generation
    listLoading.value = true
    listError.value = ''
    try {
      const list = await listFeedback()
      if (own !== generation) return
      items.value = list
      deps.acceptItems(list)
    } catch (error) {
      if (own === generation) listError.value = messageOf(error) || '暂时无法读取反馈进度'
    } finally {
      if (own === generation) {
        listLoading.value = false
        listLoaded.value = true
      }
    }
  }

  /** Opening, or the account changed: an empty page for the scope, its draft, its queue, its list. */
  async function open(): Promise<void> {
    generation += 1
    const own = generation
    view.value = 'submit'
    threadId.value = null
    items.value = []
    listLoaded.value = false
    listError.value = ''
    result.value = null
    statusError.value = ''
    for (const id of Object.keys(followUps)) delete followUps[id]
    draftPaused = true
    resetForm()
    const draft = loadFeedbackDraft(scope())
    if (draft) Object.assign(form, draft)
    draftPaused = false
    await renewCount()
    await flushFeedbackOutbox(scope()).catch(() => 0)
    if (own !== generation) return
    await renewCount()
    await loadList()
  }

  function checkField(field: FormField): void {
    const failure = checkFeedbackForm(form, images.value.length)
    fieldErrors[field] = failure?.field === field ? failure.message : ''
  }

  /** Sends the report through the outbox; answers the field to focus when the form stops it. */
  async function submitReport(): Promise<FormField | null> {
    if (saving.value) return null
    const failure = checkFeedbackForm(form, images.value.length)
    fieldErrors.title = failure?.field === 'title' ? failure.message : ''
    fieldErrors.description = failure?.field === 'description' ? failure.message : ''
    if (failure) return failure.field
    const own = generation
    const reportScope = scope()
    saving.value = true
    try {
      const diagnostics = deps.diagnostics()
      diagnostics.environment = await collectFeedbackEnvironment()
      const entry = buildFeedbackEntry({ ...form }, [...images.value], diagnostics)
      await enqueueFeedback(entry, reportScope)
      draftPaused = true
      removeFeedbackDraft(reportScope)
      let outcome: SubmitResult
      try {
        const answer = (await sendQueuedFeedbackNow(entry.id, reportScope, entry)) as Record<string, unknown>
        const feedbackId = typeof answer?.feedbackId === 'string' && answer.feedbackId ? answer.feedbackId : entry.id
        outcome = { sent: true, message: '反馈已发送成功', entry: { ...entry, id: feedbackId, status: 'sent' } }
      } catch (error) {
        const reason = messageOf(error) || '暂时无法连接反馈服务'
        outcome = { sent: false, message: `${reason}；反馈已保存在本机，将在联网或重新登录后自动重试`, entry }
      }
      if (own !== generation) return null
      result.value = outcome
      copyNotice.value = ''
      await renewCount()
      if (outcome.sent) await loadList()
      return null
    } finally {
      saving.value = false
    }
  }

  async function copyResult(): Promise<void> {
    if (!result.value) return
    try {
      await navigator.clipboard.writeText(feedbackCopyText(result.value.entry))
      copyNotice.value = '结构化反馈内容已复制'
    } catch (error) {
      copyNotice.value = messageOf(error) || '复制失败，请重试'
    }
  }

  function continueFeedback(): void {
    result.value = null
    copyNotice.value = ''
    resetForm(form.kind)
    draftPaused = false
    saveFeedbackDraft(scope(), { ...form })
  }

  /** Adds pasted images to the report; answers the refusal text (empty when all were taken). */
  function pasteReportImages(files: File[]): string {
    const { accepted, refusal } = takePastedImages(files, images.value.length)
    images.value = [...images.value, ...accepted.map(({ file, name }) => attachmentOf(file, name))]
    pasteError.value = refusal
    if (accepted.length > 0) fieldErrors.description = ''
    return refusal
  }

  function removeReportImage(id: string): void {
    images.value = images.value.filter((image) => image.id !== id)
  }

  function followUpOf(feedbackId: string): FollowUpDraft {
    if (!followUps[feedbackId]) followUps[feedbackId] = { text: '', images: [], key: null, error: '' }
    return followUps[feedbackId]
  }

  function pasteFollowUpImages(feedbackId: string, files: File[]): string {
    const draft = followUpOf(feedbackId)
    const { accepted, refusal } = takePastedImages(files, draft.images.length)
    draft.images = [...draft.images, ...accepted.map(({ file, name }) => attachmentOf(file, name))]
    draft.error = refusal
    return refusal
  }

  function removeFollowUpImage(feedbackId: string, imageId: string): void {
    const draft = followUpOf(feedbackId)
    draft.images = draft.images.filter((image) => image.id !== imageId)
  }

  async function sendFollowUp(feedbackId: string): Promise<void> {
    if (followUpSending.value) return
    const draft = followUpOf(feedbackId)
    if (!followUpAllowed(draft.text, draft.images.length)) {
      draft.error = FOLLOW_UP_REFUSAL
      return
    }
    const own = generation
    const text = draft.text
    const sentImages = draft.images
    draft.key = followUpKey(draft.key, text, sentImages.map((image) => image.id))
    draft.error = ''
    followUpSending.value = true
    try {
      await postFeedbackMessage(feedbackId, text.trim(), draft.key.key, sentImages)
      if (own !== generation) return
      if (draft.text === text) draft.text = ''
      draft.images = draft.images.filter((image) => !sentImages.includes(image))
      draft.key = null
      await loadList()
    } catch (error) {
      if (own === generation) draft.error = messageOf(error) || '发送失败，内容已保留，请重试'
    } finally {
      followUpSending.value = false
    }
  }

  async function changeStatus(feedbackId: string, status: string): Promise<void> {
    if (statusSaving.value) return
    const own = generation
    statusSaving.value = true
    statusError.value = ''
    try {
      await setFeedbackStatus(feedbackId, status)
      if (own === generation) await loadList()
    } catch (error) {
      if (own === generation) statusError.value = messageOf(error) || '状态保存失败，请稍后重试'
    } finally {
      statusSaving.value = false
    }
  }

  function openThread(feedbackId: string): void {
    followUpOf(feedbackId)
    threadId.value = feedbackId
    statusError.value = ''
    view.value = 'thread'
  }

  watch(deps.scope, () => void open())

  return {
    view,
    form,
    images,
    fieldErrors,
    pasteError,
    saving,
    result,
    copyNotice,
    queuedCount,
    items,
    listLoading,
    listLoaded,
    listError,
    threadId,
    followUpSending,
    statusSaving,
    statusError,
    setKind,
    open,
    loadList,
    checkField,
    submitReport,
    copyResult,
    continueFeedback,
    pasteReportImages,
    removeReportImage,
    followUpOf,
    pasteFollowUpImages,
    removeFollowUpImage,
    sendFollowUp,
    changeStatus,
    openThread,
  }
}

export type FeedbackPage = ReturnType<typeof useFeedbackPage>
