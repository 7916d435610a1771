// Records what a page emits to other windows through the fake bridge, and lets a test answer an
// emit the way another window would (at once, before the emit's own reply comes back).

import type { FakeBridge } from '../fake-bridge'

export interface SentEvent {
  target: string
  event: string
  payload: Record<string, unknown>
}

export function recordSentEvents(fake: FakeBridge, answer?: (sent: SentEvent) => void): SentEvent[] {
  const sent: SentEvent[] = []
  fake.answer('plugin:event|emit_to', (args: Record<string, unknown>) => {
    const entry = { target: args.target as string, event: args.event as string, payload: args.payload as Record<string, unknown> }
    sent.push(entry)
    answer?.(entry)
    return null
  })
  return sent
}
