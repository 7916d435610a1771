// The closing of an account as the window that holds the account's data runs it: the code, the
// confirmation, and what follows a confirmed closure on this computer. Every step after the service
// confirmed runs even when an earlier one failed; their problems are gathered for one warning, since
// the account is gone either way.

import { errorText } from '../bridge/native'
import type { ClosureCode } from './client'
import { CLOSURE_CODE_MISSING, CLOSURE_SAVE_FAILED, CLOSURE_SIGNED_OUT, isClosureCode, requireClosureConfirmed } from './closure-rules'

export interface ClosureRequest {
  challenge: string
  code: string
  /** "同时清除此设备上的本账号数据" was ticked. */
  clearLocalData: boolean
  /** The user chose "注销并卸载". */
  uninstall: boolean
}

export interface ClosureResult {
  closed: true
  /** Problems of the local steps after the service closed the account; empty when all went well. */
  warnings: string[]
}

/** What the closure dialog asks of the window that does the work. */
export interface ClosureHost {
  send(): Promise<ClosureCode>
  confirm(request: ClosureRequest): Promise<ClosureResult>
  /** Writes a full backup and answers what to tell the user. */
  exportBackup(): Promise<string>
}

export interface ClosureSteps {
  /** The signed-in account, or null while a sign-in is required. */
  signedInUserId(): string | null
  deviceId(): string
  sendClosureCode(deviceId: string, expectedUserId: string): Promise<ClosureCode>
  confirmClosure(deviceId: string, challenge: string, code: string, expectedUserId: string): Promise<unknown>
  /** Finishes a recording and saves every edit; false when something could not be written. */
  saveEverything(): Promise<boolean>
  forbidEdits(): void
  clearClosedAccountProfile(): Promise<void>
  deactivateAccountData(): Promise<void>
  unloadProfile(): void
  signOutForgettingPassword(): Promise<void>
  launchUninstaller(): Promise<void>
}

function signedIn(steps: ClosureSteps): string {
  const userId = steps.signedInUserId()
  if (!userId) throw CLOSURE_SIGNED_OUT
  return userId
}

export async function sendAccountClosureCode(steps: ClosureSteps): Promise<ClosureCode> {
  const userId = signedIn(steps)
  return steps.sendClosureCode(steps.deviceId(), userId)
}

export async function closeAccount(steps: ClosureSteps, request: ClosureRequest): Promise<ClosureResult> {
  const userId = signedIn(steps)
  if (!request.challenge || !isClosureCode(request.code)) throw CLOSURE_CODE_MISSING
  let saved = false
  try {
    saved = await steps.saveEverything()
  } catch {
    saved = false
  }
  if (!saved) throw CLOSURE_SAVE_FAILED
  requireClosureConfirmed(await steps.confirmClosure(steps.deviceId(), request.challenge, request.code, userId), userId)
  steps.forbidEdits()

  const warnings: string[] = []
  try {
    await (request.clearLocalData ? steps.clearClosedAccountProfile() : steps.deactivateAccountData())
  } catch (reason) {
    warnings.push(`本机数据处理未完成：${errorText(reason)}`)
    // Data that could not be removed must at least not stay mounted for a signed-out window.
    if (request.clearLocalData) await steps.deactivateAccountData().catch(() => undefined)
  }
  steps.unloadProfile()
  try {
    await steps.signOutForgettingPassword()
  } catch (reason) {
    warnings.push(`本机登录凭据清理未完成：${errorText(reason)}`)
  }
  if (request.uninstall) {
    try {
      await steps.launchUninstaller()
    } catch (reason) {
      warnings.push(errorText(reason))
    }
  }
  return { closed: true, warnings }
}
