// Whether an element takes typed text: keys pressed there belong to the text, not to a shortcut.

export function isTextEntryElement(element: unknown): boolean {
  if (!(element instanceof HTMLElement)) return false
  if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true
  return element.isContentEditable || (element.getAttribute('contenteditable') ?? 'false') !== 'false'
}
