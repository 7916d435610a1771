import type { GuideChapter } from '../guide-types'
import { line } from './lines'

export const searchDataChapter: GuideChapter = {
  id: 'search-data',
  title: '检索、导出与本机数据',
  items: [
    {
      title: '检索待办与便签',
      entry: '右上角“…” → 检索和导出，或按 Ctrl+K',
      steps: [
        line('输入关键词', '同时检索待办和便签，可以按标签筛选。'),
        line('打开结果', '点结果打开对应的便签或定位到待办；“返回搜索”回到结果列表。'),
      ],
    },
    {
      title: '导出内容',
      entry: '检索和导出 → 导出',
      steps: [
        line('选择范围', '选择要导出的待办或便签以及时间范围。'),
        line('选择格式', '可以导出为文本、表格或 Word 文档。'),
        line('完成', '导出完成后可以直接打开文件所在的文件夹。'),
      ],
    },
    {
      title: '本机数据与备份',
      entry: '左上角头像 → 设置 → 数据',
      choices: [
        line('数据位置', '查看并更换数据在本机保存的文件夹。'),
        line('自动备份', 'Pemblor会定期保留数据库副本，也可以手动导出完整备份。'),
        line('恢复', '从备份包恢复全部待办和便签。'),
      ],
      tip: '数据保存在本机，只有你的账号可以读取。',
    },
  ],
}
