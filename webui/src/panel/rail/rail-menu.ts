// The entries of a rail tab's context menu, decided from what the tab is and how the rail stands.
// Pure: the component draws them and carries them out.

export type RailMenuAction =
  | 'reset-width'
  | 'rename'
  | 'protect'
  | 'unlock'
  | 'lock'
  | 'remove-protection'
  | 'pin'
  | 'hide'
  | 'archive'
  | 'delete'

export interface RailMenuEntry {
  action: RailMenuAction
  label: string
  disabled?: boolean
  /** Why a disabled entry cannot be used. */
  tooltip?: string
  danger?: boolean
}

export interface RailMenuInput {
  kind: 'todo' | 'note' | 'library' | 'add'
  /** `content` (each tab its own width) or `fixed`. */
  widthMode: 'content' | 'fixed'
  /** The tab has a width of its own (content mode). */
  hasOwnWidth: boolean
  /** The rail has a custom width (fixed mode). */
  hasCustomRailWidth: boolean
  collapsed: boolean
  pinned: boolean
  /** Present when the privacy lock can be worked from the rail. */
  privacy?: {
    protected: boolean
    locked: boolean
    /** A protected group covers the note. */
    byGroup: boolean
    /** Every note is protected. */
    allNotes: boolean
  }
}

export function railMenuEntries(input: RailMenuInput): RailMenuEntry[] {
  const entries: RailMenuEntry[] = []
  if (input.widthMode === 'content' && input.hasOwnWidth) entries.push({ action: 'reset-width', label: '恢复自动宽度' })
  else if (input.widthMode === 'fixed' && input.hasCustomRailWidth) entries.push({ action: 'reset-width', label: '恢复默认宽度' })
  if (input.kind === 'todo' || input.kind === 'note') entries.push({ action: 'rename', label: '重命名' })
  if (input.kind !== 'note') return entries
  const privacy = input.privacy
  if (privacy) {
    if (!privacy.protected) entries.push({ action: 'protect', label: '加隐私锁' })
    else entries.push(privacy.locked ? { action: 'unlock', label: '解锁便签' } : { action: 'lock', label: '立即锁定' })
    if (privacy.protected) {
      const tooltip = privacy.byGroup ? '该便签由分组保护' : privacy.allNotes ? '请先将保护范围改为指定便签' : undefined
      entries.push({ action: 'remove-protection', label: '取消隐私锁', ...(tooltip ? { disabled: true, tooltip } : {}) })
    }
  }
  if (!input.collapsed) entries.push({ action: 'pin', label: input.pinned ? '取消置顶' : '置顶' })
  entries.push({ action: 'hide', label: '收起到便签库' })
  entries.push({ action: 'archive', label: '归档' })
  entries.push({ action: 'delete', label: '删除', danger: true })
  return entries
}

export const archiveQuestion = (title: string): string => `「${title}」将移入归档便签库，可在那里查看、修改或恢复。`
export const deleteQuestion = (title: string): string => `「${title}」将移到回收站，可在回收站恢复。`

/** What the rail needs of the privacy lock: how a note stands, and its dialogs. */
export interface RailPrivacy {
  status: (note: { id: string; privacyProtected: boolean; privacyLocked: boolean }) => NonNullable<RailMenuInput['privacy']>
  /** Opens the privacy dialog; resolves true when the user completed it. */
  open: (kind: 'unlock' | 'protect' | 'remove', noteId: string) => Promise<boolean>
  /** Locks the unlocked protected note at once. */
  lockNow: (noteId: string) => Promise<unknown> | void
}
