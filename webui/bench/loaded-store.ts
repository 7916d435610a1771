// A ready `app` store over a stored document, behind a bridge that serves the document and hands
// every save to `onSave`; other commands get their answer from `answers`, else null (benchmarks only).

import { createPinia, setActivePinia } from 'pinia'
import type { NativeBridge } from '../src/bridge/native'
import { useAppStore } from '../src/stores/app'

export async function loadedStore(
  document: unknown,
  onSave: (snapshot: unknown) => void = () => {},
  answers: Record<string, unknown> = {},
) {
  const bridge: NativeBridge = {
    async invoke(cmd, args) {
      if (cmd === 'load_snapshot') return JSON.stringify(document)
      if (cmd === 'save_snapshot') onSave(args?.snapshot)
      return Object.hasOwn(answers, cmd) ? answers[cmd] : null
    },
    listen: () => () => {},
  }
  window.__velmora = bridge
  setActivePinia(createPinia())
  const app = useAppStore()
  await app.initialize()
  if (!app.ready) throw new Error(`store not ready: ${app.lastError}`)
  return app
}
