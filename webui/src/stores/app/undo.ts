// The undo offer of the `app` store: one offer at a time, shown in `undoNotice` and withdrawn after
// five seconds. Its restore runs through the action runner, so a read-only store or a running data
// transfer refuses it like any edit, and it is saved at once. Page thread only.

import { ref } from 'vue'
import type { UndoOffer } from '../../model/actions'
import { restoreTodoCopies, createUndoOffers, type UndoNotice } from '../../model/undo'
import type { ActionRunner } from './action-runner'

export function createUndo(runner: ActionRunner) {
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
    offerUndo(offer.title, offer.detail, () => void runner.runFull((ctx) => restoreTodoCopies(ctx, previous, removeIds)), offer.kind)
  }

  function clearUndo(): void {
    offers.clearUndo()
  }

  /** Takes the current offer back; nothing happens without one. */
  function undoLastAction(): void {
    offers.undoLastAction()
  }

  return { undoNotice, offerUndo, offerTodoRestore, clearUndo, undoLastAction }
}

export type Undo = ReturnType<typeof createUndo>
