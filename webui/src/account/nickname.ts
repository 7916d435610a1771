// The nickname the account menu shows: kept per account in local storage and reconciled with the
// account service's profile. Pure rules; the menu does the requests.

import { nicknameKey } from './local-keys'

export const NICKNAME_MAX_LENGTH = 10
export const NICKNAME_INVALID = '昵称需为 1–10 个字符，不能包含换行'
export const NICKNAME_SIGNED_OUT = '请登录后修改昵称'
export const NICKNAME_SAVE_FAILED = '昵称保存失败，请重试'

/** 1 to 10 characters (code points), none of them a control character such as a line break. */
export function isValidNickname(value: unknown): value is string {
  if (typeof value !== 'string') return false
  const length = Array.from(value).length
  return length >= 1 && length <= NICKNAME_MAX_LENGTH && !/\p{Cc}/u.test(value)
}

/** The edited text as it would be saved (outer spaces dropped), or the refusal to show. */
export function checkNicknameEdit(text: string, signedIn: boolean): { nickname: string } | { error: string } {
  if (!signedIn) return { error: NICKNAME_SIGNED_OUT }
  const nickname = text.trim()
  return isValidNickname(nickname) ? { nickname } : { error: NICKNAME_INVALID }
}

export function readStoredNickname(storage: Storage, scope: string): string | null {
  let value: string | null = null
  try {
    value = storage.getItem(nicknameKey(scope))
  } catch {
    return null
  }
  return isValidNickname(value) ? value : null
}

export function writeStoredNickname(storage: Storage, scope: string, nickname: string): void {
  try {
    storage.setItem(nicknameKey(scope), nickname)
  } catch {
    // A full or blocked storage only costs the nickname on the next start; the service keeps it.
  }
}

function field(answer: unknown, key: string): unknown {
  return typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>)[key] : undefined
}

export type ProfileReconciliation = { kind: 'keep' } | { kind: 'store'; nickname: string } | { kind: 'upload'; nickname: string }

/**
 * What to do with a profile answer: nothing when it is for another account or the user edited the
 * nickname while it travelled; store a valid nickname of the service; upload the local one when the
 * service has none.
 */
export function reconcileProfile(
  answer: unknown,
  expectedUserId: string,
  editedMeanwhile: boolean,
  local: string | null,
): ProfileReconciliation {
  if (editedMeanwhile || field(answer, 'userId') !== expectedUserId) return { kind: 'keep' }
  const remote = field(answer, 'nickname')
  if (isValidNickname(remote)) return { kind: 'store', nickname: remote }
  if ((remote === undefined || remote === null || remote === '') && local !== null) return { kind: 'upload', nickname: local }
  return { kind: 'keep' }
}

/** A save is confirmed only when the answer names the same account and the same nickname. */
export function nicknameSaveConfirmed(answer: unknown, nickname: string, expectedUserId: string): boolean {
  return field(answer, 'nickname') === nickname && field(answer, 'userId') === expectedUserId
}

/** The letter of the avatar badge: the first character of the name shown. */
export function avatarInitial(name: string): string {
  return Array.from(name.trim())[0] ?? '?'
}
