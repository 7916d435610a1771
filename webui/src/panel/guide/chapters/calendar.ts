import type { GuideChapter } from '../guide-types'
import { line } from './lines'

export const calendarChapter: GuideChapter = {
  id: 'calendar',
  title: '日历与四象限',
  items: [
    {
      title: '打开日历视图',
      entry: '右上角“…” → 日历视图',
      summary: '日历在单独的窗口中打开，按月或按周查看全部待办。',
      steps: [
        line('打开', '点“日历视图”，日历窗口出现在面板旁边。'),
        line('切换月与周', '在日历顶部切换月视图或周视图，前后翻页查看。'),
        line('查看一天', '一天的待办太多时，点“更多”展开这一天的全部待办。'),
        line('调整安排', '把待办拖到另一天，它的日期随之改变。'),
      ],
      tip: '日历中也显示农历和节日。',
    },
    {
      title: '四象限：整理轻重缓急',
      entry: '待办页 → 四象限',
      summary: '按重要和紧急把待办分成四格，先做重要又紧急的。',
      steps: [
        line('打开四象限', '在待办页切换到四象限，待办按规则自动分到四格。'),
        line('调整规则', '在四象限设置中决定怎样算重要、怎样算紧急。'),
        line('移动待办', '把待办拖到另一格，它的优先级或日期会随之调整。'),
      ],
    },
  ],
}
