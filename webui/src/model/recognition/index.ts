// The composer's recogniser: schedule, reminder, priority, repeat and tags in one sentence, the
// items that take effect, the title that remains, and pasted lists.
export * from './types'
export { adoptedItems, isChosen } from './adopt'
export { applyRecognition } from './apply'
export { recognizeTodoText } from './recognize'
export {
  NOTES_LIMIT,
  PASTE_ENTRY_LIMIT,
  PASTE_NOTES_TOO_LONG,
  PASTE_TEXT_LIMIT,
  PASTE_TOO_LONG,
  PASTE_TOO_MANY,
  parsePastedTodos,
  TITLE_LIMIT,
  UNCONFIRMED_KEPT,
} from './paste'
export { PRIORITY_NAMES } from './texts'
