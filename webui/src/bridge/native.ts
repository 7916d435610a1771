// The page's one door to the native window shell. The shell injects a frozen `window.__velmora` into
// its own pages before any script runs; a page opened in a plain browser has none, and every wrapper
// of this folder then answers a neutral value instead of calling anything, so each view still renders.
// Everything here runs on the page's single thread; answers arrive as promise settlements.

export type EventHandler<P = unknown> = (payload: P, event: string) => void

/** The object the native shell injects. Its invoke key stays inside the injected script. */
export interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>
  /**
   * The same call, sent and answered as bytes through the app's own scheme rather than the message
   * channel, for calls that carry a whole document; an answer that is a document's text arrives
   * parsed.
   */
  invokeDocument(cmd: string, args?: Record<string, unknown>): Promise<unknown>
  listen(event: string, handler: EventHandler): () => void
  /** The account service's base URL from the shell's settings ("https://" and the API host). */
  readonly serviceBaseUrl?: string
  /** The shell docks, folds and reveals the main panel itself (true in the desktop shell). */
  readonly nativeDocking?: boolean
}

declare global {
  interface Window {
    __velmora?: NativeBridge
  }
}

function nativeBridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__velmora ?? undefined
}

export function isInsideShell(): boolean {
  return nativeBridge() !== undefined
}

/**
 * The text of a failure. Commands fail with the native side's text; a runtime may still wrap it in
 * an Error, whose message is then the text.
 */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}

/**
 * Calls a native command with one argument object. Rejects with the failure text exactly as the
 * native side sent it. Outside the shell there is nobody to answer, so the call rejects at once;
 * wrappers normally ask `isInsideShell` first and never get here.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = nativeBridge()
  if (!bridge) throw `velmora bridge unavailable: ${cmd}`
  try {
    return (await bridge.invoke(cmd, args)) as T
  } catch (reason) {
    throw errorText(reason)
  }
}

/** As `invoke`, for a call whose argument or answer is a whole document (the snapshot). */
export async function invokeDocument<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = nativeBridge()
  if (!bridge) throw `velmora bridge unavailable: ${cmd}`
  try {
    return (await bridge.invokeDocument(cmd, args)) as T
  } catch (reason) {
    throw errorText(reason)
  }
}

/**
 * As `invoke`, but rejects with the native side's reason untouched: a few commands fail with a JSON
 * object (or its text) rather than a message, and their wrappers read it themselves.
 */
export async function invokeKeepingReason<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = nativeBridge()
  if (!bridge) throw `velmora bridge unavailable: ${cmd}`
  return (await bridge.invoke(cmd, args)) as T
}

/** Listens to a native event; returns the function that stops listening. Outside the shell no event ever comes. */
export function listen<P = unknown>(event: string, handler: EventHandler<P>): () => void {
  const bridge = nativeBridge()
  if (!bridge) return () => {}
  return bridge.listen(event, handler as EventHandler)
}

/** The account service's base URL the shell announces, or null (outside the shell, or an older shell). */
export function shellServiceBaseUrl(): string | null {
  const url = nativeBridge()?.serviceBaseUrl
  return typeof url === 'string' && url.startsWith('https://') ? url.replace(/\/+$/, '') : null
}

/**
 * Whether the shell docks the main panel natively: the panel then folds to its rail instead of
 * hiding, and the collapsed rail's width goes through the native side, wherever the design speaks of
 * macOS for behaviour. Keyboard branches do not follow it; they keep the desktop's own keys.
 */
export function nativeDockingPresent(): boolean {
  return nativeBridge()?.nativeDocking === true
}

/** Runs `call` inside the shell; outside it answers `neutral()` without calling anything. */
export function inShellOr<T>(neutral: () => T, call: () => Promise<T>): Promise<T> {
  return isInsideShell() ? call() : Promise.resolve(neutral())
}
