import type { GuideChapter } from '../guide-types'
import { line } from './lines'

export const personalizeChapter: GuideChapter = {
  id: 'personalize',
  title: '个性化：把Pemblor调成顺手的样子',
  items: [
    {
      title: '更换主题与透明度',
      entry: '主面板右上角衣服图标',
      steps: [
        line('打开外观', '点衣服图标，弹出主题与透明度。'),
        line('选择主题', '从暖白秩序到深色治愈共 11 套主题，点一下立即生效。'),
        line('面板透明度', '拖动滑块或点预设值，按 5% 一档，在 10% 到 100% 之间调整。'),
      ],
      tip: '主题与透明度只影响显示效果，不会改动任何内容。',
    },
    {
      title: '字体与阅读大小',
      entry: '左上角头像 → 设置 → 个性化',
      choices: [
        line('字体', '选择界面和便签使用的字体。'),
        line('阅读大小', '放大或缩小待办与便签的文字，适合不同的屏幕。'),
        line('完成动画', '今天的待办全部完成时，可以选择小猫、对勾或不显示。'),
      ],
    },
    {
      title: '面板与通用设置',
      entry: '左上角头像 → 设置 → 通用',
      choices: [
        line('开机启动', '登录系统后自动打开Pemblor。'),
        line('免打扰时段', '在这段时间里提醒不发声，时段结束后再提醒。'),
        line('完成后提示', '完成待办时是否显示提示。'),
      ],
    },
  ],
}
