// The rail's side of the tab-width resize, for its component: the drag with reactive state, the
// window-level pointer listeners of a running drag, and the attributes its elements carry.

import { onBeforeUnmount, reactive } from 'vue'
import { currentDockingController } from '../docking/current'
import { RailWidthDrag, type RailWidthContext, type RailWidthState } from './rail-width-drag'
import { RAIL_WIDTH_MIN } from './rules'

export const RAIL_PREVIEW_HIDDEN_ATTRIBUTE = 'data-rail-preview-hidden'
export const RAIL_WIDTH_HANDLE_LABEL = '调整侧边页签宽度'

/**
 * Without a resize operation of its own, the rail resizes through the page's docking controller
 * while there is one (in the fixed width mode).
 */
export function useRailWidth(context: RailWidthContext) {
  const state = reactive<RailWidthState>({ previewShown: false, hiddenKey: null, applying: false })
  const withController: RailWidthContext = Object.create(context, {
    resize: {
      get: () => {
        if (context.resize) return context.resize
        const controller = currentDockingController.value
        return controller ? (width: number) => controller.setSideRailWidth(width) : undefined
      },
    },
  })
  const drag = new RailWidthDrag(withController, state)

  const onMove = (event: PointerEvent) => drag.pointerMove(event)
  const onUp = (event: PointerEvent) => {
    stopListening()
    void drag.pointerUp(event)
  }
  const onCancel = (event: PointerEvent) => {
    stopListening()
    void drag.pointerCancel(event)
  }
  function stopListening(): void {
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', onCancel)
  }

  /** For the `pointerdown` of an edge handle (`rail-width-edge`) of the tab `key`. */
  function onEdgePointerDown(event: PointerEvent, key: string): void {
    const element = (event.currentTarget as HTMLElement | null)?.closest<HTMLElement>('[data-rail-width-key]')
    if (!element) return
    drag.pointerDown(event, key, element)
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onUp)
    window.addEventListener('pointercancel', onCancel)
  }

  /** The attributes of a marked element: hidden behind the preview while it shows. */
  function elementAttributes(key: string): Record<string, string | undefined> {
    return { 'data-rail-width-key': key, [RAIL_PREVIEW_HIDDEN_ATTRIBUTE]: drag.hidden(key) ? '' : undefined }
  }

  /** The attributes of the to-do tab's width handle, a vertical separator. */
  function handleAttributes(element?: HTMLElement | null): Record<string, string | number> {
    return {
      class: 'rail-width-handle',
      role: 'separator',
      tabindex: 0,
      'aria-orientation': 'vertical',
      'aria-label': RAIL_WIDTH_HANDLE_LABEL,
      'aria-valuemin': RAIL_WIDTH_MIN,
      'aria-valuemax': drag.keyboardMaximum,
      'aria-valuenow': Math.round(drag.currentWidth('todo', element)),
    }
  }

  onBeforeUnmount(stopListening)

  return {
    state,
    drag,
    onEdgePointerDown,
    elementAttributes,
    handleAttributes,
    onHandleKeydown: (event: KeyboardEvent, element?: HTMLElement | null) => drag.keyDown(event, 'todo', element),
    onTabKeydown: (event: KeyboardEvent, key: string, element?: HTMLElement | null) =>
      drag.keyDown(event, key, element, true),
  }
}
