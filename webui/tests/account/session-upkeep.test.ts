// The main window keeps the session fresh: every ten minutes, on focus at most once a minute, and
// when it becomes visible; nothing is asked while signed out.
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { useAccountSessionStore } from '../../src/account/session-store'
import { useSessionUpkeep } from '../../src/account/session-upkeep'

let clock = 0
const Host = defineComponent({
  setup() {
    useSessionUpkeep(() => clock)
    return () => null
  },
})

beforeEach(() => {
  vi.useFakeTimers()
  setActivePinia(createPinia())
})

afterEach(() => vi.useRealTimers())

describe('session upkeep', () => {
  it('refreshes on its schedule and its window events, only while signed in', async () => {
    const session = useAccountSessionStore()
    const refresh = vi.spyOn(session, 'refreshSession').mockResolvedValue()
    const host = mount(Host)
    window.dispatchEvent(new Event('focus'))
    await vi.advanceTimersByTimeAsync(600_000)
    expect(refresh).not.toHaveBeenCalled()

    session.completeServerLogin({ userId: 'user-1' })
    clock = 1_000_000
    window.dispatchEvent(new Event('focus'))
    clock += 59_999
    window.dispatchEvent(new Event('focus'))
    await vi.advanceTimersByTimeAsync(0)
    expect(refresh).toHaveBeenCalledTimes(1)
    clock += 1
    window.dispatchEvent(new Event('focus'))
    window.dispatchEvent(new Event('online'))
    await vi.advanceTimersByTimeAsync(600_000)
    expect(refresh).toHaveBeenCalledTimes(4)

    host.unmount()
    await vi.advanceTimersByTimeAsync(600_000)
    window.dispatchEvent(new Event('online'))
    expect(refresh).toHaveBeenCalledTimes(4)
  })
})
