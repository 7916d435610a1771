// Moving a floating bar by dragging it after a short hold: a press that moves first is a normal press
// (selecting text, clicking a button), a press held still for a moment picks the bar up. The bar
// stays inside its bounds (the panel).

import { onBeforeUnmount, ref, type Ref } from 'vue'

export const HOLD_MS = 200
export const HOLD_CANCEL_DISTANCE = 6

export interface Offset {
  x: number
  y: number
}

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

/** The offset closest to `wanted` that keeps `home` (the bar at offset zero) inside `bounds`. */
export function clampOffset(wanted: Offset, home: Box, bounds: Box): Offset {
  const clamp = (value: number, low: number, high: number) => (high < low ? low : Math.min(Math.max(value, low), high))
  return {
    x: clamp(wanted.x, bounds.left - home.left, bounds.right - home.right),
    y: clamp(wanted.y, bounds.top - home.top, bounds.bottom - home.bottom),
  }
}

export function useHoldDrag(bar: Ref<HTMLElement | null>, bounds: () => Box | null) {
  const offset = ref<Offset>({ x: 0, y: 0 })
  const dragging = ref(false)
  let stop: (() => void) | null = null

  function onPointerDown(event: PointerEvent): void {
    const element = bar.value
    if (event.button !== 0 || !element || (event.target instanceof Element && event.target.closest('input, button'))) return
    stop?.()
    const startX = event.clientX
    const startY = event.clientY
    const base = { ...offset.value }
    const rect = element.getBoundingClientRect()
    const home = { left: rect.left - base.x, top: rect.top - base.y, right: rect.right - base.x, bottom: rect.bottom - base.y }
    const timer = setTimeout(() => (dragging.value = true), HOLD_MS)

    const move = (moved: PointerEvent) => {
      const dx = moved.clientX - startX
      const dy = moved.clientY - startY
      if (!dragging.value) {
        if (Math.hypot(dx, dy) > HOLD_CANCEL_DISTANCE) end()
        return
      }
      moved.preventDefault()
      const area = bounds()
      const wanted = { x: base.x + dx, y: base.y + dy }
      offset.value = area ? clampOffset(wanted, home, area) : wanted
    }
    const end = () => {
      clearTimeout(timer)
      dragging.value = false
      window.removeEventListener('pointermove', move)
      window.removeEventListener('pointerup', end)
      window.removeEventListener('pointercancel', end)
      stop = null
    }
    window.addEventListener('pointermove', move)
    window.addEventListener('pointerup', end)
    window.addEventListener('pointercancel', end)
    stop = end
  }

  onBeforeUnmount(() => stop?.())
  return { offset, dragging, onPointerDown }
}
