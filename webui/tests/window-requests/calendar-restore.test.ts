// The pinned calendar's return when an account's data becomes ready.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { startCalendarRestore } from '../../src/window-requests/main/calendar-restore'

const scope = ref<string | null>(null)
let pinned: boolean | 'no shell'
let failuresLeft: number
const events: string[] = []
let stop: () => void

beforeEach(() => {
  vi.useFakeTimers()
  scope.value = null
  pinned = true
  failuresLeft = 0
  events.length = 0
  stop = startCalendarRestore({
    readyScope: () => scope.value,
    pinned: async () => {
      if (pinned === 'no shell') throw 'velmora bridge unavailable'
      return pinned
    },
    showCalendar: async () => {
      events.push('show')
      if (failuresLeft > 0) {
        failuresLeft -= 1
        throw '窗口创建失败'
      }
    },
    pushSnapshot: async () => void events.push('push'),
    reportFailure: (text) => void events.push(text),
  })
})

afterEach(() => {
  stop()
  vi.useRealTimers()
})

async function ready(next: string | null): Promise<void> {
  scope.value = next
  await vi.advanceTimersByTimeAsync(0)
}

describe('calendar restore', () => {
  it.each([
    ['not pinned', false],
    ['outside the shell', 'no shell' as const],
  ])('does nothing when %s', async (_case, preference) => {
    pinned = preference
    await ready('user-1')
    expect(events).toStrictEqual([])
  })

  it('shows and feeds the calendar once the data is ready, after failures 1 s apart', async () => {
    failuresLeft = 2
    await ready('user-1')
    expect(events).toStrictEqual(['show'])
    await vi.advanceTimersByTimeAsync(1000)
    await vi.advanceTimersByTimeAsync(1000)
    expect(events).toStrictEqual(['show', 'show', 'show', 'push'])
  })

  it('gives up after 6 attempts with the text', async () => {
    failuresLeft = 99
    await ready('user-1')
    await vi.advanceTimersByTimeAsync(10_000)
    expect(events.filter((event) => event === 'show')).toHaveLength(6)
    expect(events.at(-1)).toBe('日历桌面常驻恢复失败，请从菜单重新打开日历：窗口创建失败')
  })

  it('stops a restore under way when the data becomes unready, and starts afresh for the next account', async () => {
    failuresLeft = 99
    await ready('user-1')
    await ready(null)
    await vi.advanceTimersByTimeAsync(10_000)
    expect(events).toStrictEqual(['show'])
    failuresLeft = 0
    await ready('user-2')
    expect(events).toStrictEqual(['show', 'show', 'push'])
  })
})
