// The panel's side of the onboarding card: which steps show for the signed-in user, and what
// finishing does (the setting saved at once, the intro flag kept in this machine's storage).

import { computed, ref } from 'vue'
import { shortcutState } from '../../shortcuts'
import { useAppStore } from '../../stores/app'
import { onboardingSteps, readIntroSeen, shownOnboardingSteps, storeIntroSeen } from './onboarding'

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage
  } catch {
    return null
  }
}

export function useOnboarding() {
  const store = useAppStore()
  const introSeen = ref(readIntroSeen(localStorageOrNull()))

  const steps = computed(() =>
    store.ready
      ? shownOnboardingSteps(
          { completed: store.snapshot.settings.onboardingCompleted === true, introSeen: introSeen.value },
          onboardingSteps(shortcutState.bindings.quickAdd ?? ''),
        )
      : [],
  )

  function finish(): void {
    store.snapshot.settings.onboardingCompleted = true
    store.scheduleSave(0)
    storeIntroSeen(localStorageOrNull())
    introSeen.value = true
  }

  return { steps, finish }
}
