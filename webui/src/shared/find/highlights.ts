// Named CSS highlights for find results: the matches under a name and the current one under the name
// followed by "-current". An engine without the highlight registry simply shows no marks.

interface HighlightRegistry {
  set(name: string, highlight: unknown): void
  delete(name: string): void
}

type HighlightConstructor = new (...ranges: Range[]) => unknown

function registry(): { highlights: HighlightRegistry; Highlight: HighlightConstructor } | null {
  const highlights = (globalThis.CSS as unknown as { highlights?: HighlightRegistry } | undefined)?.highlights
  const Highlight = (globalThis as unknown as { Highlight?: HighlightConstructor }).Highlight
  return highlights && Highlight ? { highlights, Highlight } : null
}

export function currentHighlightName(name: string): string {
  return `${name}-current`
}

export function paintHighlights(name: string, ranges: readonly Range[], current: number): void {
  const api = registry()
  if (!api) return
  api.highlights.set(name, new api.Highlight(...ranges.filter((_, index) => index !== current)))
  const active = ranges[current]
  if (active) api.highlights.set(currentHighlightName(name), new api.Highlight(active))
  else api.highlights.delete(currentHighlightName(name))
}

export function clearHighlights(name: string): void {
  const api = registry()
  api?.highlights.delete(name)
  api?.highlights.delete(currentHighlightName(name))
}
