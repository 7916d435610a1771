// A part of the main window that wants the settings window open on a page asks the panel, which
// runs the one settings launch (final save, panel hold, ready wait) for it.

export const OPEN_SETTINGS_EVENT = 'velmora-open-settings'

export function requestSettingsPage(page: string): void {
  window.dispatchEvent(new CustomEvent<{ page: string }>(OPEN_SETTINGS_EVENT, { detail: { page } }))
}

export function onSettingsPageRequested(handler: (page: string) => void): () => void {
  const listener = (event: Event): void => {
    const page = (event as CustomEvent<{ page?: unknown }>).detail?.page
    if (typeof page === 'string') handler(page)
  }
  window.addEventListener(OPEN_SETTINGS_EVENT, listener)
  return () => window.removeEventListener(OPEN_SETTINGS_EVENT, listener)
}
