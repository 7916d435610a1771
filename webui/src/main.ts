// Start of the page in every window: mark the root for the window's surface, install the page-wide
// services, then mount its view, so that the first render already sees them.

import './styles/base.css'
import { isMacPlatform } from './bridge/platform'
import { routeWindow } from './shell/route'
import { applyRootMarks } from './shell/root-marks'
import { mountWindow } from './shell/mount'
import { installPageServices } from './shell/page-services'
import { installTooltipLayer } from './shared/tooltips/install-tooltip-layer'
import { entryViews } from './views/entry-views'

const route = routeWindow(window.location.search)
applyRootMarks(document.documentElement, route, isMacPlatform())
installPageServices(route)
installTooltipLayer()

const target = document.getElementById('app')
if (target) void mountWindow(route, target, entryViews)
