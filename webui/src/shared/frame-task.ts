// Coalesces work caused by DOM and size changes into one run per animation frame.

export interface FrameTask {
  request(): void
  cancel(): void
}

export function frameTask(run: () => void): FrameTask {
  let handle: number | null = null
  return {
    request() {
      if (handle !== null) return
      handle = requestAnimationFrame(() => {
        handle = null
        run()
      })
    },
    cancel() {
      if (handle !== null) cancelAnimationFrame(handle)
      handle = null
    },
  }
}

/** The nearest element from `start` upward whose vertical overflow scrolls; null when none. */
export function verticalScroller(start: Element | null): HTMLElement | null {
  for (let element = start; element; element = element.parentElement) {
    const overflow = getComputedStyle(element).overflowY
    if (overflow === 'auto' || overflow === 'scroll') return element as HTMLElement
  }
  return null
}
