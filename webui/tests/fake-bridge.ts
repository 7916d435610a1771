// A stand-in for the object the native shell injects: records every call, answers from a script of
// replies per command, and delivers events the way the native side does.

import type { EventHandler, NativeBridge } from '../src/bridge/native'

type Reply = (args: Record<string, unknown>) => unknown

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> }[]
  /** Answers `cmd` with a value, or with what `reply` returns (a returned promise is awaited). */
  answer(cmd: string, reply: unknown | Reply): void
  /** Fails `cmd` with the text, as the native side fails a command. */
  fail(cmd: string, text: string): void
  /** Leaves `cmd` unanswered forever. */
  hang(cmd: string): void
  emit(event: string, payload: unknown): void
}

export function installFakeBridge(): FakeBridge {
  const replies = new Map<string, Reply>()
  const listeners = new Map<string, Set<EventHandler>>()
  const fake: FakeBridge = {
    calls: [],
    answer: (cmd, reply) => replies.set(cmd, typeof reply === 'function' ? (reply as Reply) : () => reply),
    fail: (cmd, text) => replies.set(cmd, () => Promise.reject(text)),
    hang: (cmd) => replies.set(cmd, () => new Promise(() => {})),
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload, event)),
  }
  async function invoke(cmd: string, args: Record<string, unknown> = {}) {
    fake.calls.push({ cmd, args })
    const reply = replies.get(cmd)
    if (!reply) throw `Command ${cmd} not found`
    return reply(args)
  }
  const bridge: NativeBridge = {
    invoke,
    // The document road answers a document's text parsed, as the shell's does.
    async invokeDocument(cmd, args = {}) {
      const answer = await invoke(cmd, args)
      return typeof answer === 'string' ? JSON.parse(answer) : answer
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set<EventHandler>()
      set.add(handler)
      listeners.set(event, set)
      return () => void set.delete(handler)
    },
  }
  window.__velmora = Object.freeze(bridge)
  return fake
}

export function removeFakeBridge(): void {
  delete window.__velmora
}
