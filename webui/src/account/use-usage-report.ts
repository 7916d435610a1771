// Wires the usage report to the main window: the signed-in account and the theme in use, while the
// window says reports may be made (data loaded, no ownership decision pending).

import { onScopeDispose, watch } from 'vue'
import { clientRuntimeInfo, isInsideShell } from '../bridge'
import { useAppStore } from '../stores/app'
import { authenticatedAccountRequest, useAccountSessionStore } from './index'
import { createUsageReportScheduler, usageReportBody, USAGE_REPORT_PATH, type UsageSubject } from './usage-report'

export function useUsageReport(allowed: () => boolean): void {
  if (!isInsideShell()) return
  const app = useAppStore()
  const session = useAccountSessionStore()
  const scheduler = createUsageReportScheduler(async ({ userId, themeId }: UsageSubject) => {
    const body = usageReportBody(await clientRuntimeInfo(), themeId)
    if (body) await authenticatedAccountRequest(USAGE_REPORT_PATH, { method: 'POST', body }, userId)
  })
  watch(
    () => (allowed() && session.authenticated ? `${session.accountDataScope}\n${app.effectiveThemeId}` : ''),
    (key) => {
      const [userId, themeId] = key.split('\n')
      scheduler.note(key === '' ? null : { userId: userId!, themeId: themeId! })
    },
    { immediate: true },
  )
  onScopeDispose(() => scheduler.dispose())
}
