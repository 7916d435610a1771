// The service's clock as last seen in an answer, carried forward by the local monotonic clock, so
// that a wrong system date neither keeps nor ends a session early.

export interface ServiceClock {
  /** Notes the `serverTime` of an answer; texts that do not parse are ignored. */
  observe(serverTime: unknown): void
  /** The service's time now, in milliseconds since the epoch (the local time until an answer came). */
  now(): number
}

export interface ClockSources {
  wallNow: () => number
  monotonicNow: () => number
}

export const systemClockSources: ClockSources = {
  wallNow: () => Date.now(),
  monotonicNow: () => performance.now(),
}

/** Milliseconds since the epoch of an RFC 3339 text, or null. */
export function parseServiceTime(value: unknown): number | null {
  if (typeof value !== 'string' || value === '') return null
  const ms = Date.parse(value)
  return Number.isFinite(ms) ? ms : null
}

export function createServiceClock(sources: ClockSources = systemClockSources): ServiceClock {
  let seen: { serverMs: number; monotonicMs: number } | null = null
  return {
    observe(serverTime) {
      const serverMs = parseServiceTime(serverTime)
      if (serverMs !== null) seen = { serverMs, monotonicMs: sources.monotonicNow() }
    },
    now() {
      if (seen === null) return sources.wallNow()
      return seen.serverMs + (sources.monotonicNow() - seen.monotonicMs)
    },
  }
}
