// Which screenshots go beside each step or choice of a topic: topics about entries, docking, the
// panel's layout, rail width, note tabs, the library, reminders and a few more have a fixed choice by
// line position; any other line gets one default picture found from its label or its topic's title.

import type { GuideLine, GuideTopic } from './guide-types'
import type { PictureName } from './picture-catalog'

type Fixed = readonly (readonly PictureName[] | null)[]

/** Per topic title, the pictures of each line in order; a line past the end or null has none. */
const FIXED: Readonly<Record<string, Fixed>> = {
  先找到常用入口: [['entry-avatar-menu'], ['entry-toolbar'], null, ['entry-theme-menu'], ['entry-app-menu']],
  查找使用说明中的功能: [],
  面板里的几个区域: [['tabs-expanded'], ['main'], ['composer-recognition']],
  '第一次贴边：按这四步操作': [['dock-setting', 'dock-choices'], ['entry-toolbar'], ['dock-rail-collapsed'], ['tabs-expanded']],
  六种贴边方式: [['dock-rail-collapsed'], ['dock-left-rail-collapsed'], ['dock-top-rail-collapsed'], ['dock-setting']],
  '收起、隐藏与置顶': [['entry-panel-settings'], null, null, ['keys']],
  在页签之间切换: [['tabs-expanded'], ['tabs-all'], ['library-overview']],
  页签右键菜单: [['tabs-context'], null, ['note-menu'], ['password-dialog'], ['tabs-hidden'], ['library-note-menu']],
  调整页签顺序: [['tabs-all']],
  拖动调整页签宽度: [['rail-width-drag'], ['rail-width-mode'], ['rail-width-reset']],
  更换主题与透明度: [['entry-theme-menu'], ['appearance']],
  一句话记下待办: [['composer-recognition'], null, ['math'], ['composer-batch']],
  按时间查看待办: [['main'], ['week'], ['month'], ['unplanned']],
  '完成、编辑与整理待办': [['task-completion'], ['menu', 'schedule-time'], ['schedule-sort']],
  清单与子任务: [['todo-list-create', 'todo-list-tags', 'todo-list-menu'], ['editor'], ['remark-preview', 'remark-image']],
  新增一篇便签: [['new-note'], null, ['note']],
  编辑普通便签: [['note'], ['note-checkbox']],
  时间轴便签: [],
  便签库与隐私锁: [['library-new-group', 'library-group-menu', 'library-group-choice', 'library-delete-group'], ['note-visibility'], ['password-dialog']],
  打开日历视图: [['entry-app-menu'], ['calendar-month'], ['calendar-overflow'], ['calendar']],
  '四象限：整理轻重缓急': [['quadrant'], ['quadrant-rules', 'quadrant-settings']],
  给待办设置提醒: [['reminder'], null, ['messages']],
  '循环提醒：按日期或间隔提醒': [['repeat', 'reminder-cycle'], null, ['repeat-custom']],
  消息中心: [['messages']],
  导出内容: [['export'], null, ['export-result']],
  常用快捷键: [['keys']],
  快速添加待办: [],
  找回面板: [null, null, ['general']],
}

/** Default pictures, the first rule whose words occur in the line's label, else in the topic title. */
const DEFAULTS: readonly [RegExp, PictureName][] = [
  [/录音/, 'privacy-recording'],
  [/主题|透明度|外观/, 'appearance'],
  [/字体/, 'font'],
  [/个性化|阅读|动画/, 'personal'],
  [/通用|开机|免打扰/, 'general'],
  [/快捷键/, 'keys'],
  [/头像|昵称|退出/, 'account-menu'],
  [/账号/, 'account'],
  [/反馈/, 'feedback'],
  [/更新|关于|版本/, 'about'],
  [/日历/, 'calendar'],
  [/四象限/, 'quadrant'],
  [/清单/, 'todo-list-main'],
  [/重复|循环/, 'repeat'],
  [/提醒/, 'reminder'],
  [/消息/, 'messages'],
  [/便签库|分组/, 'library-overview'],
  [/便签/, 'note'],
  [/检索|搜索/, 'search'],
  [/导出/, 'export'],
  [/数据|备份/, 'data'],
  [/待办/, 'main'],
]

function defaultPicture(topic: GuideTopic, line: GuideLine): PictureName | null {
  for (const text of [line.label, topic.title]) {
    const rule = DEFAULTS.find(([words]) => words.test(text))
    if (rule) return rule[1]
  }
  return null
}

/** The pictures of each line of the topic (its steps, else its choices), in line order. */
export function topicPictureNames(topic: GuideTopic): PictureName[][] {
  const lines = topic.steps ?? topic.choices ?? []
  const fixed = FIXED[topic.title]
  if (fixed) return lines.map((_, index) => [...(fixed[index] ?? [])])
  // A default already shown higher up in the same topic is not repeated.
  const shown = new Set<PictureName>()
  return lines.map((line) => {
    const name = defaultPicture(topic, line)
    if (name === null || shown.has(name)) return []
    shown.add(name)
    return [name]
  })
}
