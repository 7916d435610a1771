// The main window's lifecycle client against a fake native side and a scripted window: heartbeat,
// problem reports, activations and the quit sequence with its limits, on fake timers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  startLifecycleClient,
  unsavedQuestion,
  RECORDING_QUESTION,
  SAVE_STILL_RUNNING,
  type LifecycleHost,
} from '../../src/shell/lifecycle-client'
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../fake-bridge'

let fake: FakeBridge
let stop: (() => void) | null = null

interface Window {
  host: LifecycleHost
  questions: { message: string; accept: string; title: string }[]
  answers: boolean[]
  dirty: boolean
  confirmationOpen: boolean
  flush: () => Promise<boolean>
  reveal: () => Promise<void>
  lastError: string
}

function scriptedWindow(): Window {
  const w: Window = {
    questions: [],
    answers: [],
    dirty: false,
    confirmationOpen: false,
    flush: async () => true,
    reveal: async () => undefined,
    lastError: '',
    host: null as unknown as LifecycleHost,
  }
  w.host = {
    storeReady: () => true,
    hasUnsavedChanges: () => w.dirty,
    flushBeforeExit: () => w.flush(),
    lastError: () => w.lastError,
    confirmationOpen: () => w.confirmationOpen,
    confirm: async (message, accept, title) => {
      w.questions.push({ message, accept, title })
      return w.answers.shift() ?? false
    },
    revealMain: () => w.reveal(),
    showSurface: async () => undefined,
  }
  return w
}

function commands(): string[] {
  return fake.calls.map((c) => c.cmd).filter((c) => c !== 'main_lifecycle_heartbeat')
}

/** Asks for a quit and lets every limit of the sequence (10 + 3 + 8 s) run out. */
async function quit(): Promise<void> {
  fake.emit('request-app-quit', null)
  await vi.advanceTimersByTimeAsync(25000)
}

beforeEach(() => {
  vi.useFakeTimers()
  fake = installFakeBridge()
  for (const cmd of ['main_lifecycle_heartbeat', 'main_lifecycle_problem', 'acknowledge_main_activation',
    'recover_application', 'cancel_native_quit', 'exit_app', 'set_tray_attention']) fake.answer(cmd, null)
})

afterEach(() => {
  stop?.()
  stop = null
  removeFakeBridge()
  vi.useRealTimers()
})

describe('heartbeat', () => {
  it('beats at once and every 5 s with the window state, skipping beats while one is unanswered', async () => {
    const w = scriptedWindow()
    stop = startLifecycleClient(w.host)
    await vi.advanceTimersByTimeAsync(0)
    w.dirty = true
    w.confirmationOpen = true
    await vi.advanceTimersByTimeAsync(5000)
    const beats = () => fake.calls.filter((c) => c.cmd === 'main_lifecycle_heartbeat').map((c) => c.args)
    expect(beats()).toEqual([
      { dirty: false, confirmation: false },
      { dirty: true, confirmation: true },
    ])

    fake.hang('main_lifecycle_heartbeat')
    await vi.advanceTimersByTimeAsync(20000)
    expect(beats()).toHaveLength(3)
  })

  it('reports uncaught errors and rejections, and stops everything when stopped', async () => {
    const w = scriptedWindow()
    stop = startLifecycleClient(w.host)
    window.dispatchEvent(new Event('error'))
    window.dispatchEvent(new Event('unhandledrejection'))
    await vi.advanceTimersByTimeAsync(0)
    expect(fake.calls.filter((c) => c.cmd === 'main_lifecycle_problem').map((c) => c.args.stage)).toEqual(['error', 'promise'])

    stop()
    stop = null
    const before = fake.calls.length
    window.dispatchEvent(new Event('error'))
    fake.emit('request-app-quit', null)
    await vi.advanceTimersByTimeAsync(10000)
    expect(fake.calls.length).toBe(before)
  })
})

describe('activation', () => {
  it('acknowledges positive ids, and a surface that cannot be shown asks for recovery', async () => {
    const w = scriptedWindow()
    stop = startLifecycleClient(w.host)
    fake.emit('request-surface-activation', 4)
    fake.emit('request-surface-activation', 0)
    await vi.advanceTimersByTimeAsync(0)
    expect(fake.calls.filter((c) => c.cmd === 'acknowledge_main_activation').map((c) => c.args)).toEqual([{ id: 4 }])

    w.host.showSurface = () => Promise.reject(new Error('no view'))
    fake.emit('request-surface-activation', 5)
    await vi.advanceTimersByTimeAsync(0)
    expect(commands().slice(-2)).toEqual(['main_lifecycle_problem', 'recover_application'])
    expect(fake.calls.at(-1)?.args).toEqual({ action: 'activation' })
  })
})

