// The controller's view of its own page in the running window: viewport, rail, renders, events.

import { railTabBoxes, sideRail } from '../region/rail-dom'
import type { DockingPage } from './types'

const RAIL_WIDTH_VARIABLE = '--reading-side-rail-width'
const LAYOUT_WIDTH_VARIABLE = '--rail-layout-panel-width'
const LAYOUT_PENDING_ATTRIBUTE = 'data-rail-layout-pending'

export function documentPage(): DockingPage {
  const root = document.documentElement
  return {
    viewportWidth: () => window.innerWidth,
    viewportHeight: () => window.innerHeight,
    devicePixelRatio: () => window.devicePixelRatio || 1,
    railTabRects: () => railTabBoxes(),
    railBox: () => sideRail()?.getBoundingClientRect() ?? null,
    nextRender: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
    setRailWidthStyle: (width) => {
      if (width === null) root.style.removeProperty(RAIL_WIDTH_VARIABLE)
      else root.style.setProperty(RAIL_WIDTH_VARIABLE, `${width}px`)
    },
    setLayoutPending: (panelWidth) => {
      if (panelWidth === null) {
        root.style.removeProperty(LAYOUT_WIDTH_VARIABLE)
        root.removeAttribute(LAYOUT_PENDING_ATTRIBUTE)
      } else {
        root.style.setProperty(LAYOUT_WIDTH_VARIABLE, `${panelWidth}px`)
        root.setAttribute(LAYOUT_PENDING_ATTRIBUTE, '')
      }
    },
    dispatch: (event, detail) => window.dispatchEvent(new CustomEvent(event, { detail })),
    listen: (event, handler) => {
      const listener = (e: Event): void => handler((e as CustomEvent).detail)
      window.addEventListener(event, listener)
      return () => window.removeEventListener(event, listener)
    },
  }
}
