// Wrappers of the account data-space commands and the start-up health report.

import { inShellOr, invoke } from './native'

export type DatabaseStatus = 'healthy' | 'restored_backup' | 'reset_after_corruption'

export interface StartupHealth {
  previousExitUnclean: boolean
  databaseStatus: DatabaseStatus
  recoveredBackup: string | null
  quarantinedDatabase: string | null
}

export type AccountDataStatus = 'ready' | 'claim_required' | 'qa_migration_required' | 'account_recovery_required'

export interface AccountDataActivation {
  status: AccountDataStatus
  todoCount: number
  noteCount: number
  attachmentCount: number
}

/** The data space a page outside the shell works on: its own memory. */
export const BROWSER_PREVIEW_SCOPE = 'browser-preview'

const healthyStart = (): StartupHealth => ({
  previousExitUnclean: false,
  databaseStatus: 'healthy',
  recoveredBackup: null,
  quarantinedDatabase: null,
})

const readyEmptySpace = (): AccountDataActivation => ({
  status: 'ready',
  todoCount: 0,
  noteCount: 0,
  attachmentCount: 0,
})

function qaArgs(qaSubject?: string): Record<string, unknown> {
  return qaSubject === undefined ? {} : { qaSubject }
}

export function getStartupHealth(): Promise<StartupHealth> {
  return inShellOr(healthyStart, () => invoke<StartupHealth>('get_startup_health'))
}

export function activateAccountData(qaSubject?: string): Promise<AccountDataActivation> {
  return inShellOr(readyEmptySpace, () => invoke<AccountDataActivation>('activate_account_data', qaArgs(qaSubject)))
}

export function claimLegacyAccountData(qaSubject?: string): Promise<AccountDataActivation> {
  return inShellOr(readyEmptySpace, () => invoke<AccountDataActivation>('claim_legacy_account_data', qaArgs(qaSubject)))
}

export function claimQaAccountData(): Promise<AccountDataActivation> {
  return inShellOr(readyEmptySpace, () => invoke<AccountDataActivation>('claim_qa_account_data'))
}

export function claimAccountRecoveryData(): Promise<AccountDataActivation> {
  return inShellOr(readyEmptySpace, () => invoke<AccountDataActivation>('claim_account_recovery_data'))
}

export function dismissAccountRecoveryData(): Promise<AccountDataActivation> {
  return inShellOr(readyEmptySpace, () => invoke<AccountDataActivation>('dismiss_account_recovery_data'))
}

export async function deactivateAccountData(): Promise<void> {
  await inShellOr(() => null, () => invoke<null>('deactivate_account_data'))
}

export function accountDataScope(): Promise<string> {
  return inShellOr(() => BROWSER_PREVIEW_SCOPE, () => invoke<string>('account_data_scope'))
}
