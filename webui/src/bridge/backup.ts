// Wrappers of the backup commands the account pages offer before an irreversible step.

import { inShellOr, invoke } from './native'

export interface BackupSelection {
  data: boolean
  settings: boolean
}

export interface MigrationBackupInfo {
  directory: string
  history: { id: string; createdAt: string; data: boolean; settings: boolean }[]
}

/** Asks an open to-do editor to save its edits before a backup; false when no editor is open. */
export function requestMigrationEditorFlush(id: string): Promise<boolean> {
  return inShellOr(() => false, () => invoke<boolean>('request_migration_editor_flush', { id }))
}

export function migrationBackupInfo(): Promise<MigrationBackupInfo | null> {
  return inShellOr(() => null, () => invoke<MigrationBackupInfo>('migration_backup_info'))
}

/** Writes a package into `directory` and answers its path as display text (null outside the shell). */
export function exportMigrationBackup(
  selection: BackupSelection,
  directory: string,
  frontend: Record<string, string>,
  password = '',
): Promise<string | null> {
  return inShellOr(
    () => null,
    () => invoke<string>('export_migration_backup', { selection, password, frontend, directory }),
  )
}
