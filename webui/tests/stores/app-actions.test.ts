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

describe('adding a to-do with tag names', () => {
  function documentWithTag(): Record<string, unknown> {
    return { ...storedDocument(), tags: [{ id: 'g1', name: '工作', color: '#E8734A', sortOrder: 0 }] }
  }

  it.each([
    ['creates each new name once, letter case ignored, and reuses an existing tag', true],
    ['creates nothing in a read-only store', false],
  ])('%s', async (_case, allowed) => {
    const { app } = await readyFixture(documentWithTag())
    app.setMutationsAllowed(allowed)

    const added = app.addTodoWithDetails({ title: '周会', tagNames: ['Work', ' work ', '工作', ' ', 'WORK'] })

    if (!allowed) {
      expect(added).toBeNull()
      expect(app.snapshot.tags.map((tag) => tag.name)).toStrictEqual(['工作'])
      return
    }
    const created = app.snapshot.tags.filter((tag) => tag.name === 'Work')
    expect(created).toHaveLength(1)
    expect(app.snapshot.tags).toHaveLength(2)
    expect(added!.tagIds).toStrictEqual([created[0]!.id, 'g1'])
  })
})

describe('reminder getters', () => {
  it('list the waiting messages and their to-dos, newest first, and follow every change', async () => {
    const { app } = await readyFixture()
    expect([app.pendingReminderMessages, app.pendingReminders, app.pendingReminderCount]).toStrictEqual([[], [], 0])

    const first = app.recordReminderMessage('t1', '2026-03-10T09:00:00.000', 'advance', 'r1', null, '2026-03-10T09:00:05.000')
    expect(first).toMatchObject({
      todoId: 't1',
      scheduledAt: '2026-03-10T09:00:00.000',
      kind: 'advance',
      sourceReminderId: 'r1',
      firedAt: '2026-03-10T09:00:05.000',
      status: 'pending',
    })
    expect(first).not.toHaveProperty('stepId')
    app.recordReminderMessage('t2', '2026-03-10T10:00:00.000')
    app.recordReminderMessage('t1', '2026-03-10T11:00:00.000', 'base', null, null, '2026-03-10T11:00:00.000')

    // The message recorded without a time is the newest: it fired now, as a "base" reminder.
    expect(app.pendingReminderMessages.map((message) => [message.todoId, message.kind])).toStrictEqual([
      ['t2', 'base'],
      ['t1', 'base'],
      ['t1', 'advance'],
    ])
    expect(app.pendingReminders.map((todo) => todo.id)).toStrictEqual(['t2', 't1'])
    expect(app.pendingReminderCount).toBe(3)

    app.toggleTodo('t2')
    expect(app.pendingReminders.map((todo) => todo.id)).toStrictEqual(['t1'])
    expect(app.pendingReminderCount).toBe(2)
  })

  it('list every advanced reminder by time, then by creation, and no occurrence waits without a series', async () => {
    const reminder = (id: string, remindAt: string, createdAt: string) => ({
      id,
      todoId: 't1',
      remindAt,
      kind: 'custom',
      label: '提醒',
      status: 'scheduled',
      createdAt,
      updatedAt: createdAt,
    })
    const document = {
      ...storedDocument(),
      advancedReminders: [
        reminder('late', '2026-03-12T09:00:00.000', '2026-03-02T08:00:00.000'),
        reminder('early', '2026-03-11T09:00:00.000', '2026-03-03T08:00:00.000'),
        reminder('late-older', '2026-03-12T09:00:00.000', '2026-03-01T08:00:00.000'),
      ],
    }
    const { app } = await readyFixture(document)
    expect(app.advancedReminders.map((entry) => entry.id)).toStrictEqual(['early', 'late-older', 'late'])
    expect(app.notificationReminders.map((entry) => entry.id)).toStrictEqual(['early', 'late-older', 'late'])
    expect(app.nextRepeatReminderAt).toBe(Number.POSITIVE_INFINITY)
  })
})

describe('the look in force', () => {
  it('reads the normalised theme, its record and the opacity, and follows their changes', async () => {
    const document = storedDocument() as { settings: Record<string, unknown> }
    Object.assign(document.settings, { themeId: 'clear-night', panelOpacityPercent: 47 })
    const { app } = await readyFixture(document)
    expect([app.effectiveThemeId, app.currentTheme.name, app.panelOpacityPercent]).toStrictEqual(['dark-heal', '深色治愈', 45])

    app.setTheme('rose-mist')
    app.setPanelOpacity(62)
    expect([app.effectiveThemeId, app.currentTheme.name, app.panelOpacityPercent]).toStrictEqual(['rose-mist', '玫瑰晨雾', 60])
  })
})
