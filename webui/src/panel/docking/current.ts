// The page's one docking controller, once the shell has created it: other parts of the panel (the
// rail's width handles) act on the window through it. Null outside the shell and while signed out.

import { shallowRef } from 'vue'
import type { DockingController } from './types'

export const currentDockingController = shallowRef<DockingController | null>(null)
