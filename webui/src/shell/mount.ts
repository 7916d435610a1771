// Loads the view of the window's route and mounts it, with the store plug-in and the app-wide prompt
// where the view has a store. The views come from the caller (views/entry-views.ts), as separate
// chunks so that a small window does not load the panel.

import { createApp, h, type App, type Component } from 'vue'
import { createPinia } from 'pinia'
import { settingsSnapshotChannel, useSnapshotChannel } from '../bridge'
import { useAppStore } from '../stores/app'
import PromptDialog from './PromptDialog.vue'
import { startMainLifecycle } from './main-lifecycle'
import { confirmAction, showNotice } from './prompt'
import { usesStore, type WindowRoute } from './route'
import { reportSettingsWindowStartupFailure, showNoteWindowStartupFailure } from './startup-failure'

type ViewModule = { default: Component }
export type ViewLoaders = Record<WindowRoute['view'], () => Promise<ViewModule>>

function propsOf(route: WindowRoute): Record<string, unknown> {
  switch (route.view) {
    case 'note-window':
      return { noteId: route.noteId }
    case 'settings':
      return { page: route.page, attempt: route.attempt }
    case 'app':
      return { view: route.appView }
    case 'note-image-preview':
      return {}
  }
}

/** Mounts the route's view into `target`; answers the mounted app, or null when the view failed to start. */
export async function mountWindow(route: WindowRoute, target: Element, loaders: ViewLoaders): Promise<App | null> {
  try {
    const view = (await loaders[route.view]()).default
    const props = propsOf(route)
    const app = usesStore(route) ? createApp({ render: () => [h(view, props), h(PromptDialog)] }) : createApp(view, props)
    if (usesStore(route)) {
      // The settings window holds no data of its own: its store loads and saves through the main window.
      if (route.view === 'settings') useSnapshotChannel(settingsSnapshotChannel)
      const pinia = createPinia()
      app.use(pinia)
      // The store's refusals (read-only account, data transfer running) reach the user as notices,
      // and its questions through the confirm dialog.
      const store = useAppStore(pinia)
      store.onNotice((message) => void showNotice(message))
      store.registerConfirmDialog((message, accept) => confirmAction(message, accept))
      if (route.view === 'app' && route.appView === 'main') startMainLifecycle(store)
    }
    app.mount(target)
    return app
  } catch (error) {
    if (route.view === 'note-window') await showNoteWindowStartupFailure(error)
    else if (route.view === 'settings') await reportSettingsWindowStartupFailure(route.attempt, error)
    else console.error('renderer startup', error)
    return null
  }
}
