// The review of a pasted list before its to-dos are created: the dialog's words, whether what the
// review was made for still holds when the user confirms, and adding the entries so the first one
// ends on top.

import type { PastedTodo } from '../../model/recognition'

export interface PasteReviewTexts {
  title: string
  message: string
  accept: string
}

export function pasteReviewTexts(count: number): PasteReviewTexts {
  return {
    title: '粘贴待办预览',
    message: count > 1 ? `识别到 ${count} 条待办，请核对后创建。` : '超出标题长度的文字将放入详情备注。',
    accept: `创建 ${count} 条待办`,
  }
}

/** Everything a reviewed paste was made for; a change of any of them makes the review stale. */
export interface PasteContext {
  input: string
  accountScope: string
  categoryId: string | null
  boardScope: string
  listId: string | null
  defaultDay: string | null
}

export function samePasteContext(a: PasteContext, b: PasteContext): boolean {
  return (Object.keys(a) as (keyof PasteContext)[]).every((key) => a[key] === b[key])
}

export const PASTE_STALE_TITLE = '待办未创建'
export const PASTE_STALE_MESSAGE = '输入或当前列表已改变，请重新粘贴。'
export const PASTE_REMINDER_PAST_MESSAGE = '预览中的提醒时间已过，请重新粘贴或修改时间。'
export const PASTE_FAILED_TITLE = '待办创建未完成'
export const PASTE_ERROR_TITLE = '无法粘贴待办'
const LIST_UNAVAILABLE_MESSAGE = '当前列表暂时无法添加待办，请稍后重试。'

/** Whether a reminder of the preview is no longer in the future (local reminder times). */
export function hasPastReminder(items: readonly PastedTodo[], now: Date): boolean {
  return items.some((item) => item.todo.remindAt !== null && new Date(item.todo.remindAt).getTime() <= now.getTime())
}

/**
 * Adds the entries from the last to the first, so the first ends on top, and stops at the first
 * refusal. Answers how many were added.
 */
export function addPastedTodos(items: readonly PastedTodo[], add: (item: PastedTodo) => boolean): number {
  let added = 0
  for (let index = items.length - 1; index >= 0; index -= 1) {
    if (!add(items[index]!)) break
    added += 1
  }
  return added
}

/** The notice after a partial creation: the entries added are the last ones of the list. */
export function pasteFailureMessage(added: number, total: number, lastError: string): string {
  if (added > 0) return `已创建列表中的后 ${added} 条，剩余 ${total - added} 条请重试。`
  return lastError !== '' ? lastError : LIST_UNAVAILABLE_MESSAGE
}
