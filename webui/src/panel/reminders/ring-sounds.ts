// The reminder ring sounds and their player. The files are synthesised by scripts/synth-ring-sounds
// and embedded with the page; the web view plays them. A sound that cannot play is passed over:
// the reminder's notice and tray mark never wait for it.

import ringBright from './sounds/ring-bright.wav'
import ringChime from './sounds/ring-chime.wav'
import ringDefault from './sounds/ring-default.wav'
import ringEcho from './sounds/ring-echo.wav'
import ringMarimba from './sounds/ring-marimba.wav'
import ringNotify from './sounds/ring-notify.wav'
import ringPulse from './sounds/ring-pulse.wav'
import ringSoft from './sounds/ring-soft.wav'

export interface RingSound {
  id: string
  label: string
  url: string
}

export const RING_SOUNDS: readonly RingSound[] = [
  { id: 'default', label: '默认铃声', url: ringDefault },
  { id: 'chime', label: '清铃', url: ringChime },
  { id: 'soft', label: '柔和', url: ringSoft },
  { id: 'bright', label: '轻快', url: ringBright },
  { id: 'pulse', label: '脉冲', url: ringPulse },
  { id: 'echo', label: '回声', url: ringEcho },
  { id: 'marimba', label: '木琴', url: ringMarimba },
  { id: 'notify', label: '提示', url: ringNotify },
]

export const NO_RING_SOUND = 'none'
/** The longest a ring is waited for. */
export const RING_SOUND_LIMIT_MS = 3000

/** "none" stays, a listed id stays, anything else is the default sound. */
export function normalizeRingSoundId(value: unknown): string {
  if (value === NO_RING_SOUND) return NO_RING_SOUND
  return RING_SOUNDS.some((sound) => sound.id === value) ? (value as string) : 'default'
}

/** The id of the sound a reminder rings with under these settings: "none" for silence. */
export function reminderRingSoundId(settings: { reminderSoundEnabled?: unknown; reminderSoundId?: unknown }): string {
  return settings.reminderSoundEnabled === false ? NO_RING_SOUND : normalizeRingSoundId(settings.reminderSoundId)
}

/** What the player needs of an audio element. */
export interface RingAudio {
  volume: number
  play(): Promise<void>
  pause(): void
  addEventListener(type: 'ended' | 'error', listener: () => void): void
}

/**
 * Plays one sound at a time: a new ring stops the one still playing. `playRingSound` resolves when
 * the sound ends, fails, or after RING_SOUND_LIMIT_MS, whichever comes first; it never rejects.
 * "none" plays nothing.
 */
export function createRingPlayer(createAudio: (url: string) => RingAudio = (url) => new Audio(url)) {
  let current: { audio: RingAudio; finish: () => void } | null = null

  function stop(): void {
    const playing = current
    current = null
    if (!playing) return
    try {
      playing.audio.pause()
    } catch {
      // An element that cannot pause has nothing left to stop.
    }
    playing.finish()
  }

  function playRingSound(id: string): Promise<void> {
    stop()
    const sound = RING_SOUNDS.find((candidate) => candidate.id === normalizeRingSoundId(id))
    if (!sound) return Promise.resolve()
    return new Promise<void>((resolve) => {
      let timer: ReturnType<typeof setTimeout> | null = null
      let audio: RingAudio
      const finish = (): void => {
        if (timer !== null) clearTimeout(timer)
        timer = null
        if (current?.audio === audio) current = null
        resolve()
      }
      try {
        audio = createAudio(sound.url)
        audio.volume = 1
      } catch {
        resolve()
        return
      }
      current = { audio, finish }
      audio.addEventListener('ended', finish)
      audio.addEventListener('error', finish)
      timer = setTimeout(() => {
        if (current?.audio === audio) stop()
        else finish()
      }, RING_SOUND_LIMIT_MS)
      try {
        audio.play().catch(finish)
      } catch {
        finish()
      }
    })
  }

  return { playRingSound, stop }
}

export type RingPlayer = ReturnType<typeof createRingPlayer>
