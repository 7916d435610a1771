import type { GuideChapter } from '../guide-types'
import { line } from './lines'

export const accountChapter: GuideChapter = {
  id: 'account',
  title: '账号、反馈与检查更新',
  items: [
    {
      title: '账号与登录',
      entry: '左上角头像',
      choices: [
        line('头像与昵称', '点头像可以更换头像、修改昵称；手机号和密码在设置的“账号”页修改。'),
        line('切换账号', '退出登录后用另一个账号登录，每个账号的数据分开保存。'),
        line('退出', '退出登录前会先保存全部内容。'),
      ],
    },
    {
      title: '反馈与建议',
      entry: '左上角头像 → 设置 → 反馈',
      steps: [
        line('描述问题', '写下遇到的问题或建议，可以附上截图。'),
        line('提交', '提交后在消息中心查看回复。'),
      ],
    },
    {
      title: '检查更新',
      entry: '左上角头像 → 设置 → 关于',
      steps: [
        line('检查', '在“关于”页查看当前版本并检查更新。'),
        line('更新', '发现新版本时面板底部会提示，点“查看”了解更新内容并安装。'),
      ],
    },
  ],
}
