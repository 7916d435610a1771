// A seconds countdown for "retry after" buttons, driven by the wall clock so that a suspended
// window shows the right figure when it wakes.

import { onScopeDispose, ref, type Ref } from 'vue'

export interface Countdown {
  remaining: Ref<number>
  start(seconds: number): void
  stop(): void
}

export function useCountdown(now: () => number = Date.now): Countdown {
  const remaining = ref(0)
  let endsAt = 0
  let timer: ReturnType<typeof setInterval> | null = null

  const stop = () => {
    if (timer !== null) clearInterval(timer)
    timer = null
    remaining.value = 0
  }
  const tick = () => {
    remaining.value = Math.max(0, Math.ceil((endsAt - now()) / 1000))
    if (remaining.value === 0) stop()
  }
  const start = (seconds: number) => {
    stop()
    endsAt = now() + Math.max(0, seconds) * 1000
    tick()
    if (remaining.value > 0) timer = setInterval(tick, 250)
  }
  onScopeDispose(stop)
  return { remaining, start, stop }
}
