// Leaving the account or the application from the account menu: both first make sure the last
// edits are written, and ask before going on without them.

import { deactivateAccountData, errorText, exitApp } from '../bridge'
import { confirmAction, showNotice } from '../shell/prompt'
import { useAppStore } from '../stores/app'
import { useAccountSessionStore } from './index'

const SAVE_STILL_RUNNING = '保存仍在进行，暂时无法确认内容已写入本机'

/** True when everything is written, or the user chose to go on without the last edit. */
export async function confirmSaved(action: string): Promise<boolean> {
  const app = useAppStore()
  if (!app.ready) return true
  let reason = ''
  try {
    if (await app.flushBeforeExit()) return true
    reason = app.lastError || SAVE_STILL_RUNNING
  } catch (failure) {
    reason = errorText(failure)
  }
  return confirmAction(`内容尚未保存：${reason}。仍然可以${action}，但最后一次修改可能丢失。`, `仍要${action}`, '内容尚未保存')
}

/** Signs out keeping the saved password; false when the user stayed. */
export async function signOutOfAccount(): Promise<boolean> {
  if (!(await confirmSaved('退出登录'))) return false
  const app = useAppStore()
  const session = useAccountSessionStore()
  // The data space must be unmounted before the account goes; a refusal (a recording still being
  // saved, for one) leaves the user signed in with the data as it was.
  app.setMutationsAllowed(false)
  try {
    await deactivateAccountData()
  } catch (failure) {
    app.setMutationsAllowed(true)
    throw failure
  }
  app.unloadProfile()
  await session.logout(false)
  return true
}

export async function closeApplication(): Promise<void> {
  if (await confirmSaved('退出应用')) await exitApp()
}

/** The account menu's "退出登录": a refusal is shown to the user. */
export function signOutFromMenu(): void {
  signOutOfAccount().catch((reason) => void showNotice(errorText(reason)))
}

/** The account menu's "关闭应用": a refusal is shown to the user. */
export function quitFromMenu(): void {
  closeApplication().catch((reason) => void showNotice(errorText(reason)))
}
