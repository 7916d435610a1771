// The panel's action dispatcher: what the panel does for an entry of the app menu, and for the same
// actions asked from elsewhere in the panel (quick add, the unplanned scope, the reminder centre,
// the templates, the layout settings). A failure is shown as a notice with the command's own text.

import { inject, ref, type InjectionKey, type Ref } from 'vue'
import { errorText, lockUnlockedNotes, showCalendarWindow, showQuickAdd } from '../../bridge'
import { QUICK_ADD_FAILED_TITLE } from '../use-main-panel'

export const PANEL_ACTIONS = [
  'search',
  'calendar',
  'lock-notes',
  'tags',
  'archive',
  'trash',
  'usage-guide',
  'quick-add',
  'unplanned',
  'reminders',
  'templates',
  'docking',
] as const

export type PanelAction = (typeof PANEL_ACTIONS)[number]

/** Pages the panel does not show yet: their entries say so instead of opening nothing. */
export const PAGES_NOT_BUILT: Readonly<Partial<Record<PanelAction, string>>> = {
  search: '检索和导出',
  archive: '归档库',
  trash: '回收站',
}
export const PAGE_NOT_BUILT_MESSAGE = '该页面尚未提供'

export interface PanelActionStore {
  todoCategory: { id: string } | null | undefined
  activateCategory(id: string): void
  setBoardScope(scope: 'unplanned'): void
  beginSearchSession(): boolean
  openGlobalOverlay(key: 'tags' | 'templates'): void
  openArchivePanel(): void
  openTrashPanel(): void
  openUsageGuidePanel(): void
  applyPrivacySnapshot(document: unknown): void
}

export interface PanelActionNeeds {
  store: PanelActionStore
  /** Unfolds a folded panel; a failure is the caller's to show. */
  expand(): Promise<void>
  notice(title: string, message: string): void
  openReminderCenter(): void
  openSettings(page: string): Promise<void>
}

export type PanelActionDispatch = (action: PanelAction) => Promise<void>

export const PANEL_ACTION_KEY: InjectionKey<PanelActionDispatch> = Symbol('panel-actions')

/** The dispatcher a page or component below the panel shell asks for its actions. */
export function usePanelActions(): PanelActionDispatch {
  return inject(PANEL_ACTION_KEY, async () => {})
}

export interface PanelActions {
  dispatch: PanelActionDispatch
  /** True while the unlocked notes are being locked. */
  lockingNotes: Ref<boolean>
}

export function createPanelActions(needs: PanelActionNeeds): PanelActions {
  const { store } = needs
  const lockingNotes = ref(false)

  async function lockNotes(): Promise<void> {
    lockingNotes.value = true
    try {
      await attempt('锁定未完成', async () => store.applyPrivacySnapshot(await lockUnlockedNotes()), '请重试')
    } finally {
      lockingNotes.value = false
    }
  }

  async function attempt(title: string, run: () => Promise<unknown>, fallback?: string): Promise<void> {
    try {
      await run()
    } catch (failure) {
      needs.notice(title, errorText(failure) || fallback || '')
    }
  }

  async function expanded(open: () => void): Promise<void> {
    await needs.expand()
    open()
  }

  const dispatch: PanelActionDispatch = async (action) => {
    const missing = PAGES_NOT_BUILT[action]
    if (missing) return needs.notice(missing, PAGE_NOT_BUILT_MESSAGE)
    switch (action) {
      case 'search':
        return expanded(() => void store.beginSearchSession())
      case 'calendar':
        // The calendar window fills itself once its data channel exists.
        return attempt('无法打开日历', () => showCalendarWindow())
      case 'lock-notes':
        return lockNotes()
      case 'tags':
        return expanded(() => store.openGlobalOverlay('tags'))
      case 'archive':
        return expanded(() => store.openArchivePanel())
      case 'trash':
        return expanded(() => store.openTrashPanel())
      case 'usage-guide':
        return expanded(() => store.openUsageGuidePanel())
      case 'quick-add':
        return attempt(QUICK_ADD_FAILED_TITLE, () => showQuickAdd())
      case 'unplanned': {
        const list = store.todoCategory
        if (list) store.activateCategory(list.id)
        store.setBoardScope('unplanned')
        return
      }
      case 'reminders':
        return needs.openReminderCenter()
      case 'templates':
        return store.openGlobalOverlay('templates')
      case 'docking':
        return needs.openSettings('layout')
    }
  }

  return { dispatch, lockingNotes }
}
