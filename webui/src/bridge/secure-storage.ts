// Wrappers of the keychain commands. Outside the shell there is no keychain: the values live only in
// this page's memory and vanish with it, which is what a browser preview should do with secrets.

import { inShellOr, invoke } from './native'

const preview = {
  loginPasswords: new Map<string, string>(),
  refreshToken: null as string | null,
  accountSession: null as string | null,
}

export async function secureStoreLoginPassword(phone: string, password: string): Promise<void> {
  await inShellOr(
    () => void preview.loginPasswords.set(phone, password),
    () => invoke<void>('secure_store_login_password', { phone, password }),
  )
}

export function secureLoadLoginPassword(phone: string): Promise<string | null> {
  return inShellOr(
    () => preview.loginPasswords.get(phone) ?? null,
    () => invoke<string | null>('secure_load_login_password', { phone }),
  )
}

export async function secureDeleteLoginPassword(phone: string): Promise<void> {
  await inShellOr(
    () => void preview.loginPasswords.delete(phone),
    () => invoke<void>('secure_delete_login_password', { phone }),
  )
}

export async function secureStoreRefreshToken(token: string): Promise<void> {
  await inShellOr(
    () => void (preview.refreshToken = token),
    () => invoke<void>('secure_store_refresh_token', { token }),
  )
}

export function secureLoadRefreshToken(): Promise<string | null> {
  return inShellOr(() => preview.refreshToken, () => invoke<string | null>('secure_load_refresh_token'))
}

export async function secureDeleteRefreshToken(): Promise<void> {
  await inShellOr(
    () => void (preview.refreshToken = null),
    () => invoke<void>('secure_delete_refresh_token'),
  )
}

export async function secureStoreAccountSession(session: string): Promise<void> {
  await inShellOr(
    () => void (preview.accountSession = session),
    () => invoke<void>('secure_store_account_session', { session }),
  )
}

export function secureLoadAccountSession(): Promise<string | null> {
  return inShellOr(() => preview.accountSession, () => invoke<string | null>('secure_load_account_session'))
}

export async function secureDeleteAccountSession(): Promise<void> {
  await inShellOr(
    () => void (preview.accountSession = null),
    () => invoke<void>('secure_delete_account_session'),
  )
}
