// The notice after a start at which the database had to be restored or replaced.

import type { StartupHealth } from '../bridge'

export interface HealthNotice {
  title: string
  message: string
}

export function startupHealthNotice(health: StartupHealth): HealthNotice | null {
  if (health.databaseStatus === 'restored_backup') {
    return { title: '数据已安全恢复', message: `检测到数据库异常，已从备份 ${health.recoveredBackup ?? ''} 恢复；原文件已隔离保留。` }
  }
  if (health.databaseStatus === 'reset_after_corruption') {
    return { title: '数据存储需要处理', message: '检测到数据库异常且没有可用备份，原文件已隔离保留，并已创建新的数据存储。 ' }
  }
  return null
}
