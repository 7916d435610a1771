// One step of an account page (send a code, confirm, save): never two at once on the same flag, and
// its failure handed to the page's own wording.

import type { Ref } from 'vue'

export async function guardedStep(busy: Ref<boolean>, step: () => Promise<void>, fail: (reason: unknown) => void): Promise<void> {
  if (busy.value) return
  busy.value = true
  try {
    await step()
  } catch (reason) {
    fail(reason)
  } finally {
    busy.value = false
  }
}
