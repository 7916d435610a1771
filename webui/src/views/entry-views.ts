// The views a window can show, by its route. They live above the shell: the shell mounts whichever
// it is given and never imports a page itself.

import type { ViewLoaders } from '../shell/mount'

export const entryViews: ViewLoaders = {
  'note-window': () => import('./NoteWindow.vue'),
  settings: () => import('./SettingsWindow.vue'),
  'note-image-preview': () => import('./NoteImagePreview.vue'),
  app: () => import('./App.vue'),
}
