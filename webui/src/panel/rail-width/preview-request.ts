// Sending previews to the native overlay: one request at a time, at most one per animation frame,
// always the latest width; a failure stops the previews of the drag (the drag itself still applies).

import { updateRailWidthPreview, type RailWidthPreviewRow } from '../../bridge/main-window'
import type { MeasuredRailRow } from './preview-rows'

export const PREVIEW_FAILED_WARNING = '无法绘制页签宽度预览'

/** Shows the overlay at `width`, or closes it when `width` is undefined. */
export function requestRailWidthPreview(
  width: number | undefined,
  growsRight = false,
  rows: readonly MeasuredRailRow[] = [],
): Promise<void> {
  if (width === undefined) return updateRailWidthPreview(null)
  const drawn: RailWidthPreviewRow[] = rows.map(({ key: _key, css: _css, ...row }) => row)
  return updateRailWidthPreview({ width, growsRight, scale: window.devicePixelRatio || 1, rows: drawn })
}

export interface PreviewSenderOptions {
  send: (width: number) => Promise<void>
  /** Called once when a send fails; no further previews are sent afterwards. */
  onFailure: (reason: unknown) => void
  requestFrame?: (callback: () => void) => void
}

/**
 * Serialises the previews of one drag: `propose` remembers the width and sends it at the next
 * animation frame; while a send is in flight later proposals wait and only the latest is sent.
 */
export class PreviewSender {
  private latest: number | null = null
  private sent: number | null = null
  private frameQueued = false
  private inFlight: Promise<void> | null = null
  private stopped = false
  private readonly requestFrame: (callback: () => void) => void

  constructor(private readonly options: PreviewSenderOptions) {
    this.requestFrame = options.requestFrame ?? ((callback) => void window.requestAnimationFrame(() => callback()))
  }

  get failed(): boolean {
    return this.stopped
  }

  /** Whether a preview has reached the overlay (or is on its way there). */
  get shown(): boolean {
    return this.sent !== null
  }

  propose(width: number): void {
    if (this.stopped) return
    this.latest = width
    if (this.frameQueued || this.inFlight) return
    this.frameQueued = true
    this.requestFrame(() => {
      this.frameQueued = false
      this.flush()
    })
  }

  /** Waits until nothing is in flight or queued. */
  async settled(): Promise<void> {
    while (this.inFlight) await this.inFlight
  }

  private flush(): void {
    if (this.stopped || this.latest === null || this.latest === this.sent) return
    const width = this.latest
    this.sent = width
    this.inFlight = this.options.send(width).then(
      () => {
        this.inFlight = null
        if (this.latest !== this.sent) this.propose(this.latest as number)
      },
      (reason) => {
        this.inFlight = null
        this.stopped = true
        this.options.onFailure(reason)
      },
    )
  }
}
