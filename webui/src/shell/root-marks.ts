// Marks on the root element, set before anything mounts so the first paint already has the
// window's surface and platform styling.

import { rootClassOf, type WindowRoute } from './route'

export function applyRootMarks(root: HTMLElement, route: WindowRoute, mac: boolean): void {
  if (mac) root.dataset.platform = 'mac'
  const rootClass = rootClassOf(route)
  if (rootClass) root.classList.add(rootClass)
}
