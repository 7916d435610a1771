import type { GuideChapter } from '../guide-types'
import { line } from './lines'

/** The bindings the shortcut topic shows, as the user set them. */
export interface GuideKeys {
  showPanel: string
  quickAdd: string
  hidePanel: string
  search: string
  save: string
}

export function startupKeysChapter(keys: GuideKeys): GuideChapter {
  return {
    id: 'startup-keys',
    title: '启动、快捷键与找回面板',
    items: [
      {
        title: '常用快捷键',
        entry: '左上角头像 → 设置 → 快捷键',
        summary: '下面是你当前使用的快捷键，可以在设置中改成顺手的组合。',
        choices: [
          line('显示 / 聚焦主面板', keys.showPanel),
          line('打开快速添加', keys.quickAdd),
          line('隐藏主面板', keys.hidePanel),
          line('打开检索与导出', keys.search),
          line('立即保存', keys.save),
        ],
        tip: '前两个在任何程序中都能使用；被其他程序占用时，设置页会提示。',
      },
      {
        title: '快速添加待办',
        entry: `任意位置按 ${keys.quickAdd}`,
        steps: [
          line('唤出', '不用打开面板，快速添加窗口会出现在屏幕中央。'),
          line('输入', '写下待办，按 Enter 添加；按 Ctrl+Enter 添加后继续输入下一条。'),
        ],
      },
      {
        title: '找回面板',
        entry: '托盘图标',
        choices: [
          line('点托盘图标', '面板被关闭或隐藏后，点系统托盘中的Pemblor图标即可恢复。'),
          line('快捷键', `按 ${keys.showPanel} 显示并聚焦主面板。`),
          line('开机启动', '在设置的“通用”页打开开机启动，登录系统后Pemblor会自动运行。'),
        ],
      },
    ],
  }
}
