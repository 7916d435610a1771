// The context menu of a to-do row: which entries it has for a sub-task, a to-do in the trash, a
// done or an open to-do, and the pages behind the entries with "›". Also the slot through which
// the pickers of the editor windows (date, reminder, repeat, progress, completion time) are handed
// to the board once they exist. Pure apart from the injection key.

import type { Component, InjectionKey } from 'vue'

export type MenuPage = 'main' | 'date' | 'reminder' | 'repeat' | 'priority' | 'list' | 'tags'

export type MenuAction =
  | 'locate'
  | 'edit'
  | 'toggle'
  | 'completion-time'
  | 'pin'
  | 'unschedule'
  | 'duplicate'
  | 'delete'
  | 'restore'
  | 'purge'

export interface MenuEntry {
  label: string
  /** An entry that opens a page shows "›". */
  page?: Exclude<MenuPage, 'main'>
  action?: MenuAction
  danger?: boolean
}

export interface MenuRequest {
  stepId: string | null
  /** The pointer, for a menu opened by a right click. */
  point: { x: number; y: number } | null
  /** The row (or step) the menu belongs to, for a menu opened by keys. */
  anchor: HTMLElement | null
}

export interface MenuSubject {
  kind: 'step' | 'trash' | 'done' | 'open'
  dated: boolean
  pinned: boolean
  inSearch: boolean
  /** Pages whose pickers are available. */
  pages: ReadonlySet<MenuPage>
}

const page = (label: string, target: Exclude<MenuPage, 'main'>): MenuEntry => ({ label, page: target })
const act = (label: string, action: MenuAction, danger = false): MenuEntry => ({ label, action, ...(danger ? { danger } : {}) })

export function menuEntries(subject: MenuSubject): MenuEntry[] {
  const has = (target: MenuPage) => subject.pages.has(target)
  const pageIf = (label: string, target: Exclude<MenuPage, 'main'>): MenuEntry[] => (has(target) ? [page(label, target)] : [])
  const locate = subject.inSearch ? [act('定位', 'locate')] : []
  const unschedule = subject.dated ? [act('移到待安排', 'unschedule')] : []
  // Scheduling, reminders, repeat, priority and tags: the same for open to-dos and sub-tasks.
  const planning = [
    ...pageIf('安排日期', 'date'),
    ...unschedule,
    ...pageIf('设置提醒', 'reminder'),
    ...pageIf('重复', 'repeat'),
    page('优先级', 'priority'),
    page('标签', 'tags'),
  ]
  switch (subject.kind) {
    case 'trash':
      return [act('恢复', 'restore'), act('彻底删除', 'purge', true)]
    case 'step':
      return [act('编辑详情', 'edit'), act('标为已完成', 'toggle'), ...planning, act('删除', 'delete', true)]
    case 'done':
      return [
        ...locate,
        act('恢复为未完成', 'toggle'),
        act('修改完成时间', 'completion-time'),
        act('编辑详情', 'edit'),
        page('所属清单', 'list'),
        act('创建副本', 'duplicate'),
        act('删除', 'delete', true),
      ]
    default:
      return [
        ...locate,
        act('编辑详情', 'edit'),
        act(subject.pinned ? '取消置顶' : '置顶', 'pin'),
        ...planning,
        page('所属清单', 'list'),
        act('创建副本', 'duplicate'),
        act('删除', 'delete', true),
      ]
  }
}

/** A done sub-task's menu reads "恢复为未完成" and offers the completion time. */
export function stepMenuEntries(subject: MenuSubject, stepDone: boolean): MenuEntry[] {
  return menuEntries(subject).flatMap((entry) => {
    if (entry.action !== 'toggle') return [entry]
    if (!stepDone) return [entry]
    return [{ ...entry, label: '恢复为未完成' }, act('修改完成时间', 'completion-time')]
  })
}

export const PAGE_NAMES: Record<Exclude<MenuPage, 'main'>, string> = {
  date: '安排日期',
  reminder: '设置提醒',
  repeat: '重复',
  priority: '优先级',
  list: '所属清单',
  tags: '标签',
}

export const deleteTodoQuestion = (title: string): string => `「${title}」及其子任务将移到回收站，可在回收站恢复。`
export const purgeTodoQuestion = (title: string): string => `彻底删除「${title}」？此操作无法撤销。`

/** Tag names take 1 to 20 characters. */
export const TAG_NAME_MESSAGE = '请输入1—20字的标签名称'
export const TAG_EXISTS_MESSAGE = '已有同名标签'

/** What a picker page receives: the item and a way back. */
export interface PickerPageProps {
  todoId: string
  stepId: string | null
  bounds: { minDate: string | null; maxDate: string | null } | null
  close: () => void
}

/**
 * The pickers of the editor windows, handed to the board by whoever has them (date, reminder and
 * repeat pages). A missing picker leaves its entry out of the menu.
 */
export interface BoardPickers {
  date?: Component
  reminder?: Component
  repeat?: Component
}

export const BOARD_PICKERS: InjectionKey<BoardPickers> = Symbol('board-pickers')
