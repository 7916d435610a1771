// Start of the page in every window: mark the root for the window's surface, then mount its view.
// Page-wide services (theme, themed selects, reading preferences, shortcuts, opacity) belong between
// the two steps, so that the first render already sees them.

import './styles/base.css'
import { isMacPlatform } from './bridge/platform'
import { routeWindow } from './shell/route'
import { applyRootMarks } from './shell/root-marks'
import { mountWindow } from './shell/mount'

const route = routeWindow(window.location.search)
applyRootMarks(document.documentElement, route, isMacPlatform())

const target = document.getElementById('app')
if (target) void mountWindow(route, target)
