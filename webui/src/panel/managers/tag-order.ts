// Moving a tag one place with the keyboard, and the live text after any move. Pure.

import type { DropPosition } from '../../shared/row-reorder-drag'

export interface TagMove {
  targetId: string
  position: DropPosition
}

/** The reorder that moves `id` one place up or down in `ids`; null at the ends. */
export function neighbourMove(ids: readonly string[], id: string, step: -1 | 1): TagMove | null {
  const at = ids.indexOf(id)
  const neighbour = at < 0 ? undefined : ids[at + step]
  if (neighbour === undefined) return null
  return { targetId: neighbour, position: step < 0 ? 'before' : 'after' }
}

/** `position` counts from 1. */
export function tagMovedText(name: string, position: number): string {
  return `${name}已移到第 ${position} 位`
}