describe('tray clicks', () => {
  it('switch the attention off and hand a click on pending messages to the next activation only', async () => {
    const w = scriptedWindow()
    const seen: boolean[] = []
    w.host.showSurface = async (_id, trayAttention) => void seen.push(trayAttention)
    stop = startLifecycleClient(w.host)
    fake.emit('tray-icon-clicked', false)
    fake.emit('tray-icon-clicked', true)
    fake.emit('tray-icon-clicked', false)
    await vi.advanceTimersByTimeAsync(0)
    expect(fake.calls.filter((c) => c.cmd === 'set_tray_attention').map((c) => c.args)).toEqual([
      { active: false },
      { active: false },
      { active: false },
    ])
    fake.emit('request-surface-activation', 1)
    await vi.advanceTimersByTimeAsync(0)
    fake.emit('request-surface-activation', 2)
    await vi.advanceTimersByTimeAsync(0)
    expect(seen).toEqual([true, false])
  })
})

describe('quit sequence', () => {
  it('saves, exits and always ends with cancel_native_quit', async () => {
    const w = scriptedWindow()
    let flushed = 0
    w.flush = async () => ++flushed > 0
    stop = startLifecycleClient(w.host)
    await quit()
    expect(flushed).toBe(1)
    expect(w.questions).toEqual([])
    expect(commands()).toEqual(['exit_app', 'cancel_native_quit'])
  })

  it('runs one sequence at a time: a second request joins the running one', async () => {
    const w = scriptedWindow()
    let flushed = 0
    w.flush = () => new Promise((resolve) => setTimeout(() => resolve(++flushed > 0), 1000))
    stop = startLifecycleClient(w.host)
    fake.emit('request-app-quit', null)
    await quit()
    expect(flushed).toBe(1)
    expect(commands()).toEqual(['exit_app', 'cancel_native_quit'])
  })

  it.each([
    { name: 'a failed save, accepted in the window', flush: async () => false, lastError: '磁盘已满', answer: true, reason: '磁盘已满', exits: true },
    { name: 'a save still running after 10 s, declined', flush: () => new Promise<boolean>(() => {}), lastError: '', answer: false, reason: SAVE_STILL_RUNNING, exits: false },
    { name: 'a save that throws its own text', flush: () => Promise.reject('数据库已锁定'), lastError: '', answer: true, reason: '数据库已锁定', exits: true },
  ])('asks about unsaved changes in the window: $name', async ({ flush, lastError, answer, reason, exits }) => {
    const w = scriptedWindow()
    w.flush = flush
    w.lastError = lastError
    w.answers = [answer]
    stop = startLifecycleClient(w.host)
    await quit()
    expect(w.questions).toEqual([{ message: unsavedQuestion(reason), accept: '仍要退出应用', title: '内容尚未保存' }])
    expect(commands()).toEqual(exits ? ['exit_app', 'cancel_native_quit'] : ['cancel_native_quit'])
  })

  it('asks natively when the window cannot be shown within 3 s', async () => {
    for (const [native, expected] of [
      [true, ['confirm_unsaved_exit', 'exit_app', 'cancel_native_quit']],
      [false, ['confirm_unsaved_exit', 'cancel_native_quit']],
    ] as const) {
      fake.calls.length = 0
      const w = scriptedWindow()
      w.flush = async () => false
      w.reveal = () => new Promise(() => {})
      fake.answer('confirm_unsaved_exit', native)
      stop?.()
      stop = startLifecycleClient(w.host)
      await quit()
      expect(w.questions).toEqual([])
      expect(commands()).toEqual(expected)
    }
  })

  it('asks for the quit recovery prompt when exit_app fails or takes longer than 8 s', async () => {
    for (const failing of ['fail', 'hang'] as const) {
      fake.calls.length = 0
      if (failing === 'fail') fake.fail('exit_app', '录音仍在保存或状态暂不可用，请稍后再退出')
      else fake.hang('exit_app')
      const w = scriptedWindow()
      stop?.()
      stop = startLifecycleClient(w.host)
      await quit()
      expect(commands()).toEqual(['exit_app', 'recover_application', 'cancel_native_quit'])
      expect(fake.calls.find((c) => c.cmd === 'recover_application')?.args).toEqual({ action: 'quit' })
    }
  })

  it('finishes an active recording only with the user consent', async () => {
    for (const [consent, finished, expected] of [
      [false, true, ['cancel_native_quit']],
      [true, false, ['cancel_native_quit']],
      [true, true, ['exit_app', 'cancel_native_quit']],
    ] as const) {
      fake.calls.length = 0
      const w = scriptedWindow()
      w.answers = [consent]
      let finishes = 0
      w.host.recording = { active: () => true, finish: async () => (++finishes, finished) }
      stop?.()
      stop = startLifecycleClient(w.host)
      await quit()
      expect(w.questions[0]).toEqual({ message: RECORDING_QUESTION, accept: '保存并继续', title: '正在录音' })
      expect(finishes).toBe(consent ? 1 : 0)
      expect(commands()).toEqual(expected)
    }
  })
})
