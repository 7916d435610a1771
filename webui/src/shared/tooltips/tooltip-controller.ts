// The behaviour of the page's one hint label: which element it belongs to, when it shows and where.
// Every trigger is a document listener in the capture phase, so components need nothing but markup.

import { nextTick, reactive } from 'vue'
import {
  adoptTitle,
  hintCandidate,
  hintText,
  isDisabledElement,
  isHintSuppressed,
  isHoverOnly,
  isMenuOption,
  isPointerIntent,
  isTaskTitle,
  isUserIntent,
  taskTitleFits,
} from './hint-source'
import { TOOLTIP_TEXT } from './markers'
import { fullTitleBounds, fullTitleLimits, hintBounds, placeFullTitle, placeHint, type Box } from './placement'

export const TOOLTIP_DELAY_MS = 280
export const WINDOW_OPERATION_EVENT = 'velmora-window-operation'
export const CALENDAR_DESKTOP_HOVER_EVENT = 'calendar-desktop-hover'
const PROXY_MARK = 'calendar-proxy-hover'
const COLLAPSED_RAIL = '.app-shell.collapsed .side-rail'
const NAVIGATION_KEYS = new Set(['Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'])

export interface TooltipState {
  text: string
  visible: boolean
  /** False until the label has been measured and placed after its render. */
  placed: boolean
  left: number
  top: number
  maxWidth: number | null
  maxHeight: number | null
  fullTitle: boolean
}

export interface TooltipController {
  state: TooltipState
  install(): () => void
  hide(): void
}

function boxOf(element: Element): Box {
  const rect = element.getBoundingClientRect()
  return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom }
}

function viewportBox(): Box {
  return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight }
}

