// Wrappers of the commands that open and feed the quick-add, calendar and to-do editor windows.

import { inShellOr, invoke, isInsideShell, listen } from './native'
import { isMacPlatform } from './platform'
import { withTimeout } from './timeout'

export const QUICK_ADD_TIMEOUT_MESSAGE = '快速添加窗口响应超时，请重试'
export const CALENDAR_FIXED_KEY = 'velmora-calendar-fixed'
export const CALENDAR_BOUNDS_KEY = 'velmora-calendar-bounds'

export interface CalendarBounds {
  x: number
  y: number
  width: number
  height: number
}

/** Building the quick-add window on macOS may wait for the window server; elsewhere it is quick. */
export function quickAddTimeoutMs(mac = isMacPlatform()): number {
  return mac ? 10_000 : 3000
}

export async function showQuickAdd(): Promise<void> {
  await inShellOr(
    () => null,
    () => withTimeout(invoke<null>('show_quick_add'), quickAddTimeoutMs(), QUICK_ADD_TIMEOUT_MESSAGE),
  )
}

function storedValue(storage: Storage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null
  } catch {
    return null
  }
}

function pageStorage(): Storage | undefined {
  return typeof localStorage === 'undefined' ? undefined : localStorage
}

/**
 * The calendar bounds remembered by the page, or null when the stored text is not a sane rectangle:
 * whole numbers, a size between 0 and 20,000 exclusive, and a position within 100,000 of the origin.
 */
export function readCalendarBounds(storage: Storage | undefined = pageStorage()): CalendarBounds | null {
  const text = storedValue(storage, CALENDAR_BOUNDS_KEY)
  if (text === null) return null
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return null
  }
  if (typeof value !== 'object' || value === null) return null
  const { x, y, width, height } = value as Record<string, unknown>
  const whole = (n: unknown): n is number => Number.isSafeInteger(n)
  if (!whole(x) || !whole(y) || !whole(width) || !whole(height)) return null
  if (width <= 0 || width >= 20_000 || height <= 0 || height >= 20_000) return null
  if (Math.abs(x) >= 100_000 || Math.abs(y) >= 100_000) return null
  return { x, y, width, height }
}

/**
 * The stored pinned-calendar preference. Not guarded: it is asked also outside the shell, where it
 * rejects, because a preview has no pinned calendar to restore.
 */
export function calendarFixedPreference(storage: Storage | undefined = pageStorage()): Promise<boolean> {
  const legacyEnabled = storedValue(storage, CALENDAR_FIXED_KEY) === 'true'
  return invoke<boolean>('calendar_fixed_preference', { legacyEnabled })
}

/** Asks for the pinned preference first (the native side settles the calendar's layer with it), then shows the window. */
export async function showCalendarWindow(activate = true, storage: Storage | undefined = pageStorage()): Promise<void> {
  await inShellOr(
    () => null,
    async () => {
      await calendarFixedPreference(storage)
      return invoke<null>('show_calendar_window', { bounds: readCalendarBounds(storage), activate })
    },
  )
}

export async function showTodoEditor(payload: unknown): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('show_todo_editor', { payloadJson: JSON.stringify(payload) }))
}

export async function updateTodoEditor(payload: unknown): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('update_todo_editor', { payloadJson: JSON.stringify(payload) }))
}

/** The payload the main window sent last, or null when there is none. */
export function getTodoEditorPayload<T = unknown>(): Promise<T | null> {
  return inShellOr(() => null, () => invoke<T | null>('get_todo_editor_payload'))
}

export async function recordTodoEditorStage(stage: string): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('record_todo_editor_stage', { stage }))
}

export async function hideTodoEditor(keepMainOpen = false): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('hide_todo_editor', { keepMainOpen }))
}

export async function releaseTodoEditorCloseGrace(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('release_todo_editor_close_grace'))
}

/** The calendar page tells the native side it can be shown. */
export async function calendarWindowReady(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('calendar_window_ready'))
}

/** The quick-add page has loaded; the native side shows the window only after this. */
export async function quickAddReady(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('quick_add_ready'))
}

/** Closes the quick-add window; the native side destroys it, so the next opening starts afresh. */
export async function hideQuickAdd(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('hide_quick_add'))
}

/** The quick-add window was shown again by an opening. */
export function onQuickAddReset(handler: () => void): () => void {
  return listen('quick-add-reset', () => handler())
}

/** The work area's height of the calling window's display, in logical points; null when unknown. */
export async function workAreaHeight(): Promise<number | null> {
  if (!isInsideShell()) return typeof window === 'undefined' ? null : window.screen.availHeight
  const monitor = await invoke<{ scaleFactor: number; workArea: { size: { height: number } } } | null>('plugin:window|current_monitor')
  if (!monitor || !(monitor.scaleFactor > 0)) return null
  return monitor.workArea.size.height / monitor.scaleFactor
}
