// Progress of a to-do or step: the display styles, the stored 0..99 range and the input check shared
// by the editor and the list. Pure functions.

import type { TodoProgressStyle } from './records'

export const PROGRESS_STYLES: readonly { id: TodoProgressStyle; label: string }[] = [
  { id: 'ring', label: '完成圈细环' },
  { id: 'water', label: '水位完成圈' },
  { id: 'line', label: '进度条' },
  { id: 'capsule', label: '百分比胶囊' },
]

export function normalizeProgressStyle(value: unknown): TodoProgressStyle {
  if (value === 'segments') return 'line'
  return PROGRESS_STYLES.some((style) => style.id === value) ? (value as TodoProgressStyle) : 'ring'
}

/** Stored progress: 100 is never kept, since a finished item is `isDone` instead. */
export function clampProgressPercent(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0
  return Math.min(99, Math.max(0, Math.trunc(value)))
}

export function displayProgressPercent(item: { isDone?: unknown; progressPercent?: unknown }): number {
  return item.isDone === true ? 100 : clampProgressPercent(item.progressPercent)
}

/** Empty text when the input is a whole number 0..100, else the message to show. */
export function validateProgressInput(input: string): string {
  const text = input.trim()
  if (/^\d+$/.test(text) && Number(text) <= 100) return ''
  return '请输入 0–100 之间的整数'
}
