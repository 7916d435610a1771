// Keeps a drop-down menu attached to its trigger while the page moves under it, and closes it once
// the trigger is gone, disabled or scrolled out of sight.

import { placeDropdown, DEFAULT_DROPDOWN_HEIGHT } from './dropdown-placement'
import { frameTask } from './frame-task'
import { insetRect, rectOf, visualViewportRect, type Rect } from './rect'
import { setStyles } from './style-writes'

const VIEWPORT_MARGIN = 4
const MIN_WANTED = 36

function overlaps(a: Rect, b: Rect): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
}

function clipsContent(element: Element): boolean {
  const style = getComputedStyle(element)
  return [style.overflowX, style.overflowY].some((value) => value !== 'visible' && value !== '')
}

/** Whether the trigger can still be seen: inside the viewport and every clipping ancestor. */
function triggerInView(trigger: HTMLElement): boolean {
  const box = rectOf(trigger)
  if (!overlaps(box, visualViewportRect())) return false
  for (let ancestor = trigger.parentElement; ancestor && ancestor !== document.body; ancestor = ancestor.parentElement) {
    if (clipsContent(ancestor) && !overlaps(box, rectOf(ancestor))) return false
  }
  return true
}

export function attachDropdown(
  trigger: HTMLElement,
  menu: HTMLElement,
  close: () => void,
  wanted: number = DEFAULT_DROPDOWN_HEIGHT,
): () => void {
  menu.setAttribute('data-attached-dropdown', '')
  let detached = false

  function place(): void {
    if (detached) return
    if (!trigger.isConnected || !menu.isConnected || (trigger as HTMLButtonElement).disabled || !triggerInView(trigger)) {
      detach()
      close()
      return
    }
    const bounds = insetRect(visualViewportRect(), VIEWPORT_MARGIN)
    const height = Math.min(wanted, Math.max(MIN_WANTED, menu.scrollHeight))
    const spot = placeDropdown(rectOf(trigger), bounds, height)
    setStyles(menu, {
      position: 'fixed',
      left: `${spot.left}px`,
      width: `${spot.width}px`,
      'max-height': `${spot.maxHeight}px`,
      top: spot.upward ? 'auto' : `${spot.edge}px`,
      bottom: spot.upward ? `${window.innerHeight - spot.edge}px` : 'auto',
    })
  }

  const frame = frameTask(place)
  const request = () => frame.request()
  const onScroll = (event: Event) => {
    if (!(event.target instanceof Node && menu.contains(event.target))) request()
  }
  const mutations = new MutationObserver(request)
  mutations.observe(document.documentElement, { childList: true, subtree: true })
  const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(request)
  for (let element: Element | null = trigger; element; element = element.parentElement) sizes?.observe(element)
  sizes?.observe(menu)
  document.addEventListener('scroll', onScroll, true)
  window.addEventListener('resize', request)
  window.visualViewport?.addEventListener('resize', request)
  window.visualViewport?.addEventListener('scroll', request)
  document.fonts?.addEventListener?.('loadingdone', request)

  function detach(): void {
    if (detached) return
    detached = true
    frame.cancel()
    mutations.disconnect()
    sizes?.disconnect()
    document.removeEventListener('scroll', onScroll, true)
    window.removeEventListener('resize', request)
    window.visualViewport?.removeEventListener('resize', request)
    window.visualViewport?.removeEventListener('scroll', request)
    document.fonts?.removeEventListener?.('loadingdone', request)
  }

  place()
  return detach
}
