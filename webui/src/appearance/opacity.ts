// Panel opacity: the root's --panel-opacity and the translucent marks the stylesheet reads, kept in
// step across windows through the shell's broadcast.

import { emitEvent, isInsideShell, listen } from '../bridge'
import { normalizeOpacity } from '../model/appearance'

export const OPACITY_CHANGED_EVENT = 'velmora-opacity-changed'

export const opacityChoices: readonly number[] = [10, 30, 50, 65, 80, 100]

/** Applies the percent; answers it normalised. */
export function applyOpacity(value: unknown): number {
  const percent = normalizeOpacity(value)
  const root = document.documentElement
  root.style.setProperty('--panel-opacity', String(percent / 100))
  if (percent < 100) root.dataset.translucent = 'true'
  else delete root.dataset.translucent
  // Below half the panel needs stronger text shadows; the stylesheet keys them on this mark.
  if (percent <= 50) root.dataset.lowOpacity = 'true'
  else delete root.dataset.lowOpacity
  return percent
}

export async function broadcastOpacity(value: unknown): Promise<void> {
  await emitEvent(OPACITY_CHANGED_EVENT, { percent: normalizeOpacity(value) })
}

/** Applies every opacity broadcast; returns the removal. Outside the shell nothing is broadcast. */
export function listenOpacity(): () => void {
  if (!isInsideShell()) return () => {}
  return listen<{ percent?: unknown }>(OPACITY_CHANGED_EVENT, (payload) => void applyOpacity(payload?.percent))
}
