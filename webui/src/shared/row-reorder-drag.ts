// Reordering rows by pressing and holding one, then dragging it over the others. A press arms the
// drag; it starts after 250 ms unless the pointer wandered more than 6 px first, so a plain click or a
// scroll gesture never turns into a drag.

import { nextTick, onBeforeUnmount, ref, type Ref } from 'vue'
import { verticalScroller } from './frame-task'
import { prefersReducedMotion } from './reduced-motion'

export type DropPosition = 'before' | 'after'
export type RowDragState = 'arming' | 'dragging' | DropPosition | null

export interface RowDragPreview {
  start(row: HTMLElement): void
  move(dx: number, dy: number): void
  stop(): void
}

export interface RowReorderOptions {
  reorder: (draggedId: string, targetId: string, position: DropPosition) => void
  canDrop?: (draggedId: string, targetId: string) => boolean
  preview?: RowDragPreview | null
  rowSelector?: string
  listSelector?: string
  idAttribute?: string
}

export interface RowReorderDrag {
  start(event: PointerEvent, id: string): void
  state(id: string): RowDragState
  offsetY: Ref<number>
  /** True while clicks that follow a drag are to be ignored. */
  suppressClick(): boolean
  draggingId: Ref<string | null>
  cancel(): void
}

export const ARM_DELAY_MS = 250
export const ARM_SLOP_PX = 6
export const CLICK_SUPPRESS_MS = 350
const EDGE_PX = 32
const EDGE_STEP_PX = 12
const SLIDE = { duration: 180, easing: 'cubic-bezier(.2,.8,.2,1)' }
const NOT_DRAGGABLE = 'button, textarea, select, a, [contenteditable]:not([contenteditable="false"])'
const DRAGGING_CLASS = 'todo-pointer-dragging'

function isMac(): boolean {
  return typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform)
}

interface Session {
  pointerId: number
  row: HTMLElement
  list: HTMLElement
  scroller: HTMLElement | null
  startX: number
  startY: number
  timer: ReturnType<typeof setTimeout> | null
  dragging: boolean
}

