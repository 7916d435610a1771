// A pasted text as several to-dos: a list is split at its markers, each entry recognised with no
// choices (only what needs no confirmation takes effect), long titles spill into the notes.
import { adoptedItems } from './adopt'
import { applyRecognition } from './apply'
import { recognizeTodoText } from './recognize'
import type { PasteOptions, PastedTodo, PastedTodosResult } from './types'

export const PASTE_TEXT_LIMIT = 204_000
export const PASTE_ENTRY_LIMIT = 20
export const TITLE_LIMIT = 100
export const NOTES_LIMIT = 5000

export const PASTE_TOO_LONG = '粘贴内容过长，请分成几段后再粘贴。'
export const PASTE_TOO_MANY = `一次最多识别 ${PASTE_ENTRY_LIMIT} 条待办，请分批粘贴。`
export const PASTE_NOTES_TOO_LONG = `单条待办的详情备注最多 ${NOTES_LIMIT} 字，请分段粘贴。`
export const UNCONFIRMED_KEPT = '未确认的信息保留为文字'

const LIST_MARKER = /^(?:\d{1,2}[.、)）](?!\d)|[-*•●·][ \t\u3000])[ \t\u3000]*/

/** The entries of a list whose first line starts with a marker, markers removed; else null. */
function listEntries(text: string): string[] | null {
  const lines = text.split('\n')
  if (!LIST_MARKER.test(lines[0] as string)) return null
  const entries: string[] = []
  for (const line of lines) {
    const marker = LIST_MARKER.exec(line)
    if (marker) entries.push(line.slice(marker[0].length))
    else entries[entries.length - 1] += `\n${line}`
  }
  return entries.map((entry) => entry.trim()).filter((entry) => entry !== '')
}

function pastedTodo(entry: string, defaultDay: string | null, now: Date, options: PasteOptions): PastedTodo | { error: string } {
  const breakAt = entry.indexOf('\n')
  const recognisedPart = entry.length > TITLE_LIMIT && breakAt !== -1 ? entry.slice(0, breakAt) : entry
  const otherLines = recognisedPart === entry ? '' : entry.slice(breakAt + 1)
  const result = options.recognitionCancelled ? { items: [], issues: [] } : recognizeTodoText(recognisedPart, defaultDay, now)
  const adopted = adoptedItems(result.items, defaultDay, {})
  const applied = applyRecognition(recognisedPart, result.items, defaultDay, {}, options.keepOriginalTitle === true)
  const fullTitle = applied.title === '' ? recognisedPart.trim() : applied.title
  const title = fullTitle.slice(0, TITLE_LIMIT)
  const notes = [fullTitle.slice(TITLE_LIMIT).trim(), otherLines.trim()].filter((part) => part !== '').join('\n')
  if (notes.length > NOTES_LIMIT) return { error: PASTE_NOTES_TOO_LONG }
  const details = adopted.map((item) => item.label)
  if (notes !== '') details.push(`详情备注 ${notes.length} 字`)
  if (result.issues.length > 0 || adopted.length < result.items.length) details.push(UNCONFIRMED_KEPT)
  return { todo: { ...applied, title, notes }, title, details }
}

/**
 * null for an ordinary paste (one short entry), an error text, or the to-dos a pasted text holds.
 * `text` is the composer's input as it will be after the paste.
 */
export function parsePastedTodos(
  text: string,
  defaultDay: string | null,
  composerWasEmpty: boolean,
  now: Date,
  options: PasteOptions = {},
): PastedTodosResult {
  const normalized = text.replace(/\r\n?/g, '\n').trim()
  if (normalized.length > PASTE_TEXT_LIMIT) return { error: PASTE_TOO_LONG }
  const entries = (composerWasEmpty ? listEntries(normalized) : null) ?? (normalized === '' ? [] : [normalized])
  if (entries.length <= 1 && normalized.length <= TITLE_LIMIT) return null
  if (entries.length > PASTE_ENTRY_LIMIT) return { error: PASTE_TOO_MANY }
  const items: PastedTodo[] = []
  for (const entry of entries) {
    const todo = pastedTodo(entry, defaultDay, now, options)
    if ('error' in todo) return todo
    items.push(todo)
  }
  return { items }
}
