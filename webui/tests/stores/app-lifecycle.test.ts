// Loading the snapshot, unloading an account, and putting documents from the native side in place.

import { createPinia, setActivePinia } from 'pinia'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { newTimelineContent } from '../../src/model/note-text'
import { SNAPSHOT_UNREADABLE_MESSAGE, useAppStore } from '../../src/stores/app'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, storedDocument } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

describe('initialize', () => {
  it('loads the JSON text once for concurrent callers, normalises it and registers autostart', async () => {
    const { app, fake } = createFixture()
    const first = app.initialize()
    const second = app.initialize()
    await Promise.all([first, second])
    await app.initialize()

    expect(fake.calls.filter((call) => call.cmd === 'load_snapshot')).toHaveLength(1)
    expect(app.ready).toBe(true)
    expect(app.lastError).toBe('')
    expect(app.snapshot.todos.map((todo) => todo.id)).toStrictEqual(['t1', 't2'])
    expect(app.snapshot.settings.customKey).toBe('kept')
    expect(app.noteSavedAtById).toStrictEqual({ n1: new Date(2026, 2, 2, 10, 30).getTime() })
    expect(fake.calls.find((call) => call.cmd === 'set_autostart')?.args).toStrictEqual({ enabled: false })
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it('writes back at once only when normalising upgraded a note', async () => {
    const plain = createFixture()
    await plain.app.initialize()
    await vi.advanceTimersByTimeAsync(1000)
    expect(plain.saves()).toHaveLength(0)
    removeFakeBridge()

    const document = storedDocument() as { categories: Record<string, unknown>[] }
    document.categories[1]!.content = '\uFEFF' + newTimelineContent()
    const upgraded = createFixture({ document })
    await upgraded.app.initialize()
    await settle()
    expect(upgraded.saves().map((doc) => doc.categories[1].content)).toStrictEqual([newTimelineContent()])
  })

  it.each([
    ['nothing', null, SNAPSHOT_UNREADABLE_MESSAGE],
    ['a list', [], SNAPSHOT_UNREADABLE_MESSAGE],
    ['a number', 42, SNAPSHOT_UNREADABLE_MESSAGE],
    ['text that is not JSON', '{"todos": [', 'Unexpected end of JSON input'],
  ])('inside the shell treats %s as a failed load and never writes over the stored data', async (_kind, answer, message) => {
    const { app, fake, saves } = createFixture()
    fake.answer('load_snapshot', answer)
    await app.initialize()
    expect(app.ready).toBe(false)
    expect(app.lastError).toBe(message)
    app.mutate('structural', (snapshot) => void (snapshot.todos = []))
    await app.saveNow(true)
    expect(saves()).toHaveLength(0)
  })

  it('fails with the time-out text when the native side does not answer in 5 s', async () => {
    const { app, fake } = createFixture()
    fake.hang('load_snapshot')
    const run = app.initialize()
    await vi.advanceTimersByTimeAsync(5000)
    await run
    expect(app.ready).toBe(false)
    expect(app.lastError).toBe('读取数据超时，请重新打开应用')
  })

  it('outside the shell starts from the default snapshot and keeps edits in the preview copy', async () => {
    setActivePinia(createPinia())
    const app = useAppStore()
    await app.initialize()
    expect(app.ready).toBe(true)
    expect(app.snapshot.todos).toStrictEqual([])
    app.mutate('structural', (snapshot) => void (snapshot.settings.previewMarker = 'kept'))
    await app.saveNow()
    expect(app.hasUnsavedChanges()).toBe(false)

    setActivePinia(createPinia())
    const again = useAppStore()
    await again.initialize()
    expect(again.snapshot.settings.previewMarker).toBe('kept')
    expect(again.snapshot.categories.map((c) => c.id)).toStrictEqual(app.snapshot.categories.map((c) => c.id))
  })

  it('drops a load that finishes after the account was unloaded', async () => {
    const { app, fake } = createFixture()
    let answer: (text: string) => void = () => {}
    fake.answer('load_snapshot', () => new Promise<string>((resolve) => (answer = resolve)))
    const run = app.initialize()
    await settle()
    app.unloadProfile()
    answer(JSON.stringify(storedDocument()))
    await run
    expect(app.ready).toBe(false)
    expect(app.snapshot.todos).toStrictEqual([])
    expect(app.lastError).toBe('')
  })

  it('runs the shown hooks before the store turns ready, and fails the load when one throws', async () => {
    const { app } = createFixture()
    const seen: [string, boolean][] = []
    app.onSnapshotShown((_snapshot, reason) => seen.push([reason, app.ready]))
    const stop = app.onSnapshotShown(() => {
      throw new Error('主题加载失败')
    })
    await app.initialize()
    expect(app.ready).toBe(false)
    expect(app.lastError).toBe('主题加载失败')
    stop()
    await app.initialize()
    expect(app.ready).toBe(true)
    expect(seen).toStrictEqual([
      ['load', false],
      ['load', false],
    ])
  })
})

describe('unloadProfile', () => {
  it('ignores the result of a write in flight and announces nothing', async () => {
    const { app, pending, broadcasts } = createFixture({ holdSaves: true })
    await app.initialize()
    const unloads: string[] = []
    app.onProfileUnload(() => unloads.push('view state cleared'))
    app.mutate('structural', (snapshot) => void (snapshot.todos[0]!.title = 'in flight'))
    await vi.advanceTimersByTimeAsync(400)
    expect(app.saving).toBe(true)

    app.unloadProfile()
    expect(unloads).toStrictEqual(['view state cleared'])
    expect(app.ready).toBe(false)
    expect(app.saving).toBe(false)
    expect(app.savePending).toBe(false)
    expect(app.hasUnsavedChanges()).toBe(false)
    expect(app.snapshot.todos).toStrictEqual([])

    pending[0]!.reject('late failure')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(app.lastError).toBe('')
    expect(app.savePending).toBe(false)
    expect(pending).toHaveLength(1)
    expect(broadcasts()).toStrictEqual([])
  })

  it('lets the next account load and save normally afterwards', async () => {
    const { app, pending, saves } = createFixture({ holdSaves: true })
    await app.initialize()
    app.scheduleSave(0)
    await settle()
    app.unloadProfile()
    await app.initialize()
    pending[0]!.resolve()
    app.scheduleSave(0)
    await settle()
    expect(saves()).toHaveLength(2)
    pending[1]!.resolve()
    await settle()
    expect(app.savePending).toBe(false)
  })
})

describe('replaceSnapshot', () => {
  it('keeps the live settings object, drops keys the new one lacks, and saves nothing', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    const live = app.snapshot.settings
    const incoming = storedDocument() as { settings: Record<string, unknown>; todos: unknown[] }
    delete incoming.settings.customKey
    incoming.settings.themeId = 'mint'
    incoming.todos = incoming.todos.slice(0, 1)
    const shown: string[] = []
    app.onSnapshotShown((_snapshot, reason) => shown.push(reason))

    app.replaceSnapshot(incoming)
    expect(app.snapshot.settings).toBe(live)
    expect('customKey' in live).toBe(false)
    expect(app.snapshot.todos).toHaveLength(1)
    expect(shown).toStrictEqual(['replace'])
    await vi.advanceTimersByTimeAsync(5000)
    expect(saves()).toHaveLength(0)
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it('is ignored while read-only, and refuses an unreadable document instead of showing an empty one', async () => {
    const { app } = createFixture()
    await app.initialize()
    app.setMutationsAllowed(false)
    app.replaceSnapshot({ todos: [] })
    expect(app.snapshot.todos).toHaveLength(2)
    app.setMutationsAllowed(true)
    app.replaceSnapshot(null)
    expect(app.snapshot.todos).toHaveLength(2)
    expect(app.lastError).toBe(SNAPSHOT_UNREADABLE_MESSAGE)
  })
})

describe('applyPrivacySnapshot', () => {
  function privacyAnswer(epoch: number | undefined) {
    const document = storedDocument() as { privacy?: unknown; categories: Record<string, unknown>[] }
    document.privacy = epoch === undefined ? {} : { epoch }
    const note = document.categories.find((category) => category.id === 'n1')!
    Object.assign(note, { content: '', privacyProtected: true, privacyLocked: true, privacyEditToken: 'tok', tagIds: ['g'] })
    return document
  }

  it('takes the privacy fields of known notes, also when read-only, and never goes back to an older epoch', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    app.setMutationsAllowed(false)
    app.applyPrivacySnapshot(privacyAnswer(3))
    const note = () => app.snapshot.categories.find((category) => category.id === 'n1')!
    expect(note()).toMatchObject({ content: '', privacyProtected: true, privacyLocked: true, privacyEditToken: 'tok', tagIds: ['g'] })
    expect(app.snapshot.privacy).toStrictEqual({ epoch: 3 })

    const older = privacyAnswer(2)
    older.categories.find((category) => category.id === 'n1')!.privacyLocked = false
    app.applyPrivacySnapshot(older)
    app.applyPrivacySnapshot(privacyAnswer(undefined))
    expect(note().privacyLocked).toBe(true)
    expect(app.snapshot.privacy).toStrictEqual({ epoch: 3 })
    await vi.advanceTimersByTimeAsync(5000)
    expect(saves()).toHaveLength(0)
  })
})
