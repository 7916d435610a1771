// The main window runs the feedback outbox and the inbox while it lives, following the account:
// the outbox retries the account's and the login screen's reports, the inbox watches for answers.

import { onBeforeUnmount, onMounted, watch } from 'vue'
import { useAccountSessionStore } from '../account'
import { useFeedbackInboxStore } from './inbox-store'
import { flushFeedbackOutbox, startFeedbackOutbox } from './outbox'
import { SIGNED_OUT_SCOPE } from './types'

export function useFeedbackWiring(): void {
  const session = useAccountSessionStore()
  const inbox = useFeedbackInboxStore()
  const inboxScope = () => (session.requiresLogin ? SIGNED_OUT_SCOPE : session.accountDataScope)
  let stops: (() => void)[] = []

  onMounted(() => {
    stops = [startFeedbackOutbox(() => session.accountDataScope), inbox.start(inboxScope)]
  })

  watch([inboxScope, () => session.authenticated], () => {
    const scope = inboxScope()
    inbox.setScope(scope)
    void inbox.refresh()
    if (session.authenticated) void flushFeedbackOutbox(scope).catch(() => 0)
  })

  onBeforeUnmount(() => {
    for (const stop of stops) stop()
    stops = []
  })
}
