// A ready `app` store on the fake bridge with a small account: one to-do category, notes and
// to-dos given by the test, on a fixed day. Components mount against the fixture's pinia.

import { getActivePinia } from 'pinia'
import { vi } from 'vitest'
import { createOverlayState, overlayState } from '../../src/stores/app/overlay-flags'
import { answerPrompt, appPrompt } from '../../src/shell/prompt'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, type StoreFixture } from '../stores/app-store-fixture'

export const TODAY = '2025-03-10'
export const on = (day: string) => `${day}T00:00:00`
const STAMP = '2025-03-01T08:00:00.000'

export function todo(id: string, fields: Record<string, unknown> = {}): Record<string, unknown> {
  return { id, title: id, createdAt: STAMP, sortOrder: 1, categoryId: 'list', dueDate: on(TODAY), ...fields }
}

export function note(id: string, title: string, fields: Record<string, unknown> = {}): Record<string, unknown> {
  return { id, title, kind: 0, sortOrder: 1, content: '', createdAt: STAMP, updatedAt: STAMP, ...fields }
}

export interface PanelAccount {
  todos?: Record<string, unknown>[]
  notes?: Record<string, unknown>[]
  settings?: Record<string, unknown>
  tags?: Record<string, unknown>[]
}

export async function readyPanel(account: PanelAccount = {}): Promise<StoreFixture> {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  vi.setSystemTime(new Date(2025, 2, 10, 12, 0, 0))
  const fixture = createFixture({
    document: {
      schemaVersion: 10,
      todos: account.todos ?? [],
      categories: [
        { id: 'list', title: '待办', kind: 1, sortOrder: 0, content: '', createdAt: STAMP, updatedAt: STAMP },
        ...(account.notes ?? []),
      ],
      tags: account.tags ?? [],
      settings: { layoutPresetVersion: 1, autoStart: false, activeCategoryId: 'list', ...(account.settings ?? {}) },
    },
  })
  await fixture.app.initialize()
  await settle()
  return fixture
}

export function pinia() {
  return getActivePinia()!
}

/** Accepts (or declines) the confirm the shell's prompt shows now. */
export function answer(accept: boolean): string {
  const message = appPrompt.value?.message ?? ''
  answerPrompt(accept)
  return message
}

export function resetPanel(): void {
  if (appPrompt.value) answerPrompt(false)
  removeFakeBridge()
  vi.useRealTimers()
  Object.assign(overlayState, createOverlayState())
  document.body.innerHTML = ''
}
