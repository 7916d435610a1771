// The nickname of the signed-in account for the account menu: the local copy at once, then the
// service's profile; edits are saved to the service first and kept locally once it confirmed them.

import { ref, watch } from 'vue'
import { errorText } from '../bridge/native'
import { authenticatedAccountRequest, useAccountSessionStore } from './index'
import {
  checkNicknameEdit,
  nicknameSaveConfirmed,
  NICKNAME_SAVE_FAILED,
  readStoredNickname,
  reconcileProfile,
  writeStoredNickname,
} from './nickname'

export const PROFILE_PATH = '/v1/account/profile'

export function useNickname(storage: Storage = localStorage) {
  const session = useAccountSessionStore()
  const nickname = ref<string | null>(null)
  const error = ref('')
  const saving = ref(false)
  /** Raised by every edit, so that a profile answer that was under way when the user edited is ignored. */
  let edits = 0

  const signedInScope = () => (session.authenticated ? session.accountDataScope : null)

  async function save(value: string, userId: string): Promise<void> {
    const answer = await authenticatedAccountRequest(PROFILE_PATH, { method: 'POST', body: { nickname: value, expectedUserId: userId } }, userId)
    if (!nicknameSaveConfirmed(answer, value, userId)) throw NICKNAME_SAVE_FAILED
    writeStoredNickname(storage, userId, value)
    if (signedInScope() === userId) nickname.value = value
  }

  let refreshRun: Promise<void> | null = null

  /** Reads the service's profile; a call while one is under way shares it. */
  function refresh(): Promise<void> {
    refreshRun ??= readProfile().finally(() => (refreshRun = null))
    return refreshRun
  }

  async function readProfile(): Promise<void> {
    const userId = signedInScope()
    if (!userId) return
    const editsBefore = edits
    try {
      const answer = await authenticatedAccountRequest(PROFILE_PATH, { method: 'GET' }, userId)
      if (signedInScope() !== userId) return
      const next = reconcileProfile(answer, userId, edits !== editsBefore, readStoredNickname(storage, userId))
      if (next.kind === 'store') {
        writeStoredNickname(storage, userId, next.nickname)
        nickname.value = next.nickname
      } else if (next.kind === 'upload') {
        await save(next.nickname, userId)
      }
    } catch {
      // The local nickname stays shown; opening the menu again asks once more.
    }
  }

  /** True when the nickname was saved; otherwise `error` says why. */
  async function edit(text: string): Promise<boolean> {
    const checked = checkNicknameEdit(text, session.authenticated)
    if ('error' in checked) {
      error.value = checked.error
      return false
    }
    const userId = signedInScope()!
    edits += 1
    saving.value = true
    error.value = ''
    try {
      await save(checked.nickname, userId)
      return true
    } catch (reason) {
      error.value = errorText(reason)
      return false
    } finally {
      saving.value = false
    }
  }

  watch(
    signedInScope,
    (userId) => {
      error.value = ''
      nickname.value = userId ? readStoredNickname(storage, userId) : null
      void refresh()
    },
    { immediate: true },
  )

  return { nickname, error, saving, refresh, edit }
}