export function useRowReorderDrag(options: RowReorderOptions): RowReorderDrag {
  const rowSelector = options.rowSelector ?? '[data-step-id]'
  const listSelector = options.listSelector ?? '[data-step-list]'
  const idAttribute = options.idAttribute ?? 'data-step-id'
  const canDrop = options.canDrop ?? (() => true)

  const armingId = ref<string | null>(null)
  const draggingId = ref<string | null>(null)
  const target = ref<{ id: string; position: DropPosition } | null>(null)
  const offsetY = ref(0)
  let session: Session | null = null
  let suppressUntil = 0

  function rowsOf(list: HTMLElement): HTMLElement[] {
    return Array.from(list.querySelectorAll<HTMLElement>(rowSelector)).filter((row) => row.closest(listSelector) === list)
  }

  function suppressClicks(): void {
    suppressUntil = Date.now() + CLICK_SUPPRESS_MS
  }

  function onClickCapture(event: MouseEvent): void {
    if (Date.now() < suppressUntil) {
      event.preventDefault()
      event.stopPropagation()
    }
  }

  function finish(): void {
    const current = session
    session = null
    if (current?.timer) clearTimeout(current.timer)
    if (current?.dragging) {
      options.preview?.stop()
      document.documentElement.classList.remove(DRAGGING_CLASS)
      if (current.row.hasPointerCapture?.(current.pointerId)) current.row.releasePointerCapture(current.pointerId)
    }
    armingId.value = null
    draggingId.value = null
    target.value = null
    offsetY.value = 0
    window.removeEventListener('pointermove', onMove, true)
    window.removeEventListener('pointerup', onUp, true)
    window.removeEventListener('pointercancel', onCancelEvent, true)
    window.removeEventListener('blur', onCancelEvent)
    window.removeEventListener('keydown', onKey, true)
  }

  function cancel(): void {
    if (session?.dragging) suppressClicks()
    finish()
  }

  function beginDragging(): void {
    const current = session
    if (!current) return
    current.timer = null
    current.dragging = true
    draggingId.value = armingId.value
    armingId.value = null
    options.preview?.start(current.row)
    current.row.setPointerCapture?.(current.pointerId)
    document.documentElement.classList.add(DRAGGING_CLASS)
  }

  function autoScroll(current: Session, y: number): void {
    const scroller = current.scroller
    if (!scroller || current.list.closest('.calendar-view')) return
    const box = scroller.getBoundingClientRect()
    if (y < box.top + EDGE_PX) scroller.scrollTop -= EDGE_STEP_PX
    else if (y > box.bottom - EDGE_PX) scroller.scrollTop += EDGE_STEP_PX
  }

  function findTarget(current: Session, y: number): void {
    const dragged = draggingId.value!
    for (const row of rowsOf(current.list)) {
      const box = row.getBoundingClientRect()
      if (y < box.top || y >= box.bottom) continue
      const id = row.getAttribute(idAttribute)
      target.value =
        id && id !== dragged && canDrop(dragged, id)
          ? { id, position: y < box.top + box.height / 2 ? 'before' : 'after' }
          : null
      return
    }
    target.value = null
  }

  function onMove(event: PointerEvent): void {
    const current = session
    if (!current || event.pointerId !== current.pointerId) return
    const dx = event.clientX - current.startX
    const dy = event.clientY - current.startY
    if (!current.dragging) {
      if (Math.hypot(dx, dy) > ARM_SLOP_PX) finish()
      return
    }
    event.preventDefault()
    offsetY.value = dy
    options.preview?.move(dx, dy)
    autoScroll(current, event.clientY)
    findTarget(current, event.clientY)
  }

  function onUp(event: PointerEvent): void {
    const current = session
    if (!current || event.pointerId !== current.pointerId) return
    if (!current.dragging) return finish()
    suppressClicks()
    const dragged = draggingId.value!
    const drop = target.value
    const list = current.list
    finish()
    if (!drop) return
    const before = new Map(rowsOf(list).map((row) => [row.getAttribute(idAttribute), row.getBoundingClientRect().top]))
    options.reorder(dragged, drop.id, drop.position)
    if (prefersReducedMotion()) return
    void nextTick(() => {
      for (const row of rowsOf(list)) {
        const old = before.get(row.getAttribute(idAttribute))
        if (old === undefined) continue
        const delta = old - row.getBoundingClientRect().top
        if (Math.abs(delta) >= 1) {
          row.animate?.([{ transform: `translateY(${delta}px)` }, { transform: 'translateY(0)' }], SLIDE)
        }
      }
    })
  }

  function onCancelEvent(): void {
    cancel()
  }

  function onKey(event: KeyboardEvent): void {
    if (event.key === 'Escape') cancel()
  }

  function start(event: PointerEvent, id: string): void {
    if (event.button !== 0 || (event.ctrlKey && isMac())) return
    const pressed = event.target instanceof Element ? event.target : null
    if (!pressed || pressed.closest(NOT_DRAGGABLE)) return
    const row = pressed.closest<HTMLElement>(rowSelector)
    const list = row?.closest<HTMLElement>(listSelector)
    if (!row || !list) return
    finish()
    if (!(pressed instanceof HTMLInputElement)) event.preventDefault()
    session = {
      pointerId: event.pointerId,
      row,
      list,
      scroller: verticalScroller(list),
      startX: event.clientX,
      startY: event.clientY,
      timer: setTimeout(beginDragging, ARM_DELAY_MS),
      dragging: false,
    }
    armingId.value = id
    window.addEventListener('pointermove', onMove, true)
    window.addEventListener('pointerup', onUp, true)
    window.addEventListener('pointercancel', onCancelEvent, true)
    window.addEventListener('blur', onCancelEvent)
    window.addEventListener('keydown', onKey, true)
  }

  function state(id: string): RowDragState {
    if (armingId.value === id) return 'arming'
    if (draggingId.value === id) return 'dragging'
    return target.value?.id === id ? target.value.position : null
  }

  window.addEventListener('click', onClickCapture, true)
  onBeforeUnmount(() => {
    finish()
    window.removeEventListener('click', onClickCapture, true)
  })

  return { start, state, offsetY, suppressClick: () => Date.now() < suppressUntil, draggingId, cancel }
}
