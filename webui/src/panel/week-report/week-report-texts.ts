// The words of the week report dialog: a day's heading by its place in the week, and the notices
// after copying. Pure.

import { formatMonthDay } from '../../model/date-texts'

const WEEKDAY_BY_POSITION = '一二三四五六日'

export interface WeekReportNotice {
  title: string
  message: string
}

export const DAY_COPIED: WeekReportNotice = { title: '复制成功', message: '当天归纳已复制' }
export const DAY_COPY_FAILED: WeekReportNotice = { title: '复制失败', message: '请重试复制当天内容' }
// The trailing blank belongs to the message.
export const WEEK_COPIED: WeekReportNotice = { title: '复制成功', message: '周报已复制，可直接粘贴到文档或聊天。 ' }
export const WEEK_COPY_FAILED: WeekReportNotice = { title: '复制失败', message: '请重试复制周报内容' }

/** "周一 · 3月10日" for the first day of the week shown, and so on to "周日". */
export function weekReportDayHeading(position: number, date: Date): string {
  return `周${WEEKDAY_BY_POSITION[position] ?? ''} · ${formatMonthDay(date)}`
}
