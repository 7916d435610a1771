// The sort modes of the to-do lists, which also order the steps inside a to-do, and the help text
// the setting shows.

import type { TodoListSortMode } from './records'

export const SORT_MODES: readonly TodoListSortMode[] = ['default', 'priority', 'schedule']

/** Help text shown next to the sort mode setting, one paragraph per element. */
export const SORT_MODE_HELP: readonly string[] = [
  '默认：保留原有顺序，可手动拖动。',
  '按优先级：置顶及完成状态分组不变，组内按高、中、低、无排列；同级可拖动。',
  '按安排时间：置顶优先；当天列表中，逾期待办按原截止时间从早到晚，其次是仍在进行的跨日时段，再按当天开始时间排列，全天待办放在定时待办后。本月整月和清单先按日期，本周及日历按每天分别排序。',
  '开始时间相同，再比较结束时间；时间相同可拖动调整。已完成待办按完成时间排列。子任务在同一父任务下排序，完成状态是否影响位置由「已完成子任务移到末尾」控制。',
  '提醒时间不参与排序；不会因为钟点变化每分钟重排，也不会自动修改日期。',
]

export type Comparator<T> = (a: T, b: T) => number

export function normalizeSortMode(value: unknown): TodoListSortMode {
  return value === 'priority' || value === 'schedule' ? value : 'default'
}
