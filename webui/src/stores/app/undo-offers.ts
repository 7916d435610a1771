// The undo offer of the `app` store and the week report. One offer at a time, shown in
// `undoNotice` and withdrawn after five seconds; its restore runs through the action wrapper, so a
// read-only store or a running data transfer refuses it like any edit, and it is saved at once.
// The week report reads the week view's groups kept by the board part. Page thread only.

import { ref } from 'vue'
import type { UndoOffer } from '../../model/actions'
import { createUndoOffers, restoreTodoCopies, type UndoNotice } from '../../model/actions/undo'
import { buildWeekReport as weekReportText } from '../../model/week-report'
import { todayKey } from '../../model/days'
import type { LinksOf, RecordCore } from './store-links'

export function createUndoPart(core: RecordCore, links: LinksOf) {
  const undoNotice = ref<UndoNotice | null>(null)
  const offers = createUndoOffers({ onNotice: (notice) => (undoNotice.value = notice) })

  /** Replaces any current offer; `restore` runs when the user takes it within five seconds. */
  function offerUndo(title: string, detail: string, restore: () => void, kind?: string): void {
    offers.offerUndo(
      title,
      detail,
      () => {
        restore()
        return { changed: false, structural: false, notice: null, value: undefined }
      },
      kind,
    )
  }

  /** The usual offer: the kept copies of the to-dos go back, the to-dos made by the action go. */
  function offerTodoRestore(offer: UndoOffer): void {
    const { previous, removeIds } = offer
    offerUndo(offer.title, offer.detail, () => void core.runner.runFull((ctx) => restoreTodoCopies(ctx, previous, removeIds)), offer.kind)
  }

  function clearUndo(): void {
    offers.clearUndo()
  }

  /** Takes the current offer back; nothing happens without one. */
  function undoLastAction(): void {
    offers.undoLastAction()
  }

  /** The text of the week shown in the week view, or of one day of it. */
  function buildWeekReport(day?: string | null): string {
    const current = links()
    return weekReportText(
      {
        periodAnchor: current.periodAnchor?.value ?? todayKey(),
        weekTodoGroups: current.weekTodoGroups?.value ?? [],
        settings: core.snapshot.value.settings,
      },
      day,
    )
  }

  return { undoNotice, offerUndo, offerTodoRestore, clearUndo, undoLastAction, buildWeekReport }
}

export type UndoPart = ReturnType<typeof createUndoPart>
