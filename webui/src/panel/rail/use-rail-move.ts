// Moving the collapsed rail along its screen edge: holding the to-do tab for 400 ms grabs the
// rail, and moving the pointer more than 6 px then moves the window (only the latest position is
// applied while a move is under way); release stores the place. Alt + Arrow keys move it by 40 px.
// The window itself is moved by the docking controller, handed in as a `RailMover`.

import { ref } from 'vue'

export const RAIL_GRAB_MS = 400
export const RAIL_NUDGE_PX = 40
const MOVE_DISTANCE = 6

/** What the docking controller offers to move the collapsed window along its edge. */
export interface RailMover {
  /** Moves the window by `offset` px along its edge from where the grab began, kept inside the work area. */
  moveTo(offset: number): Promise<void>
  /** Stores the new place (`railPhysicalTop`, or `topRailOffset` in the top rail) and saves it at once. */
  finish(): Promise<void>
}

/** Runs moves one at a time; a position asked for while one runs replaces any waiting one. */
export function latestOnlyQueue(apply: (offset: number) => Promise<void>) {
  let running: Promise<void> | null = null
  let waiting: number | null = null

  async function drain(first: number): Promise<void> {
    let next: number | null = first
    while (next !== null) {
      const offset: number = next
      waiting = null
      try {
        await apply(offset)
      } catch (error) {
        console.error('rail move failed', error)
      }
      next = waiting
    }
  }

  function push(offset: number): Promise<void> {
    if (running) {
      waiting = offset
      return running
    }
    running = drain(offset).finally(() => {
      running = null
    })
    return running
  }

  /** Resolves once every asked move has been applied. */
  function idle(): Promise<void> {
    return running ?? Promise.resolve()
  }

  return { push, idle }
}

export interface RailMoveNeeds {
  mover: () => RailMover | undefined
  collapsed: () => boolean
  horizontal: () => boolean
}

export function useRailMove(needs: RailMoveNeeds) {
  const grabbed = ref(false)
  let press: { x: number; y: number; pointerId: number } | null = null
  let moving = false
  let holdTimer: ReturnType<typeof setTimeout> | null = null
  let queue: ReturnType<typeof latestOnlyQueue> | null = null
  let swallowClick = false

  function setCursor(on: boolean): void {
    const classes = document.documentElement.classList
    classes.toggle('rail-pointer-grabbing', on)
    classes.toggle('rail-pointer-horizontal', on && needs.horizontal())
  }

  function stop(): void {
    if (holdTimer !== null) clearTimeout(holdTimer)
    holdTimer = null
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', onUp)
    setCursor(false)
    grabbed.value = false
    press = null
    moving = false
  }

  /** A press on the to-do tab. */
  function onPress(event: PointerEvent): void {
    if (event.button !== 0 || !needs.collapsed() || !needs.mover()) return
    stop()
    press = { x: event.clientX, y: event.clientY, pointerId: event.pointerId }
    holdTimer = setTimeout(() => {
      holdTimer = null
      if (!press) return
      grabbed.value = true
      setCursor(true)
    }, RAIL_GRAB_MS)
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onUp)
    window.addEventListener('pointercancel', onUp)
  }

  function onMove(event: PointerEvent): void {
    if (!press || event.pointerId !== press.pointerId) return
    const offset = needs.horizontal() ? event.clientX - press.x : event.clientY - press.y
    if (!grabbed.value) {
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > MOVE_DISTANCE) stop()
      return
    }
    if (!moving && Math.abs(offset) <= MOVE_DISTANCE) return
    moving = true
    const mover = needs.mover()
    if (!mover) return
    queue ??= latestOnlyQueue((value) => mover.moveTo(value))
    void queue.push(offset)
  }

  async function onUp(event: PointerEvent): Promise<void> {
    if (!press || event.pointerId !== press.pointerId) return
    const moved = moving
    const pending = queue
    swallowClick = grabbed.value
    stop()
    queue = null
    if (!moved) return
    await pending?.idle()
    await needs.mover()?.finish()
  }

  /** Whether the press turned into a grab, so that its click must not activate the tab. */
  function consumedPress(): boolean {
    const consumed = swallowClick
    swallowClick = false
    return consumed
  }

  /** Alt + Arrow: true when the key moved the rail. */
  async function onKey(event: KeyboardEvent): Promise<boolean> {
    if (!event.altKey || !needs.collapsed()) return false
    const mover = needs.mover()
    if (!mover) return false
    const steps: Record<string, number> = needs.horizontal()
      ? { ArrowLeft: -RAIL_NUDGE_PX, ArrowRight: RAIL_NUDGE_PX }
      : { ArrowUp: -RAIL_NUDGE_PX, ArrowDown: RAIL_NUDGE_PX }
    const offset = steps[event.key]
    if (offset === undefined) return false
    event.preventDefault()
    await mover.moveTo(offset)
    await mover.finish()
    return true
  }

  return { grabbed, onPress, onKey, consumedPress, stop }
}
