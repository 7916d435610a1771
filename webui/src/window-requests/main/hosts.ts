// Every host the main window runs for its secondary windows, installed together. Each is heard only
// from the windows allowed to use it and acts only under the account whose data is loaded now.

import { calendarFixedPreference, focusMain, showCalendarWindow } from '../../bridge'
import type { AccountSessionStore } from '../../account/session-store'
import type { AppStore } from '../../stores/app'
import { installSettingsHost } from '../settings-host'
import type { AccountGate } from './account-gate'
import { createCalendarFeed } from './calendar-feed'
import { installCalendarHost } from './calendar-commands'
import { startCalendarRestore } from './calendar-restore'
import { editorLink } from './editor-link'
import { installExportFlushHost } from './export-flush'
import { installNoteReferenceHost } from './note-references'
import { createMainSettingsHost, type PanelSettingActions } from './settings-host-source'
import { installTagManagerHost } from './tag-manager-sessions'

export interface MainHostsNeeds {
  app: AppStore
  session: AccountSessionStore
  /** 'ready' while the account's data is loaded and shown. */
  phase(): string
  panel: { expandPanel(): Promise<void>; settingsActions: PanelSettingActions }
}

/** Installs every host; returns the function that removes them all. */
export function installMainHosts(needs: MainHostsNeeds): () => void {
  const { app, session } = needs
  const editor = editorLink
  const gate: AccountGate = {
    scope: () => session.accountDataScope,
    accountDataReady: () => needs.phase() === 'ready' && app.ready && !session.requiresLogin,
  }
  const stops: Array<() => void> = []

  async function showNoteInPanel(noteId: string): Promise<void> {
    await needs.panel.expandPanel()
    await app.openNoteReference(noteId)
    await focusMain().catch(() => undefined)
  }

  const feed = createCalendarFeed({
    ...gate,
    snapshot: () => app.snapshot,
    effectiveThemeId: () => app.effectiveThemeId,
    todosRevision: () => app.todosRevision,
  })
  stops.push(
    installSettingsHost(
      createMainSettingsHost({
        app,
        scope: gate.scope,
        accountIdentifier: () => session.accountIdentifier,
        updates: () => null,
        panel: needs.panel.settingsActions,
        setAccountPhone: (phone) => session.updateAccountPhone(phone),
      }),
    ),
    installTagManagerHost({
      ...gate,
      tags: () => app.snapshot.tags,
      tagManagerOpen: () => app.tagManagerOpen,
      openTagManager: async () => {
        await needs.panel.expandPanel()
        app.openGlobalOverlay('tags')
        await focusMain()
      },
      saveNow: () => app.saveNow(),
      pruneDraftTags: () => editor.pruneDraftTags(),
    }),
    installCalendarHost({ ...gate, app, feed, editor }),
    installExportFlushHost({ app, loginRequired: () => session.requiresLogin }),
    installNoteReferenceHost({
      ...gate,
      snapshot: () => app.snapshot,
      recentNoteReferences: () => app.recentNoteReferences,
      openTodo: (todoId) => editor.openReference(todoId),
      showArchivedNote: showNoteInPanel,
      // Note windows of their own are not built yet: the note opens in the panel meanwhile.
      openNote: showNoteInPanel,
    }),
    startCalendarRestore({
      readyScope: () => (gate.accountDataReady() ? gate.scope() : null),
      pinned: () => calendarFixedPreference(),
      showCalendar: () => showCalendarWindow(false),
      pushSnapshot: () => feed.push(),
      reportFailure: (text) => (app.lastError = text),
    }),
  )
  return () => {
    for (const stop of stops.splice(0)) stop()
  }
}
