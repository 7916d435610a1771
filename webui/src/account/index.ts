// The account area as the rest of the web UI uses it: the client's calls on the page's one client,
// the `account-session` store, the error type, and the rules and stored preferences of signing in.

import { accountClient } from './default-client'
import type { AccountRequestOptions } from './request'

export { AuthApiError, isAuthApiError } from './errors'
export { useAccountSessionStore, type AccountSessionStore } from './session-store'
export { accountClient, installAccountClient } from './default-client'
export { createAccountClient, setupOutcomeUnknown, type AccountClient, type LoginOptions, type LoginResult, type SetupPurpose } from './client'
export type { AccountData, AccountRequestOptions } from './request'
export type { AccountSession } from './session-record'
export { hasWhiteSpace, isValidDeviceId, isValidPassword, isValidPhone, isValidSmsCode, maskPhone, passwordLength, phoneMatches } from './rules'
export {
  acceptLegalTexts,
  deviceId,
  diagnosticInstallationId,
  forgetLoginPhone,
  nicknameKey,
  readAutoLogin,
  readLoginHistory,
  rememberLoginPhone,
  smsCooldownEnd,
  startSmsCooldown,
  writeAutoLogin,
  LEGAL_EFFECTIVE_DATE,
} from './local-keys'

export const accountRequest = (path: string, options?: AccountRequestOptions) => accountClient().accountRequest(path, options)
export const authenticatedAccountRequest = (path: string, options?: AccountRequestOptions, expectedUserId?: string) =>
  accountClient().authenticatedAccountRequest(path, options, expectedUserId)
export const sendLoginDiagnostics = (report: Record<string, unknown>) => accountClient().sendLoginDiagnostics(report)
export const sendLoginCode = (phone: string, deviceId: string) => accountClient().sendLoginCode(phone, deviceId)
export const sendPhoneChangeCode = (phone: string, deviceId: string) => accountClient().sendPhoneChangeCode(phone, deviceId)
export const changePhone = (phone: string, code: string, deviceId: string) => accountClient().changePhone(phone, code, deviceId)
export const changePassword = (currentPassword: string, newPassword: string) => accountClient().changePassword(currentPassword, newPassword)
export const sendClosureCode = (deviceId: string, expectedUserId: string) => accountClient().sendClosureCode(deviceId, expectedUserId)
export const confirmClosure = (deviceId: string, challenge: string, code: string, expectedUserId: string) =>
  accountClient().confirmClosure(deviceId, challenge, code, expectedUserId)
export const signOut = (forgetPassword = false) => accountClient().signOut(forgetPassword)
