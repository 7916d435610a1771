// The shell's hold on the docking controller: created on the first reveal (up to three attempts),
// revealing the panel with or without the activation's force, and disposed when the account goes
// away. The first reveal and the creation are single-flight: concurrent callers share one run.

import {
  errorText,
  focusMain,
  mainLifecycleProblem,
  prepareMainForStartup,
  showMainAfterStartup,
  showMainWindow,
  showWindow,
  withTimeout,
} from '../bridge'
import { createDockingController, currentDockingController, type DockingController, type DockingSettings } from './docking'

export const CREATE_ATTEMPTS = 3
export const CREATE_RETRY_MS = [200, 400] as const
export const REVEAL_EXPAND_MS = 3000

const HIDDEN_MODES = new Set(['top-hidden', 'right-hidden', 'left-hidden'])

export interface PanelDockingHost {
  settings(): DockingSettings
  save(): void
  isBlocked(): boolean
  afterGeometry(): void
  onTopEdge?(atTop: boolean): void
}

const delay = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms))

export function createPanelDocking(host: PanelDockingHost) {
  let creating: Promise<DockingController | null> | null = null
  let firstReveal: Promise<void> | null = null

  async function createOnce(startHidden: boolean): Promise<DockingController | null> {
    for (let attempt = 0; attempt < CREATE_ATTEMPTS; attempt += 1) {
      try {
        return await createDockingController({
          settings: host.settings(),
          save: host.save,
          isBlocked: host.isBlocked,
          afterGeometry: host.afterGeometry,
          onTopEdge: host.onTopEdge,
          startHidden,
        })
      } catch (failure) {
        console.warn('docking controller', errorText(failure))
        await mainLifecycleProblem('startup').catch(() => undefined)
        if (attempt < CREATE_ATTEMPTS - 1) await delay(CREATE_RETRY_MS[attempt])
      }
    }
    return null
  }

  /** The controller, created when missing; null outside the shell or when every attempt failed. */
  function ensure(startHidden = false): Promise<DockingController | null> {
    if (currentDockingController.value) return Promise.resolve(currentDockingController.value)
    if (!creating) {
      creating = createOnce(startHidden)
        .then((controller) => {
          currentDockingController.value = controller
          return controller
        })
        .finally(() => {
          creating = null
        })
    }
    return creating
  }

  async function revealExisting(controller: DockingController, force: boolean): Promise<void> {
    if (force) controller.holdForActivation()
    await focusMain().catch(() => showMainWindow())
    await withTimeout(controller.expand(), REVEAL_EXPAND_MS).catch((failure: unknown) => console.warn('panel reveal', errorText(failure)))
  }

  async function revealFirst(force: boolean): Promise<void> {
    // A shell that cannot answer still shows the panel; only its "keep hidden" stops here.
    const proceed = await prepareMainForStartup(force).catch(() => true)
    if (!proceed) return
    const settings = host.settings()
    const wasCollapsed = settings.isCollapsed === true
    const controller = await ensure()
    if (controller) {
      if (force) controller.holdForActivation()
      await controller.expand({ revealWindow: wasCollapsed && !force }).catch((failure: unknown) => console.warn('panel reveal', errorText(failure)))
    }
    const shown = await showMainAfterStartup().catch(() => false)
    if (!shown && !(wasCollapsed && HIDDEN_MODES.has(String(settings.dockMode)))) await showWindow().catch(() => undefined)
    host.afterGeometry()
  }

  /** Brings the panel forward; `force` holds it open for an activation. */
  function reveal(force: boolean): Promise<void> {
    const controller = currentDockingController.value
    if (controller) return revealExisting(controller, force)
    if (!firstReveal) {
      firstReveal = revealFirst(force).finally(() => {
        firstReveal = null
      })
    }
    return firstReveal
  }

  function dispose(): void {
    currentDockingController.value?.dispose()
    currentDockingController.value = null
  }

  /** After a restored backup: a fresh controller on the restored settings, expanded and focused. */
  async function recreate(): Promise<boolean> {
    dispose()
    const controller = await ensure()
    if (!controller) return false
    await controller.expand()
    await focusMain().catch(() => undefined)
    return true
  }

  return { ensure, reveal, dispose, recreate, controller: () => currentDockingController.value }
}

export type PanelDocking = ReturnType<typeof createPanelDocking>
