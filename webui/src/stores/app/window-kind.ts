// Which window the store runs in, read from the page address: a note window's writes go through the
// main window, and only the main window follows theme changes made elsewhere.

import { routeWindow } from '../../model/window-route'

export function isNoteWindow(): boolean {
  return typeof window !== 'undefined' && routeWindow(window.location.search).view === 'note-window'
}

export function isMainWindow(): boolean {
  if (typeof window === 'undefined') return false
  const route = routeWindow(window.location.search)
  return route.view === 'app' && route.appView === 'main'
}
