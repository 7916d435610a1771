// One popup at a time: a popup announces itself when it opens, and every other open popup closes.

export const POPUP_OPEN_EVENT = 'velmora-popup-open'
export const DISMISS_POPUPS_EVENT = 'velmora-dismiss-popups'

export function announcePopupOpen(id: string): void {
  window.dispatchEvent(new CustomEvent(POPUP_OPEN_EVENT, { detail: { id } }))
}

/** Calls `close` when another popup opens, the window loses focus, or popups are dismissed; returns the removal. */
export function closeOnOtherPopup(id: string, close: () => void): () => void {
  const onOpen = (event: Event) => {
    if ((event as CustomEvent<{ id?: unknown }>).detail?.id !== id) close()
  }
  const onOther = () => close()
  window.addEventListener(POPUP_OPEN_EVENT, onOpen)
  window.addEventListener('blur', onOther)
  window.addEventListener(DISMISS_POPUPS_EVENT, onOther)
  return () => {
    window.removeEventListener(POPUP_OPEN_EVENT, onOpen)
    window.removeEventListener('blur', onOther)
    window.removeEventListener(DISMISS_POPUPS_EVENT, onOther)
  }
}
