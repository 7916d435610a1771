// The navigation part of the `app` store against a stand-in core: the back stack, categories and
// the note list, note references with their texts, and the search session.

import { describe, expect, it, vi } from 'vitest'
import { ref } from 'vue'
import { defaultCategory, defaultSnapshot } from '../../src/model/defaults'
import {
  NOTE_ACCOUNT_SWITCHED,
  NOTE_NOT_SAVED,
  NOTE_REFERENCE_MISSING,
  NOTE_REFERENCE_TRASHED,
  NOTE_UNAVAILABLE,
} from '../../src/model/navigation/note-references'
import type { CategoryRecord } from '../../src/model/records'
import { createOverlayState } from '../../src/stores/app/overlay-flags'
import { createNavigation, type NavigationCore } from '../../src/stores/app/navigation'

function category(id: string, kind: number, sortOrder: number, fields: Partial<CategoryRecord> = {}): CategoryRecord {
  return { ...defaultCategory(id, kind, sortOrder, id), ...fields }
}

function harness() {
  const snapshot = defaultSnapshot()
  snapshot.categories = [
    category('list', 1, 0),
    category('n1', 0, 1),
    category('n2', 0, 2),
    category('n3', 0, 3),
    category('arch', 0, 0, { isArchived: true, archivedAt: '2025-03-02T08:00:00.000' }),
    category('bin', 0, 0, { deletedAt: '2025-03-02T08:00:00.000' }),
  ]
  snapshot.settings.activeCategoryId = 'list'
  let generation = 0
  let clock = 1_000
  const world = {
    unsaved: false,
    uploadsOk: true,
    flushOk: true,
    /** Runs inside the flush, as something happening while it is awaited. */
    duringFlush: (): void => {},
  }
  const pages = { usageGuideOpen: ref(false), weekReportOpen: ref(false) }
  const core = {
    snapshot: ref(snapshot),
    lastError: ref(''),
    savePending: ref(false),
    overlays: createOverlayState(),
    pages,
    generation: () => generation,
    scheduleSave: vi.fn(),
    saveNow: vi.fn(async () => {}),
    hasUnsavedChanges: () => world.unsaved,
    flushBeforeExit: vi.fn(async () => {
      world.duringFlush()
      return world.flushOk
    }),
    flushPendingNoteUploads: vi.fn(async () => world.uploadsOk),
    now: () => (clock += 1),
  } satisfies NavigationCore
  const nav = createNavigation(core)
  const switchAccount = (): void => void (generation += 1)
  return { core, pages, nav, world, switchAccount, active: () => core.snapshot.value.settings.activeCategoryId }
}

describe('panel pages and the back stack', () => {
  it('keeps the 30 newest pages, and closing reopens the previous page and its category', () => {
    const { core, pages, nav, active } = harness()
    nav.activateCategory('n1')
    for (let index = 0; index < 20; index += 1) {
      nav.openTrashPanel()
      nav.openArchivePanel()
    }
    expect(nav.panelStack.value).toHaveLength(30)
    expect(core.overlays.archiveOpen).toBe(true)

    nav.closePanelPage()
    expect([core.overlays.trashOpen, core.overlays.archiveOpen]).toEqual([true, false])

    nav.panelStack.value = []
    nav.openUsageGuidePanel()
    core.snapshot.value.settings.activeCategoryId = 'n2'
    nav.closePanelPage()
    expect(pages.usageGuideOpen.value).toBe(false)
    expect(active()).toBe('n1')
  })

  it('does not bring back a category that has left the rail meanwhile', () => {
    const { core, nav, active } = harness()
    nav.activateCategory('n1')
    nav.openTrashPanel()
    core.snapshot.value.categories.find((c) => c.id === 'n1')!.deletedAt = '2025-03-03T08:00:00.000'
    core.snapshot.value.settings.activeCategoryId = 'n2'
    nav.closePanelPage()
    expect(active()).toBe('n2')
  })

  it('opens a page only once and opens global overlays alone', () => {
    const { core, nav } = harness()
    nav.openTrashPanel()
    nav.openTrashPanel()
    expect(nav.panelStack.value).toHaveLength(1)

    nav.noteListReturnId.value = 'n1'
    core.overlays.appMenuOpen = true
    nav.openGlobalOverlay('notes')
    expect(nav.noteListReturnId.value).toBeNull()
    expect(core.overlays).toMatchObject({ trashOpen: false, noteNavigatorOpen: true, appMenuOpen: false })
    nav.openGlobalOverlay('notes')
    expect(nav.panelStack.value).toHaveLength(2)
    nav.openGlobalOverlay('settings')
    expect(core.overlays).toMatchObject({ noteNavigatorOpen: false, settingsOpen: true })
  })

  it('highlights the library for pages opened over it, else the category under the pages', () => {
    const { nav } = harness()
    nav.activateCategory('n2')
    expect(nav.panelNavigationTarget.value).toBe('n2')
    nav.openGlobalOverlay('notes')
    expect(nav.panelNavigationTarget.value).toBe('library')
    nav.openTrashPanel()
    expect(nav.panelNavigationTarget.value).toBe('library')
    nav.closePanelPage()
    nav.closePanelPage()
    nav.openUsageGuidePanel()
    expect(nav.panelNavigationTarget.value).toBe('n2')
  })
})

