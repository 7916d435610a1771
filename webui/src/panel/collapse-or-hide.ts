// Folding the panel away on request (the tray's "request-panel-collapse", Ctrl+Shift+H, the close
// button). Where the native side docks, a rail dock mode folds the panel to its rail through the
// docking controller; otherwise the window hides. One request runs at a time; the hide lock is
// released 250 ms after a hide.

export const COLLAPSE_FAILED_TITLE = '暂时无法收起面板'
export const HIDE_FAILED_TITLE = '暂时无法隐藏面板'
export const HIDE_LOCK_MS = 250

const RAIL_DOCK_MODES = new Set(['rail', 'left-rail', 'top-rail'])

export interface CollapseHost {
  signedIn(): boolean
  dockMode(): unknown
  nativeDocking(): boolean
  /** Writes pending edits; false when that failed. */
  flush(): Promise<boolean>
  closeGlobalOverlays(): void
  /** The controller, created when missing; rejects when it cannot be. */
  controller(): Promise<{ collapse(): Promise<void> }>
  suspendSearch(): void
  closeMenus(): void
  hideWindow(animate: boolean): Promise<void>
  toast(title: string, message: string): void
  errorText(reason: unknown): string
}

export interface CollapseRequest {
  /** From the close button: the window fades out. */
  fromCloseButton?: boolean
}

export function createPanelCollapser(host: CollapseHost): (request?: CollapseRequest) => Promise<void> {
  let busy = false

  async function foldToRail(): Promise<void> {
    if (!(await host.flush())) return
    host.closeGlobalOverlays()
    try {
      await (await host.controller()).collapse()
    } catch (failure) {
      host.toast(COLLAPSE_FAILED_TITLE, host.errorText(failure))
    }
  }

  async function hide(animate: boolean): Promise<void> {
    host.suspendSearch()
    host.closeMenus()
    try {
      await host.hideWindow(animate)
    } catch (failure) {
      host.toast(HIDE_FAILED_TITLE, host.errorText(failure))
      return
    }
    void host.flush().catch(() => false)
  }

  return async (request = {}) => {
    if (busy) return
    busy = true
    const folds = host.nativeDocking() && host.signedIn() && RAIL_DOCK_MODES.has(String(host.dockMode() ?? 'rail'))
    try {
      if (folds) await foldToRail()
      else await hide(request.fromCloseButton === true)
    } finally {
      if (folds) busy = false
      else setTimeout(() => (busy = false), HIDE_LOCK_MS)
    }
  }
}
