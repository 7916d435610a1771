// How the shell mounts the view a window's route names. The route itself is read from the page
// address by `routeWindow`, which the store also reads to know which window it runs in.

import type { WindowRoute } from '../model/window-route'

export { routeWindow, type AppView, type WindowRoute } from '../model/window-route'

/** The image preview is a bare viewer: no store, and only the theme among the page-wide services. */
export function usesStore(route: WindowRoute): boolean {
  return route.view !== 'note-image-preview'
}

/** The class the root element carries for windows whose surface differs from the panel's. */
export function rootClassOf(route: WindowRoute): string | null {
  if (route.view === 'note-image-preview') return 'note-image-preview-window'
  if (route.view !== 'app') return null
  if (route.appView === 'quick-add') return 'quick-add-window'
  if (route.appView === 'export') return 'export-window-surface'
  return null
}