describe('categories and the note list', () => {
  it('activates only live categories, forgetting the navigation around the old one', () => {
    const { core, nav, active } = harness()
    for (const id of ['arch', 'bin', 'missing']) nav.activateCategory(id)
    expect(active()).toBe('list')
    expect(core.scheduleSave).not.toHaveBeenCalled()

    nav.openTrashPanel()
    nav.noteListReturnId.value = 'n3'
    nav.noteReferenceHistory.value = [{ from: 'n1', to: 'n2', archive: false }]
    nav.activateCategory('n1')
    expect(active()).toBe('n1')
    expect(nav.activeCategory.value?.id).toBe('n1')
    expect([nav.isNotesMode.value, nav.isTodoMode.value]).toEqual([true, false])
    expect(nav.panelStack.value).toEqual([])
    expect(nav.noteReferenceHistory.value).toEqual([])
    expect(nav.noteListReturnId.value).toBeNull()
    expect(core.overlays.trashOpen).toBe(false)
    expect(Object.keys(nav.recentNoteReferences.value)).toEqual(['n1'])
    expect(core.scheduleSave).toHaveBeenCalledTimes(1)
  })

  it.each<[string, { uploadsOk?: boolean; unsaved?: boolean }, string, boolean]>([
    ['uploads that fail', { uploadsOk: false }, '', false],
    ['an error left by the save', {}, '保存失败', false],
    ['changes still unsaved', { unsaved: true }, '', false],
    ['everything written', {}, '', true],
  ])('switching with %s', async (_name, world, lastError, expected) => {
    const h = harness()
    Object.assign(h.world, world)
    h.core.savePending.value = true
    h.core.lastError.value = lastError
    expect(await h.nav.switchCategory('n2')).toBe(expected)
    expect(h.core.saveNow).toHaveBeenCalledTimes(world.uploadsOk === false ? 0 : 1)
    expect(h.active()).toBe(expected ? 'n2' : 'list')
  })

  it('switching to the active category only tidies up', async () => {
    const { core, nav } = harness()
    nav.openArchivePanel()
    nav.noteListReturnId.value = 'n1'
    expect(await nav.switchCategory('list')).toBe(true)
    expect(core.flushPendingNoteUploads).not.toHaveBeenCalled()
    expect([core.overlays.archiveOpen, nav.panelStack.value.length, nav.noteListReturnId.value]).toEqual([false, 0, null])
  })

  it('opens a note from the list keeping the back stack, and returns to the list', async () => {
    const { core, nav, active } = harness()
    nav.openTrashPanel()
    nav.openGlobalOverlay('notes')
    nav.searchReturnTodoId.value = 't1'
    expect(await nav.openNoteFromList('n2')).toBe(true)
    expect(active()).toBe('n2')
    expect(nav.panelStack.value).toHaveLength(2)
    expect(core.overlays.noteNavigatorOpen).toBe(false)
    expect([nav.noteListFocusId.value, nav.noteListReturnId.value, nav.searchReturnTodoId.value]).toEqual(['n2', 'n2', null])
    expect(nav.panelNavigationTarget.value).toBe('library')

    expect(await nav.returnToNoteList()).toBe(true)
    expect(active()).toBe('list')
    expect(core.overlays.noteNavigatorOpen).toBe(true)
    expect([nav.noteListFocusId.value, nav.noteListReturnId.value]).toEqual(['n2', null])
    expect(await nav.returnToNoteList()).toBe(false)
  })

  it('refuses notes not on the rail and gives up after an account switch', async () => {
    const h = harness()
    expect(await h.nav.openNoteFromList('arch')).toBe(false)
    expect(await h.nav.openNoteFromList('list')).toBe(false)
    h.core.flushPendingNoteUploads.mockImplementationOnce(async () => {
      h.switchAccount()
      return true
    })
    expect(await h.nav.openNoteFromList('n1')).toBe(false)
    expect(h.nav.noteListReturnId.value).toBeNull()
  })

  it('returns to the note list only when the note is written and nothing changed meanwhile', async () => {
    const h = harness()
    h.nav.noteListReturnId.value = 'n1'
    h.world.flushOk = false
    expect(await h.nav.returnToNoteList()).toBe(false)
    h.world.flushOk = true
    h.world.duringFlush = () => void (h.nav.noteListReturnId.value = 'n2')
    expect(await h.nav.returnToNoteList()).toBe(false)
    expect(h.core.overlays.noteNavigatorOpen).toBe(false)
  })

  it('opens the library at its top level unless a note was opened from it', async () => {
    const { core, nav, active } = harness()
    nav.activateCategory('n1')
    nav.enterNoteGroup('g1')
    nav.noteListQuery.value = '周报'
    expect(await nav.openNoteLibrary()).toBe(true)
    expect(active()).toBe('list')
    expect([nav.noteLibraryGroupId.value, nav.noteListQuery.value, core.overlays.noteNavigatorOpen]).toEqual([null, '', true])
    expect(await nav.openNoteLibrary()).toBe(true)

    nav.enterNoteGroup('g1')
    expect(nav.noteListQuery.value).toBe('周报')
    expect(await nav.openNoteFromList('n3')).toBe(true)
    expect(await nav.openNoteLibrary()).toBe(true)
    expect([active(), nav.noteLibraryGroupId.value, nav.noteListFocusId.value]).toEqual(['list', 'g1', 'n3'])
  })
})

