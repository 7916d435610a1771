// The main window's hosts for the requests of its secondary windows, installed once the page is
// mounted inside the window shell and removed when it unloads. They are loaded after the first
// paint, in a chunk of their own: no secondary window can ask before the panel is up.

import { onBeforeUnmount, onMounted, type Ref } from 'vue'
import { isInsideShell } from '../../bridge'
import { useAccountSessionStore } from '../../account/session-store'
import { useAppStore } from '../../stores/app'
import type { PanelSettingActions } from './settings-host-source'

export interface WindowRequestHostsNeeds {
  /** 'ready' while the account's data is loaded and shown. */
  phase: Readonly<Ref<string>>
  panel: { expandPanel(): Promise<void>; settingsActions: PanelSettingActions }
}

export function useWindowRequestHosts(needs: WindowRequestHostsNeeds): void {
  const app = useAppStore()
  const session = useAccountSessionStore()
  let stop: (() => void) | null = null
  let unmounted = false
  onMounted(() => {
    if (!isInsideShell()) return
    void import('./hosts').then(({ installMainHosts }) => {
      if (unmounted) return
      stop = installMainHosts({ app, session, phase: () => needs.phase.value, panel: needs.panel })
    })
  })
  onBeforeUnmount(() => {
    unmounted = true
    stop?.()
  })
}
