// Every page shows its hints through one tooltip layer, started beside the page's view. It needs no
// store, so it runs as an app of its own whatever the window.

import { createApp } from 'vue'
import UiTooltipLayer from './UiTooltipLayer.vue'

export function installTooltipLayer(): () => void {
  const host = document.createElement('div')
  host.className = 'ui-tooltip-host'
  document.body.append(host)
  const app = createApp(UiTooltipLayer)
  app.mount(host)
  return () => {
    app.unmount()
    host.remove()
  }
}