describe('note references', () => {
  it.each([
    ['an unknown note', 'missing', {}, NOTE_REFERENCE_MISSING],
    ['a note in the trash', 'bin', {}, NOTE_REFERENCE_TRASHED],
    ['a flush that fails without a message', 'n2', { flushOk: false }, NOTE_NOT_SAVED],
  ])('refuses %s', async (_name, id, world, text) => {
    const h = harness()
    Object.assign(h.world, world)
    await expect(h.nav.openNoteReference(id, 'n1')).rejects.toThrow(text)
    expect(h.nav.noteReferenceHistory.value).toEqual([])
  })

  it.each([
    ['the save error when the flush fails', (h: ReturnType<typeof harness>) => ((h.world.flushOk = false), (h.core.lastError.value = '磁盘已满')), '磁盘已满'],
    ['an account switch meanwhile', (h: ReturnType<typeof harness>) => (h.world.duringFlush = h.switchAccount), NOTE_ACCOUNT_SWITCHED],
    [
      'a note trashed meanwhile',
      (h: ReturnType<typeof harness>) =>
        (h.world.duringFlush = () => void (h.core.snapshot.value.categories.find((c) => c.id === 'n2')!.deletedAt = '2025-03-03T08:00:00.000')),
      NOTE_UNAVAILABLE,
    ],
  ])('raises %s', async (_name, arrange, text) => {
    const h = harness()
    arrange(h)
    await expect(h.nav.openNoteReference('n2', 'n1')).rejects.toThrow(text)
    expect(h.active()).toBe('list')
  })

  it('follows a reference to a live note and back, without a save of its own', async () => {
    const { core, nav, active } = harness()
    nav.activateCategory('n1')
    core.scheduleSave.mockClear()
    await nav.openNoteReference('n1')
    expect(core.flushBeforeExit).not.toHaveBeenCalled()

    await nav.openNoteReference('n2')
    expect(active()).toBe('n2')
    expect(nav.noteReferenceHistory.value).toEqual([{ from: 'n1', to: 'n2', archive: false }])
    expect(Object.keys(nav.recentNoteReferences.value).sort()).toEqual(['n1', 'n2'])
    expect(core.scheduleSave).not.toHaveBeenCalled()

    await nav.returnFromNoteReference()
    expect(active()).toBe('n1')
    expect(nav.noteReferenceHistory.value).toEqual([])
  })

  it('shows an archived target in the archive page and returns from it to the archive page', async () => {
    const { core, nav, active } = harness()
    nav.openArchivePanel()
    await nav.openNoteReference('arch')
    expect([nav.referencedArchiveId.value, core.overlays.archiveOpen, active()]).toEqual(['arch', true, 'list'])
    await nav.openNoteReference('n3')
    expect([nav.referencedArchiveId.value, core.overlays.archiveOpen, active()]).toEqual([null, false, 'n3'])
    expect(nav.noteReferenceHistory.value.map((step) => step.from)).toEqual(['list', 'arch'])

    await nav.returnFromNoteReference()
    expect([nav.referencedArchiveId.value, core.overlays.archiveOpen]).toEqual(['arch', true])
    await nav.returnFromNoteReference()
    expect([nav.referencedArchiveId.value, core.overlays.archiveOpen, active()]).toEqual([null, true, 'list'])
  })

  it('goes back only from the note the newest step leads to, and to the to-do list when the origin is gone', async () => {
    const { core, nav, active } = harness()
    nav.activateCategory('n1')
    await nav.openNoteReference('n2')
    core.snapshot.value.settings.activeCategoryId = 'n3'
    await nav.returnFromNoteReference()
    expect(nav.noteReferenceHistory.value).toHaveLength(1)

    core.snapshot.value.settings.activeCategoryId = 'n2'
    core.snapshot.value.categories.find((c) => c.id === 'n1')!.deletedAt = '2025-03-03T08:00:00.000'
    await nav.returnFromNoteReference()
    expect(active()).toBe('list')
  })

  it('keeps the 30 newest reference steps', async () => {
    const { nav } = harness()
    nav.activateCategory('n1')
    for (let index = 0; index < 32; index += 1) await nav.openNoteReference(index % 2 === 0 ? 'n2' : 'n1')
    expect(nav.noteReferenceHistory.value).toHaveLength(30)
    expect(nav.noteReferenceHistory.value[0]).toEqual({ from: 'n1', to: 'n2', archive: false })
  })
})

