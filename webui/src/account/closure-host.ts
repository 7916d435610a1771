// The closure host of a window that holds the account session and the app store: the stores and
// commands behind each step of closing the account.

import { clearClosedAccountProfile, deactivateAccountData, launchInstalledUninstaller } from '../bridge'
import { useAppStore } from '../stores/app'
import { closeAccount, sendAccountClosureCode, type ClosureHost, type ClosureSteps } from './closure-flow'
import { CLOSURE_SAVE_FAILED } from './closure-rules'
import { exportFullBackup } from './full-backup'
import { confirmClosure, deviceId, sendClosureCode, useAccountSessionStore } from './index'

export function storeClosureHost(): ClosureHost {
  const app = useAppStore()
  const session = useAccountSessionStore()
  const saveEverything = () => app.flushBeforeExit()
  const steps: ClosureSteps = {
    signedInUserId: () => (session.authenticated ? session.accountDataScope : null),
    deviceId,
    sendClosureCode,
    confirmClosure,
    saveEverything,
    forbidEdits: () => app.setMutationsAllowed(false),
    clearClosedAccountProfile,
    deactivateAccountData,
    unloadProfile: () => app.unloadProfile(),
    async signOutForgettingPassword() {
      session.error = ''
      await session.logout(true)
      if (session.error) throw session.error
    },
    launchUninstaller: launchInstalledUninstaller,
  }
  return {
    send: () => sendAccountClosureCode(steps),
    confirm: (request) => closeAccount(steps, request),
    exportBackup: () => exportFullBackup(saveEverything, () => app.lastError || CLOSURE_SAVE_FAILED),
  }
}
