// Writing the snapshot back: debounce, coalescing into one run, retries, immediate saves, flushing
// and the announcement of each write.

import { afterEach, describe, expect, it } from 'vitest'
import { vi } from 'vitest'
import { ACCOUNT_DATA_LOCKED_CODE, LOCAL_SAVED_EVENT } from '../../src/stores/app'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
})

function renameFirst(title: string) {
  return (snapshot: { todos: { title: string }[] }) => {
    snapshot.todos[0]!.title = title
  }
}

describe('debounce and coalescing', () => {
  it('writes two edits 100 ms apart once, 420 ms after the second; structural changes at once', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    app.mutate('edit', renameFirst('a'))
    await vi.advanceTimersByTimeAsync(100)
    app.mutate('edit', renameFirst('ab'))
    await vi.advanceTimersByTimeAsync(419)
    expect(saves()).toHaveLength(0)
    expect(app.savePending).toBe(true)
    await vi.advanceTimersByTimeAsync(1)
    expect(saves().map((doc) => doc.todos[0].title)).toStrictEqual(['ab'])
    expect(app.savePending).toBe(false)
    expect(app.hasUnsavedChanges()).toBe(false)

    app.mutate('structural', renameFirst('now'))
    await settle()
    expect(saves()).toHaveLength(2)
  })

  it('writes a change made during a write in a second pass of the same run, from a detached copy', async () => {
    const { app, saves, pending } = createFixture({ holdSaves: true })
    await app.initialize()
    app.mutate('structural', renameFirst('first'))
    await settle()
    expect(pending).toHaveLength(1)

    app.mutate('edit', renameFirst('second'))
    const shared = app.saveNow()
    const sharedAgain = app.saveNow()
    pending[0]!.resolve()
    await settle()
    expect(app.savePending).toBe(true)
    expect(pending).toHaveLength(2)
    pending[1]!.resolve()
    await Promise.all([shared, sharedAgain])

    expect(saves().map((doc) => doc.todos[0].title)).toStrictEqual(['first', 'second'])
    expect(app.savePending).toBe(false)
    expect(app.lastSavedAt).not.toBeNull()
  })

  it('shows the saving indicator only for writes longer than 300 ms', async () => {
    const { app, pending } = createFixture({ holdSaves: true })
    await app.initialize()
    app.scheduleSave(0)
    await vi.advanceTimersByTimeAsync(299)
    expect(app.saving).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(app.saving).toBe(true)
    pending[0]!.resolve()
    await settle()
    expect(app.saving).toBe(false)
  })

  it('saves window geometry 1,000 ms after the last report', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    app.scheduleWindowSave()
    await vi.advanceTimersByTimeAsync(600)
    app.scheduleWindowSave()
    await vi.advanceTimersByTimeAsync(999)
    expect(saves()).toHaveLength(0)
    // The zero wait started inside the firing timer counts as 1 ms under fake timers.
    await vi.advanceTimersByTimeAsync(2)
    expect(saves()).toHaveLength(1)
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it('announces each write in the window and to the other windows', async () => {
    const { app, broadcasts } = createFixture()
    const seen: unknown[] = []
    const listener = (event: Event) => seen.push((event as CustomEvent).detail)
    window.addEventListener(LOCAL_SAVED_EVENT, listener)
    await app.initialize()
    vi.setSystemTime(1_800_000_000_000)
    app.scheduleSave(0)
    await settle()
    window.removeEventListener(LOCAL_SAVED_EVENT, listener)
    expect(seen).toStrictEqual([{ at: 1_800_000_000_000 }])
    expect(broadcasts()).toStrictEqual([{ event: 'velmora-saved', payload: { at: 1_800_000_000_000 } }])
  })
})

describe('failures and retries', () => {
  it('retries after 0.5, 1.5, 5, 15, 30 and again 30 s; one success resets the sequence', async () => {
    const { app, fake, saves } = createFixture()
    await app.initialize()
    fake.fail('save_snapshot', '磁盘已满')
    app.scheduleSave(0)
    await settle()
    expect(saves()).toHaveLength(1)
    expect(app.lastError).toBe('磁盘已满')

    for (const wait of [500, 1500, 5000, 15000, 30000, 30000]) {
      const before = saves().length
      await vi.advanceTimersByTimeAsync(wait - 1)
      expect(saves()).toHaveLength(before)
      await vi.advanceTimersByTimeAsync(1)
      expect(saves()).toHaveLength(before + 1)
    }

    fake.answer('save_snapshot', null)
    await vi.advanceTimersByTimeAsync(30000)
    expect(app.lastError).toBe('')
    expect(app.savePending).toBe(false)

    fake.fail('save_snapshot', '磁盘已满')
    app.scheduleSave(0)
    await settle()
    const before = saves().length
    await vi.advanceTimersByTimeAsync(500)
    expect(saves()).toHaveLength(before + 1)
  })

  it('a new edit cancels the pending retry and is written after its own debounce', async () => {
    const { app, fake, saves } = createFixture()
    await app.initialize()
    fake.fail('save_snapshot', '磁盘已满')
    app.scheduleSave(0)
    await settle()
    fake.answer('save_snapshot', null)
    app.mutate('edit', renameFirst('later'))
    await vi.advanceTimersByTimeAsync(419)
    expect(saves()).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(saves()).toHaveLength(2)
    expect(app.lastError).toBe('')
  })

  it('does not retry a note conflict and keeps its text', async () => {
    const { app, fake, saves } = createFixture()
    await app.initialize()
    fake.fail('save_snapshot', 'NOTE_CONFLICT: 便签已在别处修改')
    app.scheduleSave(0)
    await vi.advanceTimersByTimeAsync(120_000)
    expect(saves()).toHaveLength(1)
    expect(app.lastError).toBe('NOTE_CONFLICT: 便签已在别处修改')
    expect(app.savePending).toBe(true)
    expect(await app.flushBeforeExit()).toBe(false)
  })

  it('keeps locked-account changes pending without an error text or retries; flush and saveNow give up', async () => {
    const { app, fake, saves } = createFixture()
    await app.initialize()
    fake.fail('save_snapshot', `${ACCOUNT_DATA_LOCKED_CODE}: locked`)
    app.scheduleSave(0)
    await vi.advanceTimersByTimeAsync(120_000)
    expect(saves()).toHaveLength(1)
    expect(app.lastError).toBe('')
    expect(app.savePending).toBe(true)
    expect(app.hasUnsavedChanges()).toBe(true)

    // Two passes without progress end the immediate save although changes remain.
    await app.saveNow()
    expect(saves()).toHaveLength(3)
    expect(await app.flushBeforeExit()).toBe(false)
    expect(app.hasUnsavedChanges()).toBe(true)
  })
})