describe('the search session', () => {
  it('ending with restore returns to the trash page it was started from', () => {
    const { core, nav } = harness()
    nav.openTrashPanel()
    nav.panelStack.value = []
    nav.searchSelectedTagIds.value = ['tag']
    expect(nav.beginSearchSession()).toBe(true)
    expect(nav.beginSearchSession()).toBe(false)
    expect(core.overlays).toMatchObject({ searchOpen: true, trashOpen: false })
    expect(nav.searchSelectedTagIds.value).toEqual([])
    nav.searchQuery.value = '牛奶'

    nav.endSearchSession({ restore: true })
    expect(core.overlays).toMatchObject({ searchOpen: false, trashOpen: true })
    expect([nav.searchSessionActive.value, nav.searchQuery.value, nav.panelStack.value.length]).toEqual([false, '', 0])
  })

  it('reopens the origin page when nothing is left on the stack', () => {
    const { core, nav } = harness()
    nav.openGlobalOverlay('tags')
    nav.beginSearchSession()
    nav.panelStack.value = []
    nav.endSearchSession({ restore: true })
    expect(core.overlays).toMatchObject({ searchOpen: false, tagManagerOpen: true })
  })

  it('survives collapsing the panel and leaving to show a to-do', () => {
    const { core, nav } = harness()
    expect(nav.resumeSearchSession()).toBe(false)
    nav.beginSearchSession()
    nav.suspendSearchSession()
    expect([core.overlays.searchOpen, nav.searchSessionActive.value, nav.searchResumeAfterCollapse.value]).toEqual([false, true, true])
    expect(nav.resumeSearchSession()).toBe(true)
    expect(nav.resumeSearchSession()).toBe(false)
    expect(core.overlays.searchOpen).toBe(true)

    nav.noteListReturnId.value = 'n1'
    nav.leaveSearchForLocation('t1')
    expect([core.overlays.searchOpen, nav.searchReturnTodoId.value, nav.noteListReturnId.value]).toEqual([false, 't1', null])
    expect(nav.returnToSearch()).toBe(true)
    expect([core.overlays.searchOpen, nav.searchReturnTodoId.value]).toEqual([true, null])
    nav.endSearchSession()
    expect(nav.returnToSearch()).toBe(false)
  })

  it('goes home to the to-do list, closing the week report and the search', () => {
    const { core, pages, nav, active } = harness()
    nav.activateCategory('n1')
    nav.beginSearchSession()
    nav.setSearchTodoExpanded('t1', false)
    expect(nav.searchExpansionOverrides.value).toEqual({ t1: false })
    pages.weekReportOpen.value = true
    pages.usageGuideOpen.value = true
    nav.showTodoListHome()
    expect(active()).toBe('list')
    expect([pages.weekReportOpen.value, pages.usageGuideOpen.value, core.overlays.searchOpen]).toEqual([false, false, false])
    expect([nav.searchSessionActive.value, nav.searchExpansionOverrides.value, nav.panelStack.value]).toEqual([false, {}, []])
  })
})
