// The texts the recogniser shows: priority names and the issue line's messages.

export const PRIORITY_NAMES: Readonly<Record<number, string>> = {
  3: '高优先级',
  2: '中优先级',
  1: '低优先级',
  0: '无优先级',
}

export const ISSUES = {
  repeats: '有多个重复规则，请核对',
  priorities: '有多个优先级，请核对',
  schedules: '有多个日期或时段，请核对安排时间',
  scheduleUnclear: '安排日期或时段无法确定，请核对',
  repeatUnsupported: '此重复规则请在待办详情中设置',
  repeatMismatch: '安排日期与重复规则不一致，请核对',
  reminders: '有多个提醒时间，请核对',
  advanceNeedsTime: '提前提醒需要先确定安排时刻',
  reminderUnclear: '提醒时间无法确定，请核对',
  reminderPast: '提醒时间已过，请核对',
  repeatNeedsDay: '重复待办需要先安排日期',
} as const

/** The issue of a clock time found without any day. */
export function timeWithoutDayIssue(clock: string): string {
  return `已识别 ${clock}，请补充安排日期`
}
