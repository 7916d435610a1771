// A press on the rail's note list: moving more than 6 px within 220 ms pans the list; holding a
// note tab for 220 ms arms it, and moving more than 6 px after that drags it to a new place within
// its pinned group (moving more than 14 px before the hold ends cancels the drag). Clicks that
// arrive right after a drag (80 ms) or a sideways pan (300 ms) are swallowed.

import { ref, type Ref } from 'vue'
import { dropPlacement } from './rail-layout'

export const RAIL_ARM_MS = 220
const PAN_DISTANCE = 6
const ARM_CANCEL_DISTANCE = 14
const DRAG_DISTANCE = 6
const AFTER_DRAG_MS = 80
const AFTER_PAN_MS = 300
const EDGE_SCROLL_ZONE = 20
const EDGE_SCROLL_STEP = 8

export interface RailDropTarget {
  id: string
  placement: 'before' | 'after'
}

export interface RailPointerNeeds {
  list: Ref<HTMLElement | null>
  horizontal: () => boolean
  /** Whether the tab may be dragged now (mutations allowed, a note tab). */
  canDrag: (id: string) => boolean
  /** Whether `targetId` may take the dragged tab (same pinned group, not itself). */
  accepts: (draggedId: string, targetId: string) => boolean
  drop: (draggedId: string, target: RailDropTarget) => void
  /** The list scrolled or the drag moved: the clickable region must follow. */
  changed: () => void
}

export function useRailPointer(needs: RailPointerNeeds) {
  const draggingId = ref<string | null>(null)
  const armedId = ref<string | null>(null)
  const target = ref<RailDropTarget | null>(null)
  let ignoreClicksUntil = 0
  let press: { id: string | null; x: number; y: number; at: number; pointerId: number; scroll: number } | null = null
  let mode: 'pending' | 'armed' | 'pan' | 'drag' = 'pending'
  let armTimer: ReturnType<typeof setTimeout> | null = null

  function clearTimer(): void {
    if (armTimer !== null) clearTimeout(armTimer)
    armTimer = null
  }

  function reset(): void {
    clearTimer()
    press = null
    mode = 'pending'
    armedId.value = null
    draggingId.value = null
    target.value = null
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', cancel)
    window.removeEventListener('blur', cancel)
  }

  function cancel(): void {
    const wasDragging = mode === 'drag'
    reset()
    if (wasDragging) ignoreClicksUntil = performance.now() + AFTER_DRAG_MS
  }

  /** Starts watching a primary press on the list (on a tab or between tabs). */
  function onPress(event: PointerEvent, id: string | null): void {
    if (event.button !== 0 || !needs.list.value) return
    reset()
    const horizontal = needs.horizontal()
    press = {
      id,
      x: event.clientX,
      y: event.clientY,
      at: performance.now(),
      pointerId: event.pointerId,
      scroll: horizontal ? needs.list.value.scrollLeft : needs.list.value.scrollTop,
    }
    if (id !== null && needs.canDrag(id)) {
      armTimer = setTimeout(() => {
        armTimer = null
        if (mode !== 'pending' || !press) return
        mode = 'armed'
        armedId.value = press.id
      }, RAIL_ARM_MS)
    }
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onUp)
    window.addEventListener('pointercancel', cancel)
    window.addEventListener('blur', cancel)
  }

  function along(event: PointerEvent): number {
    return needs.horizontal() ? event.clientX - press!.x : event.clientY - press!.y
  }

  function onMove(event: PointerEvent): void {
    if (!press || event.pointerId !== press.pointerId) return
    const list = needs.list.value
    if (!list) return
    const distance = Math.hypot(event.clientX - press.x, event.clientY - press.y)
    if (mode === 'pending') {
      const early = performance.now() - press.at < RAIL_ARM_MS
      if (early && distance > PAN_DISTANCE) {
        clearTimer()
        mode = 'pan'
      } else if (distance > ARM_CANCEL_DISTANCE) {
        clearTimer()
        mode = 'pan'
      }
    }
    if (mode === 'pan') {
      const offset = press.scroll - along(event)
      if (needs.horizontal()) list.scrollLeft = offset
      else list.scrollTop = offset
      needs.changed()
      return
    }
    if (mode === 'armed' && distance > DRAG_DISTANCE) {
      mode = 'drag'
      draggingId.value = press.id
      armedId.value = null
    }
    if (mode === 'drag') {
      event.preventDefault()
      edgeScroll(list, event)
      target.value = findTarget(list, event)
      needs.changed()
    }
  }

  function edgeScroll(list: HTMLElement, event: PointerEvent): void {
    if (!needs.horizontal()) return
    const box = list.getBoundingClientRect()
    if (event.clientX < box.left + EDGE_SCROLL_ZONE) list.scrollLeft -= EDGE_SCROLL_STEP
    else if (event.clientX > box.right - EDGE_SCROLL_ZONE) list.scrollLeft += EDGE_SCROLL_STEP
  }

  function findTarget(list: HTMLElement, event: PointerEvent): RailDropTarget | null {
    const dragged = draggingId.value
    if (!dragged) return null
    const horizontal = needs.horizontal()
    const pointer = horizontal ? event.clientX : event.clientY
    for (const element of list.querySelectorAll<HTMLElement>('[data-rail-note-id]')) {
      const id = element.dataset.railNoteId!
      const box = element.getBoundingClientRect()
      const start = horizontal ? box.left : box.top
      const size = horizontal ? box.width : box.height
      if (pointer < start || pointer > start + size) continue
      if (id === dragged || !needs.accepts(dragged, id)) return null
      return { id, placement: dropPlacement(pointer, start, size) }
    }
    return null
  }

  function onUp(event: PointerEvent): void {
    if (!press || event.pointerId !== press.pointerId) return
    const finished = mode
    const dragged = draggingId.value
    const drop = target.value
    reset()
    if (finished === 'drag') {
      ignoreClicksUntil = performance.now() + AFTER_DRAG_MS
      if (dragged && drop) needs.drop(dragged, drop)
    } else if (finished === 'pan' && needs.horizontal()) {
      ignoreClicksUntil = performance.now() + AFTER_PAN_MS
    }
  }

  /** Whether a click arriving now belongs to a gesture that just ended. */
  function swallowsClick(): boolean {
    return performance.now() < ignoreClicksUntil
  }

  return { draggingId, armedId, target, onPress, cancel, swallowsClick }
}
