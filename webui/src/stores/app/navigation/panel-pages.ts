// The panel's pages (archive, trash, search, the usage guide and the global overlays) and their back
// stack: opening a page remembers what was open, closing it reopens that, and the rail tab to
// highlight follows from both.

import { computed, type Ref } from 'vue'
import { isLiveCategory } from '../../../model/navigation/active-category'
import {
  panelNavigationTarget as navigationTargetOf,
  PANEL_STACK_LIMIT,
  pushBounded,
  type PanelPageEntry,
} from '../../../model/navigation/page-stack'
import type { AppSnapshot } from '../../../model/records'
import { closeGlobalOverlays, globalOverlayFlags, type GlobalOverlayKey, type OverlayState } from '../overlay-flags'
import type { ActiveCategory } from './active-category'
import type { NavigationState } from './state'

/** The page flags the board keeps. */
export interface BoardPageFlags {
  usageGuideOpen: Ref<boolean>
  weekReportOpen: Ref<boolean>
}

export interface PanelPageNeeds {
  snapshot: Ref<AppSnapshot>
  overlays: OverlayState
  pages: BoardPageFlags
  state: Pick<NavigationState, 'panelStack' | 'noteListReturnId'>
  category: Pick<ActiveCategory, 'activeCategory' | 'categoryById' | 'showCategory'>
  scheduleSave: () => void
}

export function createPanelPages({ snapshot, overlays, pages, state, category, scheduleSave }: PanelPageNeeds) {
  const { panelStack, noteListReturnId } = state
  const { usageGuideOpen } = pages

  function currentPages(): PanelPageEntry {
    return {
      archive: overlays.archiveOpen,
      trash: overlays.trashOpen,
      search: overlays.searchOpen,
      guide: usageGuideOpen.value,
      reminders: overlays.reminderCenterOpen,
      tags: overlays.tagManagerOpen,
      settings: overlays.settingsOpen,
      notes: overlays.noteNavigatorOpen,
      templates: overlays.templateManagerOpen,
      categoryId: category.activeCategory.value?.id ?? '',
    }
  }

  function reopenPages(entry: PanelPageEntry): void {
    overlays.archiveOpen = entry.archive
    overlays.trashOpen = entry.trash
    overlays.searchOpen = entry.search
    usageGuideOpen.value = entry.guide
    overlays.reminderCenterOpen = entry.reminders
    overlays.tagManagerOpen = entry.tags
    overlays.settingsOpen = entry.settings
    overlays.noteNavigatorOpen = entry.notes
    overlays.templateManagerOpen = entry.templates
  }

  function pushPage(): void {
    panelStack.value = pushBounded(panelStack.value, currentPages(), PANEL_STACK_LIMIT)
  }

  function clearStack(): void {
    panelStack.value = []
  }

  /** Closes the global overlays and the archive, trash, search and guide pages. */
  function closePages(): void {
    closeGlobalOverlays(undefined, overlays)
    overlays.archiveOpen = false
    overlays.trashOpen = false
    overlays.searchOpen = false
    usageGuideOpen.value = false
  }

  /** Opens one global overlay alone (the registry's open operation). */
  function showGlobalOverlay(key: GlobalOverlayKey): void {
    closeGlobalOverlays(key, overlays)
    overlays[globalOverlayFlags[key]] = true
  }

  function closePanelPage(): void {
    closePages()
    const entry = panelStack.value.at(-1)
    if (entry === undefined) return
    panelStack.value = panelStack.value.slice(0, -1)
    reopenPages(entry)
    if (entry.categoryId !== snapshot.value.settings.activeCategoryId && isLiveCategory(category.categoryById(entry.categoryId))) {
      category.showCategory(entry.categoryId)
      scheduleSave()
    }
  }

  function openPanelPage(isOpen: () => boolean, open: () => void): void {
    if (isOpen()) return
    pushPage()
    closePages()
    open()
  }

  function openUsageGuidePanel(): void {
    openPanelPage(
      () => usageGuideOpen.value,
      () => (usageGuideOpen.value = true),
    )
  }

  function openTrashPanel(): void {
    openPanelPage(
      () => overlays.trashOpen,
      () => (overlays.trashOpen = true),
    )
  }

  function openArchivePanel(): void {
    openPanelPage(
      () => overlays.archiveOpen,
      () => (overlays.archiveOpen = true),
    )
  }

  function openGlobalOverlay(key: GlobalOverlayKey): void {
    if (key === 'notes') noteListReturnId.value = null
    if (!overlays[globalOverlayFlags[key]]) pushPage()
    closePages()
    showGlobalOverlay(key)
  }

  const panelNavigationTarget = computed(() =>
    navigationTargetOf({ current: currentPages(), openedFromNoteList: noteListReturnId.value !== null, stack: panelStack.value }),
  )

  return {
    currentPages,
    pushPage,
    clearStack,
    closePages,
    showGlobalOverlay,
    closePanelPage,
    openUsageGuidePanel,
    openTrashPanel,
    openArchivePanel,
    openGlobalOverlay,
    panelNavigationTarget,
  }
}

export type PanelPages = ReturnType<typeof createPanelPages>
