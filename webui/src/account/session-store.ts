// The `account-session` store: the account state every page reads (signed in or not, how the
// account is shown, the data scope) and the operations that move it. The client below it owns the
// tokens and the session; this store only reflects them.

import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { errorText } from '../bridge'
import { accountClient } from './default-client'
import { AuthApiError } from './errors'
import { SESSION_EXPIRED_MESSAGE } from './client'
import { maskPhone } from './rules'
import type { AccountSession } from './session-record'

export const SIGNED_OUT_SCOPE = 'signed-out'
export const SIGNED_OUT_NAME = '未登录'
export const SIGNED_IN_NAME = '手机用户'
export const NO_PHONE_IDENTIFIER = '已安全登录'
export const UNREACHABLE_MESSAGE = '账号状态暂时连不上，待办仍会保存在本机；恢复后将自动重试'

function shownPhone(session: AccountSession | null, phone?: string): string {
  const candidate = phone ?? (typeof session?.phone === 'string' ? session.phone : '')
  return candidate === '' ? '' : maskPhone(candidate)
}

export const useAccountSessionStore = defineStore('account-session', () => {
  const ready = ref(false)
  const busy = ref(false)
  const error = ref('')
  const sessionExpired = ref(false)
  const authenticated = ref(false)
  const userId = ref('')
  const phone = ref('')

  const requiresLogin = computed(() => !authenticated.value)
  const accountDisplayName = computed(() => (authenticated.value ? SIGNED_IN_NAME : SIGNED_OUT_NAME))
  const accountIdentifier = computed(() => (phone.value === '' ? NO_PHONE_IDENTIFIER : phone.value))
  const accountDataScope = computed(() => (authenticated.value && userId.value !== '' ? userId.value : SIGNED_OUT_SCOPE))

  function showSignedIn(session: AccountSession, shown?: string): void {
    authenticated.value = true
    sessionExpired.value = false
    userId.value = session.userId
    phone.value = shownPhone(session, shown)
    error.value = ''
  }

  function showSignedOut(): void {
    authenticated.value = false
    userId.value = ''
    phone.value = ''
  }

  let initializeRun: Promise<void> | null = null

  async function runInitialize(): Promise<void> {
    busy.value = true
    try {
      const session = await accountClient().refreshSession()
      if (session) showSignedIn(session)
      else showSignedOut()
    } catch (failure) {
      if (failure instanceof AuthApiError && failure.code === 'SESSION_EXPIRED') await expireSession()
      else {
        showSignedOut()
        error.value = errorText(failure)
      }
    } finally {
      busy.value = false
      ready.value = true
    }
  }

  /** Restores a kept session through the refresh. `force` runs it again after it already ran. */
  function initialize(force = false): Promise<void> {
    if (initializeRun && !force) return initializeRun
    const run = runInitialize()
    initializeRun = run
    return run
  }

  /** Shows the account of a sign-in the client has completed. */
  function completeServerLogin(session: AccountSession, loginPhone?: string): void {
    showSignedIn(session, loginPhone)
    ready.value = true
  }

  function updateAccountPhone(next: string): void {
    phone.value = maskPhone(next)
    void accountClient().updateSessionPhone(next)
  }

  async function logout(forgetPassword = false): Promise<void> {
    busy.value = true
    try {
      await accountClient().signOut(forgetPassword)
    } catch (failure) {
      error.value = errorText(failure)
    } finally {
      showSignedOut()
      sessionExpired.value = false
      busy.value = false
    }
  }

  async function refreshSession(): Promise<void> {
    if (!authenticated.value) return
    try {
      const session = await accountClient().refreshSession()
      if (session) showSignedIn(session)
      else error.value = UNREACHABLE_MESSAGE
    } catch (failure) {
      if (failure instanceof AuthApiError && failure.code === 'SESSION_EXPIRED') await expireSession()
      else error.value = UNREACHABLE_MESSAGE
    }
  }

  /** Ends the session here after it ran out: the keychain items go, the local data stays. */
  async function expireSession(): Promise<void> {
    let message = SESSION_EXPIRED_MESSAGE
    try {
      await accountClient().clearSession()
    } catch (failure) {
      message += `（登录凭据清理失败：${errorText(failure)}）`
    }
    showSignedOut()
    sessionExpired.value = true
    error.value = message
  }

  /** Expires the session when the service's clock says it has run out. */
  async function checkSessionExpiry(): Promise<void> {
    if (!authenticated.value) return
    try {
      await accountClient().storedSession()
    } catch (failure) {
      if (failure instanceof AuthApiError && failure.code === 'SESSION_EXPIRED') await expireSession()
    }
  }

  return {
    ready,
    busy,
    error,
    sessionExpired,
    authenticated,
    requiresLogin,
    accountDisplayName,
    accountIdentifier,
    accountDataScope,
    initialize,
    completeServerLogin,
    updateAccountPhone,
    logout,
    refreshSession,
    expireSession,
    checkSessionExpiry,
  }
})

export type AccountSessionStore = ReturnType<typeof useAccountSessionStore>
