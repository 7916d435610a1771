// A full backup (data and settings) into the backup folder, offered before the account is closed.

import { exportMigrationBackup, migrationBackupInfo } from '../bridge/backup'

export const FULL_BACKUP_LABEL = '完整备份'

/** Writes the package and answers the sentence to show; a refusal of the backup commands is thrown as is. */
export async function exportFullBackup(saveEverything: () => Promise<boolean>, notSaved: () => string): Promise<string> {
  if (!(await saveEverything())) throw notSaved()
  const info = await migrationBackupInfo()
  if (!info) return ''
  const path = await exportMigrationBackup({ data: true, settings: true }, info.directory, {})
  return `备份已保存，包含${FULL_BACKUP_LABEL}。${path ? `\n${path}` : ''}`
}
