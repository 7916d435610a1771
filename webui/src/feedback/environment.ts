// The environment of a report: the window, the screen and what the web view can draw, and inside
// the application shell the system facts the native side knows.

import { getFeedbackEnvironment, isInsideShell } from '../bridge'

function supports(property: string, value: string): boolean {
  try {
    return typeof CSS !== 'undefined' && CSS.supports(property, value)
  } catch {
    return false
  }
}

function matches(query: string): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(query).matches
  } catch {
    return false
  }
}

export async function collectFeedbackEnvironment(): Promise<Record<string, unknown>> {
  const environment: Record<string, unknown> = {
    viewportWidth: window.innerWidth,
    viewportHeight: window.innerHeight,
    screenWidth: window.screen?.width,
    screenHeight: window.screen?.height,
    devicePixelRatio: window.devicePixelRatio || 1,
    colorMix: supports('color', 'color-mix(in srgb, red, blue)'),
    relativeColor: supports('color', 'rgb(from red r g b)'),
    backdropFilter: supports('backdrop-filter', 'blur(1px)'),
    reducedMotion: matches('(prefers-reduced-motion: reduce)'),
    forcedColors: matches('(forced-colors: active)'),
  }
  if (!isInsideShell()) return environment
  try {
    return { ...environment, ...(await getFeedbackEnvironment()) }
  } catch {
    return { ...environment, nativeStatus: 'unavailable' }
  }
}
