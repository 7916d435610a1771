// The docking controller's port onto the running shell: the dock commands and the main window's
// own operations. Physical positions are set through the window's scale factor.

import {
  autoCollapseWindow,
  configureWindowPolicy,
  dockWindow,
  isInsideShell,
  listen,
  setWindowMinSize,
  setWindowPosition,
  setWindowSize,
  widgetMetrics,
  windowInnerSize,
  windowIsVisible,
  windowOuterSize,
  windowScaleFactor,
} from '../../bridge'
import type { DockingEvent, DockingPort } from './types'

const MAIN = 'main'

function onPageResize(handler: () => void): () => void {
  window.addEventListener('resize', handler)
  return () => window.removeEventListener('resize', handler)
}

/** The port of the running shell, or null outside it. */
export function nativeDockingPort(): DockingPort | null {
  if (!isInsideShell()) return null
  return {
    configureWindowPolicy: (policy) => configureWindowPolicy(policy),
    widgetMetrics: () => widgetMetrics(MAIN),
    dockWindow: (request) => dockWindow(request),
    autoCollapseWindow: (enabled) => autoCollapseWindow(enabled, MAIN),
    scaleFactor: () => windowScaleFactor(),
    outerSize: () => windowOuterSize(),
    innerSize: () => windowInnerSize(),
    setSize: (size) => setWindowSize(size.width, size.height),
    setMinSize: (size) => setWindowMinSize(size),
    setPosition: (left, top) => setWindowPosition(left, top),
    setPhysicalPosition: async (left, top) => {
      const scale = await windowScaleFactor()
      await setWindowPosition(left / scale, top / scale)
    },
    isVisible: () => windowIsVisible(),
    onEvent: (event: DockingEvent, handler) => {
      // The shell reports no plain moves of the window; moves it makes itself end in "move finished".
      if (event === 'window-moved') return () => undefined
      if (event === 'window-resized') return onPageResize(handler)
      return listen(event, () => handler())
    },
  }
}
