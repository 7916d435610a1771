// The navigation part inside the real `app` store: saving the active category, refusing to switch
// while a write fails, and forgetting the navigation when the account's data goes away.

import { afterEach, describe, expect, it, vi } from 'vitest'
import { NOTE_ACCOUNT_SWITCHED } from '../../src/model/navigation/note-references'
import { createOverlayState, overlayState } from '../../src/stores/app/overlay-flags'
import { STRUCTURAL_SAVE_DELAY_MS } from '../../src/stores/app/save-timing'
import { removeFakeBridge } from '../fake-bridge'
import { createFixture, settle, storedDocument } from './app-store-fixture'

afterEach(() => {
  removeFakeBridge()
  vi.useRealTimers()
  Object.assign(overlayState, createOverlayState())
})

async function readyFixture(options: { holdSaves?: boolean } = {}) {
  const fixture = createFixture(options)
  await fixture.app.initialize()
  await settle()
  return fixture
}

describe('navigation in the store', () => {
  it('saves the activated category and reads it back as the active one', async () => {
    const { app, saves } = await readyFixture()
    expect(app.activeCategory?.id).toBe('list')
    expect(app.isTodoMode).toBe(true)
    app.activateCategory('n1')
    expect([app.activeCategory?.id, app.isNotesMode, app.panelNavigationTarget]).toEqual(['n1', true, 'n1'])
    await vi.advanceTimersByTimeAsync(5000)
    expect(saves().at(-1)!.settings.activeCategoryId).toBe('n1')
  })

  it('does not switch while the last write failed', async () => {
    const { app, fake } = await readyFixture()
    fake.fail('save_snapshot', '磁盘已满')
    app.toggleTodo('t1')
    const switched = app.switchCategory('n2')
    await vi.advanceTimersByTimeAsync(STRUCTURAL_SAVE_DELAY_MS)
    expect(await switched).toBe(false)
    expect(app.lastError).toContain('磁盘已满')
    expect(app.activeCategory?.id).toBe('list')
  })

  it('refuses to follow a reference when the account is switched during the flush', async () => {
    const { app, pending } = await readyFixture({ holdSaves: true })
    app.toggleTodo('t1')
    const opening = app.openNoteReference('n2', 'n1')
    await settle()
    expect(pending).toHaveLength(1)
    app.unloadProfile()
    pending[0]!.resolve()
    await expect(opening).rejects.toThrow(NOTE_ACCOUNT_SWITCHED)
  })

  it('forgets the search and the note navigation when the data is unloaded or replaced', async () => {
    const { app } = await readyFixture()
    app.activateCategory('n1')
    await app.openNoteReference('n2')
    app.beginSearchSession()
    app.searchQuery = '牛奶'
    app.replaceSnapshot(JSON.stringify(storedDocument()))
    expect([app.searchOpen, app.searchSessionActive, app.searchQuery]).toEqual([false, false, ''])
    expect(app.noteReferenceHistory).toHaveLength(1)

    app.openTrashPanel()
    app.unloadProfile()
    expect([app.noteReferenceHistory, app.recentNoteReferences, app.panelStack, app.trashOpen]).toEqual([[], {}, [], false])
  })

  it('opens and closes the guide and week report pages of the board view', async () => {
    const { app } = await readyFixture()
    app.openUsageGuidePanel()
    expect([app.usageGuideOpen, app.panelStack.length]).toEqual([true, 1])
    app.closePanelPage()
    expect(app.usageGuideOpen).toBe(false)
    app.weekReportOpen = true
    app.showTodoListHome()
    expect(app.weekReportOpen).toBe(false)
  })
})
