// The texts of the editor window that follow from its state. Pure.

import { pad2 } from '../../model/days'

export const TITLE_LIMIT = 100
/** Performance mark: the frame after a payload's content was laid out. */
export const EDITOR_PAINTED_MARK = 'velmora-editor-painted'
export const LOADING_TEXT = '正在准备编辑内容…'
export const LOAD_FAILED_TEXT = '编辑内容未能载入'
export const LOAD_FAILED_ACTION = '关闭后重试'
export const CLOSE_FAILED_PREFIX = '关闭前保存失败：'

export function headerTitle(isStep: boolean, viewing: boolean): string {
  if (viewing) return isStep ? '查看子任务' : '查看待办'
  return isStep ? '编辑子任务' : '编辑待办'
}

export function autosaveHint(saveShortcut: string): string {
  return `编辑内容自动保存，也可通过 ${saveShortcut} 手动保存`
}

export function closeLabel(viewing: boolean): string {
  return viewing ? '关闭查看窗口' : '关闭编辑窗口'
}

/** "<n>/<limit>", led by "已达上限 " at the limit. */
export function counterText(length: number, limit: number): string {
  return `${length >= limit ? '已达上限 ' : ''}${length}/${limit}`
}

/** HH:MM:SS, 24-hour. */
function clock(at: number): string | null {
  const date = new Date(at)
  if (Number.isNaN(date.getTime())) return null
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}`
}

export interface SaveState {
  pending: boolean
  /** The main window's save failed (the last error it reported). */
  failed: boolean
  /** Milliseconds of the last confirmed save, or null. */
  savedAt: number | null
}

/** The save status line; empty while viewing. */
export function saveStatusText(state: SaveState, viewing: boolean): string {
  if (viewing) return ''
  if (state.pending && state.failed) return '保存失败，正在重试'
  if (state.pending) return '保存中...'
  const time = state.savedAt === null ? null : clock(state.savedAt)
  return time ? `已保存 ${time}` : '已加载最新内容'
}

/** The record's save time: `updatedAt`, else `createdAt`; null when neither is a time. */
export function recordSavedAt(record: { updatedAt?: unknown; createdAt?: unknown }): number | null {
  for (const value of [record.updatedAt, record.createdAt]) {
    if (typeof value !== 'string' || value === '') continue
    const at = new Date(value).getTime()
    if (Number.isFinite(at)) return at
  }
  return null
}