describe('flushBeforeExit', () => {
  it('finishes uploads, writes pending edits at once and reports success', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    const order: string[] = []
    app.registerNoteUploadsFlush(async () => void order.push('uploads'))
    app.mutate('edit', renameFirst('typed'))
    const flushed = app.flushBeforeExit()
    expect(await flushed).toBe(true)
    expect(order).toStrictEqual(['uploads'])
    expect(saves().map((doc) => doc.todos[0].title)).toStrictEqual(['typed'])
  })

  it('reports false and the upload error when uploads fail, without writing', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    const remove = app.registerNoteUploadsFlush(() => Promise.reject(new Error('图片上传失败')))
    app.mutate('edit', renameFirst('typed'))
    expect(await app.flushBeforeExit()).toBe(false)
    expect(app.lastError).toBe('图片上传失败')
    expect(saves()).toHaveLength(0)
    remove()
    expect(await app.flushPendingNoteUploads()).toBe(true)
  })

  it('uninstalls an upload flush only while it is still the installed one', async () => {
    const { app } = createFixture()
    const removeOld = app.registerNoteUploadsFlush(() => Promise.reject('old'))
    app.registerNoteUploadsFlush(() => Promise.reject('new'))
    removeOld()
    expect(await app.flushPendingNoteUploads()).toBe(false)
    expect(app.lastError).toBe('new')
  })

  it('in a read-only store writes nothing and is true only when nothing was left unsaved', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    app.setMutationsAllowed(false)
    expect(await app.flushBeforeExit()).toBe(true)

    app.setMutationsAllowed(true)
    app.mutate('edit', renameFirst('typed'))
    app.setMutationsAllowed(false)
    expect(await app.flushBeforeExit()).toBe(false)
    expect(saves()).toHaveLength(0)
  })
})

describe('mutate', () => {
  it('refuses without changing anything while read-only', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    app.setMutationsAllowed(false)
    expect(app.mutate('structural', renameFirst('x'))).toStrictEqual({ ok: false, refusal: 'read-only' })
    await vi.advanceTimersByTimeAsync(1000)
    expect(app.snapshot.todos[0]!.title).toBe('买牛奶')
    expect(saves()).toHaveLength(0)
  })

  it('refuses with a notice while a data transfer runs, so no edit is silently lost', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    const notices: string[] = []
    app.onNotice((message) => notices.push(message))
    app.dataTransferBusy = true
    expect(app.mutate('edit', renameFirst('lost?'))).toStrictEqual({ ok: false, refusal: 'transfer-busy' })
    app.scheduleSave(0)
    app.dataTransferBusy = false
    await vi.advanceTimersByTimeAsync(1000)
    expect(notices).toStrictEqual(['正在处理数据，请稍后再试'])
    expect(app.snapshot.todos[0]!.title).toBe('买牛奶')
    expect(app.hasUnsavedChanges()).toBe(false)
    expect(saves()).toHaveLength(0)
  })

  it('saves nothing when the change reports that nothing changed, and confirms a note after its write', async () => {
    const { app, saves } = createFixture()
    await app.initialize()
    const missing = app.mutate('edit', (snapshot) => snapshot.todos.find((todo) => todo.id === 'nope'), {
      changed: (todo) => todo !== undefined,
    })
    expect(missing).toStrictEqual({ ok: true, value: undefined })
    vi.setSystemTime(1_800_000_000_000)
    app.mutate(
      'edit',
      (snapshot) => {
        snapshot.categories.find((category) => category.id === 'n1')!.content = 'edited'
      },
      { noteId: 'n1' },
    )
    expect(app.noteSavePending).toBe(true)
    await vi.advanceTimersByTimeAsync(420)
    expect(saves()).toHaveLength(1)
    expect(app.noteSavePending).toBe(false)
    expect(app.noteSavedAtById.n1).toBe(1_800_000_000_420)
  })
})
