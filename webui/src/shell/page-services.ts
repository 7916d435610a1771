// The services every page installs before its view mounts: the default theme, the themed drop-down
// for native selects, and (except in the bare image preview) reading preferences, in-app shortcuts
// and the panel opacity.

import { applyTheme, installReadingListener, listenOpacity } from '../appearance'
import { installInAppShortcuts } from '../shortcuts'
import type { WindowRoute } from './route'
import { themedNativeSelect } from './themed-select'

export function installPageServices(route: WindowRoute): void {
  // Every window starts on the default theme without remembering it; the store applies the saved one once loaded.
  applyTheme('warm-order', false)
  themedNativeSelect()
  if (route.view === 'note-image-preview') return
  installReadingListener()
  installInAppShortcuts()
  try {
    listenOpacity()
  } catch (error) {
    // The panel simply stays opaque.
    console.warn('opacity listener', error)
  }
}
