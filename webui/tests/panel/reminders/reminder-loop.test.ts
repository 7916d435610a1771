// The reminder loop on a fake clock and a fake desktop: when the single timer wakes, what waits for
// the desktop or for the end of quiet hours, and that nothing fires twice or gets lost on the way.

import { describe, expect, it } from 'vitest'
import type { DueReminder, QuietHours } from '../../../src/model/reminders'
import { createReminderLoop, reminderTimerDelay, type ReminderLoopHost } from '../../../src/panel/reminders/reminder-loop'

const MINUTE = 60_000
const at = (hours: number, minutes = 0, seconds = 0) => new Date(2025, 2, 10, hours, minutes, seconds).getTime()
const due = (id: string): DueReminder => ({ todo: { id }, step: null, reminderId: null, label: '到点提醒', remindAt: '2025-03-10T21:59:00', timeline: null })

/** A host whose clock moves only when told and whose desktop answers when the test says so. */
function fakeHost(start: number, quiet: QuietHours = { enabled: false }) {
  const timers: { run: () => void; at: number }[] = []
  const answers: Array<(ready: boolean | Error) => void> = []
  const state = {
    now: start,
    active: true,
    snapshot: {} as object,
    quiet,
    due: [] as DueReminder[],
    nextDelay: null as number | null,
    nextRepeatAt: Number.POSITIVE_INFINITY as number,
    fired: [] as { due: DueReminder[]; now: number }[],
    asked: [] as { now: number; since: number }[],
    logs: [] as string[],
  }
  const host: ReminderLoopHost = {
    now: () => state.now,
    setTimer: (run, ms) => {
      const timer = { run, at: state.now + ms }
      timers.push(timer)
      return timer
    },
    clearTimer: (handle) => {
      const index = timers.indexOf(handle as (typeof timers)[number])
      if (index >= 0) timers.splice(index, 1)
    },
    active: () => state.active,
    snapshot: () => state.snapshot,
    quietHours: () => state.quiet,
    runDayKeeper: () => {},
    ensureRepeatOccurrences: () => {},
    dueReminders: (now, since) => {
      state.asked.push({ now, since })
      return state.due
    },
    nextReminderDelay: () => state.nextDelay,
    nextRepeatReminderAt: () => state.nextRepeatAt,
    desktopReady: () =>
      new Promise<boolean>((resolve, reject) => answers.push((ready) => (ready instanceof Error ? reject(ready) : resolve(ready)))),
    fire: (list, now) => state.fired.push({ due: list, now }),
    log: (text, detail) => state.logs.push(`${text}: ${detail}`),
  }
  const loop = createReminderLoop(host)
  return {
    state,
    loop,
    /** The single pending timer's wait from now. */
    waiting: () => (timers.length === 1 ? timers[0]!.at - state.now : timers.length === 0 ? null : NaN),
    /** Moves the clock to the pending timer and runs it. */
    wake: async () => {
      const timer = timers.shift()!
      state.now = timer.at
      timer.run()
      await new Promise((resolve) => setTimeout(resolve, 0))
    },
    answer: async (ready: boolean | Error) => {
      answers.shift()!(ready)
      await new Promise((resolve) => setTimeout(resolve, 0))
    },
    pendingQuestions: () => answers.length,
  }
}

describe('the timer', () => {
  it.each([
    ['the next reminder comes first', at(10), 5 * MINUTE, Infinity, 5 * MINUTE],
    ['no reminder: just past midnight', at(10), null, Infinity, 14 * 60 * MINUTE + 1000],
    ['a reminder tomorrow: still just past midnight', at(23, 50), 20 * 60 * MINUTE, Infinity, 10 * MINUTE + 1000],
    ['half a second before midnight: just past it', at(23, 59, 59) + 500, null, Infinity, 1500],
    ['a repeat occurrence to create sooner', at(10), 5 * MINUTE, at(10, 2), 2 * MINUTE],
    ['a repeat occurrence already due: 50 ms', at(10), 5 * MINUTE, at(9), 50],
    // Without a repeat occurrence the term is left out: neither a 50 ms nor a 0 ms loop.
    ['no repeat occurrence (infinity)', at(10), 5 * MINUTE, Infinity, 5 * MINUTE],
    ['no repeat occurrence (not a number)', at(10), 5 * MINUTE, Number.NaN, 5 * MINUTE],
    ['no repeat occurrence (missing)', at(10), 5 * MINUTE, null as unknown as number, 5 * MINUTE],
  ])('%s', (_case, now, next, repeatAt, expected) => {
    expect(reminderTimerDelay(now, next, repeatAt)).toBe(expected)
  })

  it('sleeps until just past midnight when nothing repeats and nothing is due', () => {
    const { loop, state, waiting } = fakeHost(at(22))
    state.nextRepeatAt = Number.NaN
    loop.start()
    expect(waiting()).toBe(2 * 60 * MINUTE + 1000)
  })
})

