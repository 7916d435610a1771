// Shared set-up of the `app` store tests: a fresh store against the fake bridge, with the native
// answers a ready store needs and a save command whose answers the test controls one by one.

import { createPinia, setActivePinia } from 'pinia'
import { vi } from 'vitest'
import { confirmAction } from '../../src/shell/prompt'
import { useAppStore, type AppStore } from '../../src/stores/app'
import { installFakeBridge, type FakeBridge } from '../fake-bridge'

export interface PendingSave {
  snapshot: Record<string, any>
  resolve(): void
  reject(text: string): void
}

export interface StoreFixture {
  fake: FakeBridge
  app: AppStore
  /** Writes waiting for their answer, oldest first, when `holdSaves` is on. */
  pending: PendingSave[]
  saves(): Record<string, any>[]
  broadcasts(): unknown[]
}

export function storedDocument(): Record<string, unknown> {
  return {
    schemaVersion: 10,
    todos: [
      { id: 't1', title: '买牛奶', createdAt: '2026-03-01T08:00:00.000', sortOrder: 1, categoryId: 'list' },
      { id: 't2', title: '写周报', createdAt: '2026-03-01T09:00:00.000', sortOrder: 2, categoryId: 'list' },
    ],
    categories: [
      { id: 'list', title: '待办', kind: 1, sortOrder: 0, content: '', createdAt: '2026-03-01T08:00:00.000', updatedAt: '2026-03-01T08:00:00.000' },
      { id: 'n1', title: '便签', kind: 0, sortOrder: 1, content: 'hello', createdAt: '2026-03-01T08:00:00.000', updatedAt: '2026-03-02T10:30:00.000' },
      { id: 'n2', title: '坏时间', kind: 0, sortOrder: 2, content: 'x', createdAt: '2026-03-01T08:00:00.000', updatedAt: 'garbage' },
    ],
    settings: { layoutPresetVersion: 1, autoStart: false, themeId: 'warm-order', customKey: 'kept' },
  }
}

export function createFixture(options: { holdSaves?: boolean; document?: unknown } = {}): StoreFixture {
  vi.useFakeTimers()
  setActivePinia(createPinia())
  const fake = installFakeBridge()
  const pending: PendingSave[] = []
  fake.answer('load_snapshot', JSON.stringify(options.document ?? storedDocument()))
  fake.answer('set_autostart', null)
  fake.answer('plugin:event|emit', null)
  fake.answer('save_snapshot', (args: Record<string, unknown>) => {
    if (!options.holdSaves) return null
    return new Promise<null>((resolve, reject) => {
      pending.push({ snapshot: args.snapshot as Record<string, any>, resolve: () => resolve(null), reject })
    })
  })
  const app = useAppStore()
  // As the window that mounts the store installs it.
  app.registerConfirmDialog((message, accept) => confirmAction(message, accept))
  return {
    fake,
    app,
    pending,
    saves: () => fake.calls.filter((call) => call.cmd === 'save_snapshot').map((call) => call.args.snapshot as Record<string, any>),
    broadcasts: () => fake.calls.filter((call) => call.cmd === 'plugin:event|emit').map((call) => call.args),
  }
}

/** Lets promise settlements run without moving the clock. */
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0)
}
