// What a report tells about the app and the machine it runs on: counts and settings of the user's
// data (never its content) and the abilities of the web view.

import type { AppSnapshot } from '../model/records'

export const WEB_UI_VERSION = '1.0.33'

export function collectFeedbackDiagnostics(
  snapshot: Pick<AppSnapshot, 'todos' | 'categories' | 'tags' | 'settings'>,
  nav: Pick<Navigator, 'userAgent' | 'language'> = navigator,
): Record<string, unknown> {
  const settings = snapshot.settings as Record<string, unknown>
  const todos = snapshot.todos.filter((todo) => !todo.deletedAt)
  const notes = snapshot.categories.filter((category) => category.kind === 0)
  const onlyTrue = (key: string) => settings[key] === true
  return {
    appVersion: WEB_UI_VERSION,
    platform: nav.userAgent,
    language: nav.language,
    themeId: typeof settings.themeId === 'string' && settings.themeId ? settings.themeId : 'warm-order',
    counts: {
      todos: todos.length,
      openTodos: todos.filter((todo) => !todo.isDone).length,
      notes: notes.length,
      archivedNotes: notes.filter((note) => note.isArchived && !note.deletedAt).length,
      tags: snapshot.tags.length,
    },
    settings: {
      autoCollapse: settings.isAutoSideCollapseEnabled !== false,
      compactList: onlyTrue('compactList'),
      isCollapsed: onlyTrue('isCollapsed'),
      isSideDocked: onlyTrue('isSideDocked'),
      pinnedExpanded: onlyTrue('isPinnedExpanded'),
      pauseEdgeFullscreen: onlyTrue('pauseEdgeFullscreen'),
      dockMode: typeof settings.dockMode === 'string' && settings.dockMode ? settings.dockMode : 'rail',
      alwaysOnTop: settings.alwaysOnTop !== false,
      panelOpacityPercent: settings.panelOpacityPercent,
      uiFontSize: settings.uiFontSize,
      showTodoNotesInList: settings.showTodoNotesInList,
      showTodoImagesInList: settings.showTodoImagesInList,
    },
  }
}
