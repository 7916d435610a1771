// The ring player (one sound at a time, never waiting past its limit, silent failures) and the
// fingerprint that decides when the reminder timer is set again.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { reminderFingerprint } from '../../../src/panel/reminders/fingerprint'
import {
  createRingPlayer,
  normalizeRingSoundId,
  reminderRingSoundId,
  RING_SOUND_LIMIT_MS,
  RING_SOUNDS,
  type RingAudio,
} from '../../../src/panel/reminders/ring-sounds'
import { serializeTimeline } from '../../../src/model/note-text'

afterEach(() => vi.useRealTimers())

function fakeAudio(play: () => Promise<void> = () => Promise.resolve()) {
  const made: Array<RingAudio & { url: string; paused: boolean; emit(type: 'ended' | 'error'): void }> = []
  const create = (url: string) => {
    const listeners = new Map<string, () => void>()
    const audio = {
      url,
      volume: 0.2,
      paused: false,
      play,
      pause() {
        audio.paused = true
      },
      addEventListener: (type: string, listener: () => void) => void listeners.set(type, listener),
      emit: (type: 'ended' | 'error') => listeners.get(type)?.(),
    }
    made.push(audio)
    return audio
  }
  return { made, create }
}

describe('ring sounds', () => {
  it('has the eight sounds, and reads the settings as the system does', () => {
    expect(RING_SOUNDS.map((sound) => `${sound.id}:${sound.label}`)).toEqual([
      'default:默认铃声', 'chime:清铃', 'soft:柔和', 'bright:轻快', 'pulse:脉冲', 'echo:回声', 'marimba:木琴', 'notify:提示',
    ])
    expect(RING_SOUNDS.every((sound) => /ring-[a-z]+.*\.wav/.test(sound.url))).toBe(true)
    expect([normalizeRingSoundId('none'), normalizeRingSoundId('echo'), normalizeRingSoundId('bell'), normalizeRingSoundId(3)]).toEqual([
      'none', 'echo', 'default', 'default',
    ])
    expect(reminderRingSoundId({ reminderSoundEnabled: false, reminderSoundId: 'echo' })).toBe('none')
    expect(reminderRingSoundId({ reminderSoundId: 'soft' })).toBe('soft')
  })

  it('plays at full volume, stops the sound still playing, and settles on end, error or the limit', async () => {
    vi.useFakeTimers()
    const audio = fakeAudio()
    const player = createRingPlayer(audio.create)
    let first = false
    void player.playRingSound('chime').then(() => (first = true))
    expect(audio.made[0]).toMatchObject({ volume: 1, url: RING_SOUNDS[1]!.url })

    let second = false
    void player.playRingSound('soft').then(() => (second = true))
    await vi.advanceTimersByTimeAsync(0)
    expect([audio.made[0]!.paused, first, second]).toEqual([true, true, false])

    audio.made[1]!.emit('error')
    await vi.advanceTimersByTimeAsync(0)
    expect(second).toBe(true)

    let third = false
    void player.playRingSound('bright').then(() => (third = true))
    await vi.advanceTimersByTimeAsync(RING_SOUND_LIMIT_MS - 1)
    expect(third).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect([third, audio.made[2]!.paused]).toEqual([true, true])

    await expect(player.playRingSound('none')).resolves.toBeUndefined()
    expect(audio.made).toHaveLength(3)
  })

  it('a sound that refuses to play is passed over', async () => {
    const refusing = fakeAudio(() => Promise.reject(new Error('NotSupportedError')))
    await expect(createRingPlayer(refusing.create).playRingSound('default')).resolves.toBeUndefined()
    const throwing = createRingPlayer(() => {
      throw new Error('no audio')
    })
    await expect(throwing.playRingSound('default')).resolves.toBeUndefined()
  })
})

describe('the reminder fingerprint', () => {
  const base = {
    todos: [{ id: 't1', title: 'a', remindAt: '2025-03-10T09:00:00', reminderFired: false, isDone: false, steps: [{ id: 's1', title: 'x', remindAt: null }] }],
    reminders: [{ id: 'r1', remindAt: '2025-03-10T08:00:00', status: 'scheduled' }],
    notes: [{ id: 'n1', kind: 0, content: serializeTimeline({ version: 1, entries: [{ id: 'e1', text: 'x', createdAt: '2025-03-10T07:00:00', remindAt: '2025-03-10T10:00:00' }] }) }],
  }
  const print = (change: (copy: typeof base) => void = () => {}) => {
    const copy = structuredClone(base)
    change(copy)
    return reminderFingerprint(copy.todos, copy.reminders, copy.notes)
  }

  it.each<[string, (copy: typeof base) => void]>([
    ['a to-do reminder time', (c) => (c.todos[0]!.remindAt = '2025-03-10T09:30:00')],
    ['a fired flag', (c) => (c.todos[0]!.reminderFired = true)],
    ['a step reminder', (c) => (c.todos[0]!.steps[0]!.remindAt = '2025-03-10T11:00:00' as never)],
    ['an advanced reminder status', (c) => (c.reminders[0]!.status = 'fired')],
    ['a timeline entry reminder', (c) => (c.notes[0]!.content = c.notes[0]!.content.replace('10:00', '10:30'))],
  ])('moves with %s', (_case, change) => {
    expect(print(change)).not.toBe(print())
  })

  it.each<[string, (copy: typeof base) => void]>([
    ['a to-do reminder time', (c) => (c.todos[0]!.remindAt = '2025-03-10T09:30:00')],
    ['a step done', (c) => Object.assign(c.todos[0]!.steps[0]!, { isDone: true })],
    ['an advanced reminder status', (c) => (c.reminders[0]!.status = 'fired')],
    ['a timeline entry reminder', (c) => (c.notes[0]!.content = c.notes[0]!.content.replace('10:00', '10:30'))],
  ])('moves with %s edited in place, and back', (_case, change) => {
    const copy = structuredClone(base)
    const before = reminderFingerprint(copy.todos, copy.reminders, copy.notes)
    const saved = structuredClone(copy)
    change(copy)
    expect(reminderFingerprint(copy.todos, copy.reminders, copy.notes)).not.toBe(before)
    copy.todos[0]!.remindAt = saved.todos[0]!.remindAt
    Object.assign(copy.todos[0]!.steps[0]!, { isDone: (saved.todos[0]!.steps[0]! as { isDone?: boolean }).isDone })
    copy.reminders[0]!.status = saved.reminders[0]!.status
    copy.notes[0]!.content = saved.notes[0]!.content
    expect(reminderFingerprint(copy.todos, copy.reminders, copy.notes)).toBe(before)
  })

  it('stays for edits the reminder rules do not read', () => {
    expect(print((c) => (c.todos[0]!.title = 'b'))).toBe(print())
    expect(print((c) => (c.todos[0]!.steps[0]!.title = 'y'))).toBe(print())
  })
})