describe('a check', () => {
  it('fires what is due once the desktop is ready, and nothing when nothing is due', async () => {
    const host = fakeHost(at(10))
    host.loop.start()
    await host.loop.checkReminders()
    expect(host.pendingQuestions()).toBe(0)

    host.state.due = [due('a'), due('b')]
    const check = host.loop.checkReminders()
    await host.answer(true)
    await check
    expect(host.state.fired).toEqual([{ due: [due('a'), due('b')], now: at(10) }])
  })

  it('defers while the desktop is not ready and delivers later, counted from when it was found', async () => {
    const host = fakeHost(at(10))
    host.state.due = [due('a')]
    host.loop.start()
    const first = host.loop.checkReminders()
    await host.answer(false)
    await first
    expect(host.state.fired).toEqual([])
    expect(host.loop.deferred()).toBe(true)
    expect(host.waiting()).toBe(5000)

    // Still locked five seconds later: the deferral keeps its first time.
    await host.wake()
    await host.answer(new Error('读取 Windows 桌面状态超时'))
    await host.wake()
    await host.answer(new Error('读取 Windows 桌面状态超时'))
    expect(host.state.logs).toEqual(['检查提醒投递桌面失败: 读取 Windows 桌面状态超时'])
    await host.wake()
    await host.answer(true)
    expect(host.state.fired).toHaveLength(1)
    expect(host.state.asked.at(-1)).toEqual({ now: at(10, 0, 15), since: at(10) })
    expect(host.loop.deferred()).toBe(false)
  })

  it('drops a deferral and fires nothing when the snapshot is replaced meanwhile', async () => {
    const host = fakeHost(at(10))
    host.state.due = [due('a')]
    host.loop.start()
    const check = host.loop.checkReminders()
    host.state.snapshot = {}
    await host.answer(true)
    await check
    expect(host.state.fired).toEqual([])
    expect(host.loop.deferred()).toBe(false)
  })

  it('quiet hours that begin while the desktop answers hold the reminders to their end, then deliver them', async () => {
    const host = fakeHost(at(21, 59, 59), { enabled: true, start: '22:00', end: '07:00' })
    host.state.due = [due('a')]
    host.loop.start()
    const check = host.loop.checkReminders()
    host.state.now = at(22, 0, 1)
    await host.answer(true)
    await check
    // Not fired: a reminder marked now would never be alerted.
    expect(host.state.fired).toEqual([])
    expect(host.loop.deferred()).toBe(true)
    expect(host.waiting()).toBe(at(7) + 24 * 60 * MINUTE - at(22, 0, 1))

    await host.wake()
    await host.answer(true)
    expect(host.state.fired).toHaveLength(1)
    expect(host.state.fired[0]!.now).toBe(at(7) + 24 * 60 * MINUTE)
    expect(host.state.asked.at(-1)!.since).toBe(at(21, 59, 59))
  })

  it('a deferred check during quiet hours waits at least five seconds', async () => {
    const host = fakeHost(at(9, 59, 59), { enabled: true, start: '06:59', end: '10:00' })
    host.state.due = [due('a')]
    host.loop.start()
    const check = host.loop.checkReminders()
    await host.answer(false)
    await check
    expect(host.waiting()).toBe(5000)
  })

  it('a check asked for during a run runs once more at its end, then the timer is set', async () => {
    const host = fakeHost(at(10))
    host.state.due = [due('a')]
    host.loop.start()
    const check = host.loop.checkReminders()
    void host.loop.checkReminders()
    void host.loop.checkReminders()
    expect(host.waiting()).toBeNull()
    await host.answer(true)
    expect(host.pendingQuestions()).toBe(1)
    await host.answer(true)
    await check
    expect(host.state.fired).toHaveLength(2)
    expect(host.pendingQuestions()).toBe(0)
    expect(host.waiting()).toBe(14 * 60 * MINUTE + 1000)
  })

  it('does nothing while inactive or stopped', async () => {
    const host = fakeHost(at(10))
    host.state.due = [due('a')]
    host.state.active = false
    host.loop.start()
    expect(host.waiting()).toBeNull()
    await host.loop.checkReminders()
    expect(host.pendingQuestions()).toBe(0)

    host.state.active = true
    host.loop.scheduleReminderCheck()
    host.loop.stop()
    expect(host.waiting()).toBeNull()
    await host.loop.checkReminders()
    expect(host.pendingQuestions()).toBe(0)
  })
})
