// The main window's way from start to the panel: restore the kept session, show the sign-in screen
// while nobody is signed in, and after a sign-in open the account's data space (asking the user
// when local data needs a decision) and load its data. Signing out, or a session that ends, brings
// the sign-in screen back.

import { computed, ref, shallowRef, watch } from 'vue'
import { activateAccountData, errorText, type AccountDataActivation } from '../bridge'
import { useAppStore } from '../stores/app'
import type { LoginResult } from './client'
import { accountClient } from './default-client'
import { useAccountSessionStore } from './session-store'

export const UNSAVED_SWITCH_MESSAGE = '上次编辑尚未保存，请先使用原账号重新登录完成保存，再切换账号。'
export const LOAD_FAILED_MESSAGE = '账号数据读取失败，已停止加载以保护原数据'

/** starting → signed-out ⇄ opening → (ownership →) ready; any failure to open waits in ownership. */
export type MainWindowPhase = 'starting' | 'signed-out' | 'opening' | 'ownership' | 'ready'

export interface OwnershipQuestion {
  /** The activation asking for a decision; null when the data space could not be opened. */
  summary: AccountDataActivation | null
  error: string
}

export function useMainWindowFlow() {
  const session = useAccountSessionStore()
  const app = useAppStore()
  const phase = ref<MainWindowPhase>('starting')
  const ownership = shallowRef<OwnershipQuestion | null>(null)
  // The account whose data the `app` store holds (it may outlive an expired session).
  let loadedScope: string | null = null
  // Raised whenever the account changes, so a late step of an earlier sign-in stops.
  let attempt = 0

  async function loadData(userId: string, started: number): Promise<void> {
    await app.initialize()
    if (started !== attempt) return
    if (!app.ready) {
      ownership.value = { summary: null, error: LOAD_FAILED_MESSAGE }
      phase.value = 'ownership'
      return
    }
    loadedScope = userId
    app.setMutationsAllowed(true)
    phase.value = 'ready'
  }

  async function openAccount(userId: string): Promise<void> {
    const started = ++attempt
    phase.value = 'opening'
    ownership.value = null
    if (loadedScope !== null && loadedScope !== userId) {
      app.unloadProfile()
      loadedScope = null
    }
    let activation: AccountDataActivation
    try {
      activation = await activateAccountData()
    } catch (failure) {
      if (started !== attempt) return
      ownership.value = { summary: null, error: errorText(failure) }
      phase.value = 'ownership'
      return
    }
    if (started !== attempt) return
    if (activation.status !== 'ready') {
      ownership.value = { summary: activation, error: '' }
      phase.value = 'ownership'
      return
    }
    await loadData(userId, started)
  }

  /** Hands a completed sign-in to the window; rejects with the text the sign-in screen shows. */
  async function completeLogin(result: LoginResult): Promise<void> {
    const userId = result.session.userId
    if (loadedScope !== null && loadedScope !== userId && app.hasUnsavedChanges()) {
      await accountClient()
        .signOut(false)
        .catch(() => {})
      throw UNSAVED_SWITCH_MESSAGE
    }
    session.completeServerLogin(result.session, result.phone)
    await openAccount(userId)
  }

  /** The data-ownership decision left a mounted space: load it. */
  async function ownershipResolved(activation: AccountDataActivation): Promise<void> {
    if (activation.status !== 'ready') {
      ownership.value = { summary: activation, error: '' }
      return
    }
    await loadData(session.accountDataScope, ++attempt)
  }

  /** The user declined (the space is already unmounted): back to the sign-in screen. */
  async function ownershipDeclined(): Promise<void> {
    attempt += 1
    if (loadedScope !== null) {
      app.unloadProfile()
      loadedScope = null
    }
    await session.logout(false)
  }

  // Nobody signed in any more: forbid edits and go back to the sign-in screen. After a sign-out the
  // data was unloaded by the account menu; after an expiry it stays in memory, read-only, until the
  // same account returns (or another one, which the unsaved-edits rule then guards).
  watch(
    () => session.requiresLogin,
    (required) => {
      if (!required || phase.value === 'starting') return
      attempt += 1
      ownership.value = null
      app.setMutationsAllowed(false)
      if (!session.sessionExpired && !app.ready) loadedScope = null
      phase.value = 'signed-out'
    },
  )

  async function start(): Promise<void> {
    await session.initialize()
    if (session.authenticated) await openAccount(session.accountDataScope)
    else phase.value = 'signed-out'
  }

  return {
    phase,
    ownership,
    loginMessage: computed(() => session.error),
    start,
    completeLogin,
    ownershipResolved,
    ownershipDeclined,
  }
}
