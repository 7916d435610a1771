// The quick-add window's side of its two channels to the main window: a submission, sent again
// under the same id when the user resends it unchanged after a time-out (the main window applies
// each id once), and the tag changes made from the card.

import { newRequestId, sendWindowRequest, WINDOW_EVENTS } from '../window-requests'
import type { QuickAddRequest, QuickAddResult, QuickAddTagCommand, QuickAddTagResult } from '../window-requests/payloads'
import type { EffectiveValues } from '../model/quick-add'

export const QUICK_ADD_REPLY_TIMEOUT_MS = 6000
export const QUICK_ADD_NO_REPLY = '主面板暂未响应，可直接重试'

/** A submission without its id: what decides whether a resend is the same submission. */
export type QuickAddContent = Omit<QuickAddRequest, 'requestId'>

export function quickAddContent(values: EffectiveValues, notes: string, stepTitles: readonly string[]): QuickAddContent {
  return {
    title: values.title,
    titleReferences: values.titleReferences,
    notes,
    stepTitles: stepTitles.map((title) => title.trim()).filter((title) => title !== ''),
    dueDate: values.dueDate,
    ...(values.scheduleHasTime ? { scheduleHasTime: true as const } : {}),
    dueEndDate: values.dueEndDate,
    remindAt: values.remindAt,
    priority: values.priority,
    tagIds: values.tagIds,
    tagNames: values.tagNames,
    repeatRule: values.repeatRule,
    ...(values.keepComposerSchedule ? { keepComposerSchedule: true as const } : {}),
  }
}

/** A submission that got no answer: sent again unchanged, it keeps its id. */
export interface UnansweredSubmission {
  requestId: string
  content: string
}

export function submissionId(content: QuickAddContent, unanswered: UnansweredSubmission | null): string {
  return unanswered !== null && unanswered.content === JSON.stringify(content) ? unanswered.requestId : newRequestId()
}

export function sendQuickAddRequest(content: QuickAddContent, requestId: string, scope: string): Promise<QuickAddResult> {
  return sendWindowRequest<QuickAddResult>(content, {
    request: WINDOW_EVENTS.quickAddRequest,
    reply: WINDOW_EVENTS.quickAddResult,
    id: requestId,
    scope,
    timeoutMs: QUICK_ADD_REPLY_TIMEOUT_MS,
    timeoutMessage: QUICK_ADD_NO_REPLY,
  })
}

/** Tag requests have no time-out: the main window always answers. */
export function sendQuickAddTagRequest(command: QuickAddTagCommand, scope: string, requestId = newRequestId()): Promise<QuickAddTagResult> {
  return sendWindowRequest<QuickAddTagResult>({ command }, {
    request: WINDOW_EVENTS.quickAddTagRequest,
    reply: WINDOW_EVENTS.quickAddTagResult,
    id: requestId,
    scope,
  })
}
