// Today's day key as a reactive value that turns over at local midnight, and is re-read when the
// window regains focus or becomes visible (a sleeping machine misses its timer).

import { getCurrentScope, onScopeDispose, ref, type Ref } from 'vue'
import { todayKey } from '../model/days'

function msToNextMidnight(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1)
  return Math.max(1, next.getTime() - now.getTime())
}

export function useTodayKey(): Readonly<Ref<string>> {
  const today = ref(todayKey())
  let timer: ReturnType<typeof setTimeout> | null = null

  function update(): void {
    today.value = todayKey()
    if (timer) clearTimeout(timer)
    timer = setTimeout(update, msToNextMidnight(new Date()))
  }

  const onVisibility = () => update()
  window.addEventListener('focus', update)
  document.addEventListener('visibilitychange', onVisibility)
  update()

  if (getCurrentScope()) {
    onScopeDispose(() => {
      if (timer) clearTimeout(timer)
      window.removeEventListener('focus', update)
      document.removeEventListener('visibilitychange', onVisibility)
    })
  }
  return today
}
