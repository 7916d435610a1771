// What the data-ownership dialog says for an activation that needs a decision: its title, the counts
// of what waits in the data space, and which answers it offers.

import type { AccountDataActivation } from '../bridge/account-data'

export type OwnershipDecline = 'dismiss' | 'sign-out'

export interface OwnershipChoices {
  title: string
  /** The claim button; absent when there is nothing to claim. */
  claimLabel: string | null
  declineLabel: string
  /** A recovery the user declines is dismissed and the current data opened; anything else signs out. */
  decline: OwnershipDecline
}

export const CLAIM_LABEL = '恢复到当前账号'

export function ownershipChoices(summary: AccountDataActivation | null): OwnershipChoices {
  if (!summary) return { title: '暂时无法打开数据空间', claimLabel: null, declineLabel: '返回登录', decline: 'sign-out' }
  switch (summary.status) {
    case 'account_recovery_required':
      return { title: '发现可能属于你的历史数据', claimLabel: CLAIM_LABEL, declineLabel: '使用当前数据', decline: 'dismiss' }
    case 'qa_migration_required':
      return { title: '发现旧版本中的内容', claimLabel: CLAIM_LABEL, declineLabel: '暂不处理', decline: 'sign-out' }
    default:
      return { title: '发现这台电脑上的原有内容', claimLabel: CLAIM_LABEL, declineLabel: '暂不处理', decline: 'sign-out' }
  }
}

export interface OwnershipCount {
  label: string
  count: number
}

/** The three counts, as whole non-negative numbers whatever the native side sent. */
export function ownershipCounts(summary: AccountDataActivation): OwnershipCount[] {
  const whole = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0)
  return [
    { label: '待办', count: whole(summary.todoCount) },
    { label: '便签', count: whole(summary.noteCount) },
    { label: '图片', count: whole(summary.attachmentCount) },
  ]
}