export function createTooltipController(
  label: () => HTMLElement | null,
  options: { inCalendarWindow: boolean },
): TooltipController {
  const state = reactive<TooltipState>({
    text: '',
    visible: false,
    placed: false,
    left: 0,
    top: 0,
    maxWidth: null,
    maxHeight: null,
    fullTitle: false,
  })
  let target: HTMLElement | null = null
  let timer: ReturnType<typeof setTimeout> | null = null
  let operationActive = false
  let dismissed: Element | null = null
  let lastScreen: { x: number; y: number } | null = null
  let proxyTarget: HTMLElement | null = null
  let proxyMode = false
  let navigationKey = false
  let pressed = false
  const removal = new MutationObserver(() => {
    if (target && !target.isConnected) hide()
  })
  // The target's hint can change while it is shown (a fold button reads "收起子任务" once it has
  // unfolded): the label follows. A title set again by its component replaces the adopted one.
  const retitle = new MutationObserver(() => {
    const element = target
    if (!element) return
    const title = element.getAttribute('title')
    if (title !== null) {
      element.setAttribute(TOOLTIP_TEXT, title)
      element.removeAttribute('title')
    }
    if (!state.visible) return
    const text = hintText(element)
    if (!text) return hide()
    if (text === state.text) return
    state.text = text
    state.placed = false
    void nextTick(() => place(element))
  })

  function hide(): void {
    proxyTarget?.classList.remove(PROXY_MARK)
    proxyTarget = null
    if (timer) clearTimeout(timer)
    timer = null
    Object.assign(state, { text: '', visible: false, placed: false, fullTitle: false, maxWidth: null, maxHeight: null })
    target = null
    removal.disconnect()
    retitle.disconnect()
  }

  function inCollapsedRail(element: Element): boolean {
    return element.closest(COLLAPSED_RAIL) !== null
  }

  function request(element: HTMLElement, immediate = false): void {
    if (operationActive) return
    if (isHintSuppressed(element)) return hide()
    if (inCollapsedRail(element)) {
      adoptTitle(element)
      return hide()
    }
    if (isDisabledElement(element) && !options.inCalendarWindow) return
    const text = hintText(element)
    if (!text || taskTitleFits(element, text)) return
    if (element === target && (state.visible || timer)) return
    if (element !== target) {
      hide()
      target = element
      adoptTitle(element)
      removal.observe(document.documentElement, { childList: true, subtree: true })
      retitle.observe(element, { attributes: true, attributeFilter: [TOOLTIP_TEXT, 'title', 'aria-label'] })
    }
    if (timer) clearTimeout(timer)
    timer = setTimeout(() => show(element), immediate ? 0 : TOOLTIP_DELAY_MS)
  }

  function show(element: HTMLElement): void {
    timer = null
    if (element !== target) return
    if (!element.isConnected) return hide()
    const text = hintText(element)
    if (inCollapsedRail(element)) return hide()
    const fullTitle = isTaskTitle(element)
    Object.assign(state, { text, fullTitle, visible: true, placed: false, maxWidth: null, maxHeight: null })
    if (fullTitle) {
      const panel = element.closest('.panel')
      const bounds = fullTitleBounds(panel ? boxOf(panel) : viewportBox(), window.innerWidth)
      Object.assign(state, fullTitleLimits(bounds))
    } else {
      state.maxWidth = railHintArea(element).maxWidth
    }
    void nextTick(() => place(element))
  }

  function railHintArea(element: Element) {
    const shell = element.closest('.side-rail') ? element.closest<HTMLElement>('.app-shell') : null
    const mode = shell?.dataset.dockMode
    const panel = mode === 'rail' || mode === 'left-rail' ? shell!.querySelector('.panel') : null
    return hintBounds({ width: window.innerWidth, height: window.innerHeight }, panel ? boxOf(panel) : null)
  }

  function place(element: HTMLElement): void {
    const labelElement = label()
    if (!state.visible || element !== target || !labelElement) return
    if (!element.isConnected) return hide()
    const size = { width: labelElement.offsetWidth, height: labelElement.offsetHeight }
    const box = boxOf(element)
    let spot
    if (state.fullTitle) {
      const panel = element.closest('.panel')
      spot = placeFullTitle(box, size, fullTitleBounds(panel ? boxOf(panel) : viewportBox(), window.innerWidth))
    } else {
      const above = element.classList.contains('rail-add')
      spot = placeHint(box, size, railHintArea(element).bounds, window.innerHeight, above)
    }
    Object.assign(state, spot, { placed: true })
  }

  function isTaskTitleBusy(element: Element, event: PointerEvent): boolean {
    return isTaskTitle(element) && (event.pointerType === 'touch' || event.buttons !== 0 || pressed)
  }

  const listeners: Record<string, (event: Event) => void> = {
    pointerover(event) {
      if (proxyMode) return
      const candidate = hintCandidate(event.target)
      if (!candidate || isUserIntent(candidate) || isPointerIntent(candidate)) return
      if (isTaskTitleBusy(candidate, event as PointerEvent)) return
      request(candidate)
    },
    pointermove(event) {
      if (proxyMode) return
      const move = event as PointerEvent
      const screen = { x: move.screenX, y: move.screenY }
      const real =
        move.movementX !== 0 || move.movementY !== 0 || !lastScreen || lastScreen.x !== screen.x || lastScreen.y !== screen.y
      lastScreen = screen
      const candidate = hintCandidate(move.target)
      if (real && candidate !== dismissed) dismissed = null
      if (!candidate) return
      if (isUserIntent(candidate)) {
        if (real && candidate !== dismissed) request(candidate)
      } else if (isPointerIntent(candidate)) {
        request(candidate)
      }
    },
    pointerout(event) {
      if (proxyMode || !target) return
      const to = (event as PointerEvent).relatedTarget
      if (!(to instanceof Node) || !target.contains(to)) hide()
    },
    focusin(event) {
      const candidate = hintCandidate(event.target)
      if (!candidate) return
      if (isMenuOption(candidate)) return hide()
      if (isUserIntent(candidate)) {
        if (navigationKey && !isHoverOnly(candidate)) request(candidate, true)
        else hide()
      } else if (isPointerIntent(candidate)) {
        hide()
      } else if (!isHoverOnly(candidate)) {
        request(candidate, true)
      }
    },
    focusout(event) {
      if (!target) return
      const to = (event as FocusEvent).relatedTarget
      if (!(to instanceof Node) || !target.contains(to)) hide()
    },
    keydown(event) {
      const key = event as KeyboardEvent
      navigationKey = NAVIGATION_KEYS.has(key.key) && !key.ctrlKey && !key.metaKey && !key.altKey
      if (key.key === 'Escape') {
        dismissed = target
        hide()
      }
    },
    keyup() {
      navigationKey = false
    },
    pointerdown(event) {
      navigationKey = false
      pressed = true
      const candidate = hintCandidate(event.target)
      if (candidate && isUserIntent(candidate)) dismissed = candidate
      hide()
    },
    pointerup() {
      pressed = false
    },
    click(event) {
      const candidate = hintCandidate(event.target)
      if (candidate && isUserIntent(candidate)) {
        dismissed = candidate
        hide()
      }
    },
    scroll: () => hide(),
  }

  const onWindowOperation = (event: Event) => {
    operationActive = (event as CustomEvent<{ active?: unknown }>).detail?.active === true
    if (operationActive) hide()
  }

  const onCalendarHover = (event: Event) => {
    const detail = (event as CustomEvent<{ inside?: unknown; x?: unknown; y?: unknown }>).detail
    proxyMode = detail?.inside === true
    const { x, y } = detail ?? {}
    const under = proxyMode && typeof x === 'number' && typeof y === 'number' ? document.elementFromPoint(x, y) : null
    const button = under?.closest<HTMLElement>('button') ?? null
    if (!button) return hide()
    if (button === proxyTarget) return
    request(button)
    if (target === button) {
      proxyTarget = button
      button.classList.add(PROXY_MARK)
    }
  }

  const onBlur = () => {
    navigationKey = false
    pressed = false
    hide()
  }

  function install(): () => void {
    for (const [name, listener] of Object.entries(listeners)) document.addEventListener(name, listener, true)
    window.addEventListener('resize', hide)
    window.addEventListener('blur', onBlur)
    window.addEventListener(WINDOW_OPERATION_EVENT, onWindowOperation)
    window.addEventListener(CALENDAR_DESKTOP_HOVER_EVENT, onCalendarHover)
    return () => {
      for (const [name, listener] of Object.entries(listeners)) document.removeEventListener(name, listener, true)
      window.removeEventListener('resize', hide)
      window.removeEventListener('blur', onBlur)
      window.removeEventListener(WINDOW_OPERATION_EVENT, onWindowOperation)
      window.removeEventListener(CALENDAR_DESKTOP_HOVER_EVENT, onCalendarHover)
      hide()
    }
  }

  return { state, install, hide }
}
