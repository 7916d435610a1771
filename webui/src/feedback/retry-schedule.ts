// How long the outbox waits before trying a report again, by the failed attempts so far.

const RETRY_DELAYS_MS = [15_000, 60_000, 5 * 60_000, 20 * 60_000, 60 * 60_000, 6 * 3600_000] as const

export function retryDelayMs(failedAttempts: number): number {
  const index = Math.min(Math.max(failedAttempts, 1), RETRY_DELAYS_MS.length) - 1
  return RETRY_DELAYS_MS[index]
}
