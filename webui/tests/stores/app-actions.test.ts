// The record actions as the store offers them (saved with the right delay, refusals saving nothing
// and shown as notices), the overlay flags as store keys, and the look applied when a snapshot is shown.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { THEME_CHANGED_EVENT, THEME_STORAGE_KEY } from '../../src/appearance'
import { PROGRESS_READ_ONLY } from '../../src/model/actions'
import { createOverlayState, overlayState } from '../../src/stores/app/overlay-flags'
import { EDIT_SAVE_DELAY_MS, TRANSFER_BUSY_MESSAGE } from '../../src/stores/app'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, storedDocument } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
  Object.assign(overlayState, createOverlayState())
})

async function readyFixture(document?: unknown) {
  const fixture = createFixture({ document })
  await fixture.app.initialize()
  await settle()
  const notices: string[] = []
  fixture.app.onNotice((message) => notices.push(message))
  return { ...fixture, notices }
}

describe('record actions', () => {
  it('writes an ordinary edit after the debounce and a structural one at once', async () => {
    const { app, saves } = await readyFixture()

    app.toggleTodo('t1')
    expect(app.snapshot.todos[0]!.isDone).toBe(true)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS - 1)
    expect(saves()).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(saves().map((doc) => doc.todos[0].isDone)).toStrictEqual([true])

    app.toggleTodoPin('t2')
    await settle()
    expect(saves()).toHaveLength(2)
    expect(saves()[1]!.todos[1]).toMatchObject({ id: 't2', isPinned: true })
  })

  it('answers the action value and saves nothing when the action changed nothing', async () => {
    const { app, saves } = await readyFixture()
    const added = app.addTodoWithDetails({ title: '  订机票  ', stepTitles: ['比价'] })
    expect(added).toMatchObject({ title: '订机票', steps: [{ title: '比价' }] })
    expect(app.snapshot.todos).toContain(added)
    await vi.advanceTimersByTimeAsync(EDIT_SAVE_DELAY_MS)
    const written = saves().length
    expect(written).toBe(1)

    app.setTodoStepsExpanded('t1', false)
    app.reorderTodoStep('t1', 'missing', 'missing', 'after')
    await vi.advanceTimersByTimeAsync(5000)
    expect(saves()).toHaveLength(written)
    expect(app.hasUnsavedChanges()).toBe(false)
  })

  it.each([
    ['read-only', (app: ReturnType<typeof createFixture>['app']) => app.setMutationsAllowed(false), 40, PROGRESS_READ_ONLY, [PROGRESS_READ_ONLY]],
    ['busy with a data transfer', (app: ReturnType<typeof createFixture>['app']) => void (app.dataTransferBusy = true), 40, PROGRESS_READ_ONLY, [TRANSFER_BUSY_MESSAGE]],
    ['given an invalid percent', () => {}, 'abc', '请输入 0–100 之间的整数', ['请输入 0–100 之间的整数']],
  ])('refuses when %s: the snapshot stays, nothing is saved, the reason reaches the notice', async (_case, arrange, percent, value, notices) => {
    const fixture = await readyFixture()
    const { app, saves } = fixture
    arrange(app)
    const before = JSON.stringify(app.snapshot)

    expect(app.setTodoProgress('t1', percent)).toBe(value)

    await vi.advanceTimersByTimeAsync(5000)
    expect(JSON.stringify(app.snapshot)).toBe(before)
    expect(saves()).toHaveLength(0)
    expect(fixture.notices).toStrictEqual(notices)
  })

  it('reads reminder messages through the same context', async () => {
    const { app } = await readyFixture()
    expect(app.pendingReminderMessages).toStrictEqual([])
  })
})

describe('overlay flags', () => {
  it('are store keys bound to the window overlay state, with the closing rules as actions', async () => {
    const { app } = await readyFixture()
    app.tagManagerOpen = true
    app.archiveOpen = true
    app.openTodoMenuId = 't1'
    expect(overlayState.tagManagerOpen).toBe(true)

    // Opening a global overlay closes the other global overlays, the transient ones and the pages.
    app.openGlobalOverlay('settings')
    expect(app.tagManagerOpen).toBe(false)
    expect(app.openTodoMenuId).toBeNull()
    expect(app.archiveOpen).toBe(false)
    expect(app.settingsOpen).toBe(true)

    app.unloadProfile()
    expect(app.settingsOpen).toBe(false)
  })
})

describe('appearance of a shown snapshot', () => {
  it('applies the stored theme (an older id as its successor), the opacity and the reading size', async () => {
    const document = storedDocument() as { settings: Record<string, unknown> }
    Object.assign(document.settings, { themeId: 'clear-night', panelOpacityPercent: 47, uiChromeFontSize: 15 })
    await readyFixture(document)
    const root = window.document.documentElement
    expect(root.getAttribute('data-theme')).toBe('dark-heal')
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark-heal')
    expect(root.style.getPropertyValue('--panel-opacity')).toBe('0.45')
    expect(root.dataset.chromeSize).toBe('15')
  })

  it('applies a replaced snapshot too, and the main window follows theme broadcasts', async () => {
    const { app, fake } = await readyFixture()
    const root = window.document.documentElement
    expect(root.getAttribute('data-theme')).toBe('warm-order')

    const document = storedDocument() as { settings: Record<string, unknown> }
    document.settings.themeId = 'rose-mist'
    app.replaceSnapshot(JSON.stringify(document))
    expect(root.getAttribute('data-theme')).toBe('rose-mist')

    fake.emit(THEME_CHANGED_EVENT, { themeId: 'matcha-calm' })
    expect(root.getAttribute('data-theme')).toBe('matcha-calm')
  })
})
