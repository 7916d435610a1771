// The overdue review in the main window: what keeps it back, and what the window does around it.
// `canShow`: the panel is expanded, none of the pages over the board is open, and no other dialog
// or pop-up is in the page (looked at again when the page's elements change and when the window
// gains focus). `blocked`: a toast is shown or held back, a question is asked, the to-do editor is
// open, or the new user has not finished the onboarding and its introduction. While the review is
// shown the window knows it (reminder toasts wait for it to close); its result is told in a toast
// unless another toast, shown or held back, is there.

import { computed, onBeforeUnmount, ref, type Ref } from 'vue'
import { appPrompt } from '../../shell/prompt'
import { fullWindowSelector, overlayRegistry } from '../../shell/overlays'
import { useAppStore } from '../../stores/app'
import { overdueReviewShown } from '../reminders/center-state'
import type { Toasts } from '../toasts'
import { REVIEW_RESULT_TITLE } from './review-rows'

/** Dialogs, menus and pop-ups of the page, other than the review's own. */
export const OTHER_OVERLAY_SELECTOR = [
  ...new Set([
    ...overlayRegistry.filter((entry) => entry.kind === 'modal' || entry.kind === 'transient').map((entry) => entry.selector),
    ...fullWindowSelector.split(', '),
    '[aria-modal="true"]:not(.historical-review)',
  ]),
].join(', ')

export interface OverdueReviewNeeds {
  collapsed: Readonly<Ref<boolean>>
  editorOpen: Readonly<Ref<boolean>>
  toasts: Pick<Toasts, 'toast' | 'held' | 'show'>
  /** The onboarding card (all of it, or its introduction to the usage guide) still waits for the user. */
  onboardingPending: Readonly<Ref<boolean>>
}

export function useOverdueReview(needs: OverdueReviewNeeds) {
  const store = useAppStore()
  // Bumped whenever the page's elements change or the window gains focus: what is read from the
  // page, not from reactive state, is read again then.
  const pageTick = ref(0)
  const bump = (): void => void (pageTick.value += 1)
  const observer = new MutationObserver(bump)
  observer.observe(document.body, { childList: true, subtree: true })
  window.addEventListener('focus', bump)
  onBeforeUnmount(() => {
    observer.disconnect()
    window.removeEventListener('focus', bump)
  })

  const pagesClosed = computed(
    () =>
      !store.settingsOpen &&
      !store.reminderCenterOpen &&
      !store.searchOpen &&
      !store.archiveOpen &&
      !store.trashOpen &&
      !store.usageGuideOpen,
  )

  const canShow = computed(() => {
    void pageTick.value
    return store.ready && !needs.collapsed.value && pagesClosed.value && document.querySelector(OTHER_OVERLAY_SELECTOR) === null
  })

  const blocked = computed(
    () =>
      needs.toasts.toast.value !== null ||
      needs.toasts.held.value !== null ||
      appPrompt.value !== null ||
      needs.editorOpen.value ||
      needs.onboardingPending.value,
  )

  function visibility(shown: boolean): void {
    overdueReviewShown.value = shown
  }

  function resolved(message: string): void {
    if (needs.toasts.toast.value === null && needs.toasts.held.value === null) needs.toasts.show({ title: REVIEW_RESULT_TITLE, message })
  }

  return { canShow, blocked, visibility, resolved }
}
