// Which view a window shows, decided from the query string of its page address. Every window loads
// the same page; the first switch that is on ("1") wins, in the order of `routeWindow`.

export type AppView = 'quick-add' | 'todo-editor' | 'calendar' | 'export' | 'main'

export type WindowRoute =
  | { view: 'note-window'; noteId: string }
  | { view: 'settings'; page: string; attempt: string }
  | { view: 'note-image-preview' }
  | { view: 'app'; appView: AppView }

const APP_VIEWS: readonly Exclude<AppView, 'main'>[] = ['quick-add', 'todo-editor', 'calendar', 'export']

export function routeWindow(search: string): WindowRoute {
  const query = new URLSearchParams(search)
  const on = (key: string) => query.get(key) === '1'
  if (on('note-window')) return { view: 'note-window', noteId: query.get('noteId') ?? '' }
  if (on('settings')) return { view: 'settings', page: query.get('page') ?? '', attempt: query.get('attempt') ?? '' }
  if (on('note-image-preview')) return { view: 'note-image-preview' }
  return { view: 'app', appView: APP_VIEWS.find(on) ?? 'main' }
}
