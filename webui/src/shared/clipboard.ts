// Writing plain text to the system clipboard from a user's press. The asynchronous clipboard is
// tried first; where the engine refuses it, a copy command on a hidden text area, which the press
// also permits, writes the same text. Rejects when neither wrote it.

function copyBySelection(text: string): boolean {
  const area = document.createElement('textarea')
  area.value = text
  area.setAttribute('readonly', '')
  area.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0;'
  const focused = document.activeElement as HTMLElement | null
  document.body.appendChild(area)
  area.select()
  try {
    return document.execCommand('copy')
  } catch {
    return false
  } finally {
    area.remove()
    focused?.focus?.({ preventScroll: true })
  }
}

export async function copyText(text: string): Promise<void> {
  try {
    if (!navigator.clipboard?.writeText) throw new Error('no asynchronous clipboard')
    await navigator.clipboard.writeText(text)
  } catch (failure) {
    if (!copyBySelection(text)) throw failure
  }
}
