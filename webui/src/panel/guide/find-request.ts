// Ctrl+F pressed while the usage guide shows but the focus is outside it: the panel's key handler asks
// the guide to open its find instead of starting a search.

export const USAGE_GUIDE_FIND_EVENT = 'velmora-usage-guide-find'

export function requestUsageGuideFind(): void {
  window.dispatchEvent(new Event(USAGE_GUIDE_FIND_EVENT))
}
