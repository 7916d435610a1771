// Sentences with what the recogniser should offer for them, read on Friday 2026-12-18 at 10:00 local
// time with that day as the board's default day (unless a case says otherwise). Shared by the tests
// and the recogniser's benchmark.

export const NOW = new Date(2026, 11, 18, 10, 0)
export const DEFAULT_DAY = '2026-12-18'

export interface RecognitionCase {
  text: string
  /** Chip labels in item order; " ?" marks an item that needs confirmation. */
  chips: string[]
  issues?: string[]
  /** The title once the items that need no confirmation are applied. */
  title: string
  defaultDay?: string | null
}

export const RECOGNITION_CASES: readonly RecognitionCase[] = [
  // everything at once
  { text: '明天下午3点开会 !高 #工作', chips: ['安排 12月19日 15:00', '高优先级', '标签 工作'], title: '开会' },
  { text: '明天 9点 每天 晨会 提前5分钟提醒', chips: ['安排 12月19日 09:00', '提醒 12月19日 08:55', '重复 每天'], title: '晨会' },
  { text: '紧急：明天 上线', chips: ['安排 12月19日', '高优先级'], title: '上线' },

  // numbers that are not times
  { text: '列出3点建议', chips: [], title: '列出3点建议' },
  { text: '第3点', chips: [], title: '第3点' },
  { text: '两点建议', chips: [], title: '两点建议' },
  { text: '总结3点', chips: [], title: '总结3点' },
  { text: '1.3点', chips: [], title: '1.3点' },
  { text: 'v2点', chips: [], title: 'v2点' },
  { text: 'A2点开会', chips: ['安排 12月18日 02:00'], title: 'A开会' },
  { text: '纪要的3点', chips: [], title: '纪要的3点' },
  { text: '366天后 复查', chips: [], title: '366天后 复查' },

  // tags
  { text: '标签：工作 写报告', chips: ['标签 工作'], title: '写报告' },
  { text: '写报告 标签 工作', chips: ['标签 工作'], title: '写报告' },
  { text: '打标签 工作', chips: [], title: '打标签 工作' },
  { text: '#工作 #Work #work', chips: ['标签 工作', '标签 Work'], title: '#work' },
  { text: '＃生活，买菜', chips: ['标签 生活'], title: '买菜' },
  { text: '邮件#1', chips: ['标签 1'], title: '邮件' },
  { text: 'C#入门 #学习', chips: ['标签 学习'], title: 'C#入门' },
  { text: 'a#b path/#x', chips: [], title: 'a#b path/#x' },
  { text: '#十七个字的标签名字真的是太长太长了', chips: [], title: '#十七个字的标签名字真的是太长太长了' },

  // priorities
  { text: '优先级：高 写周报', chips: ['高优先级'], title: '写周报' },
  { text: '低优先级 周报', chips: ['低优先级'], title: '周报' },
  { text: '周报 优先级为中', chips: ['中优先级'], title: '周报' },
  { text: '紧急：修服务器', chips: ['高优先级'], title: '修服务器' },
  { text: '不紧急：以后再说', chips: [], title: '不紧急：以后再说' },
  { text: '!高看 文档', chips: [], title: '!高看 文档' },
  { text: '!高 写周报 低优先级', chips: [], issues: ['有多个优先级，请核对'], title: '!高 写周报 低优先级' },

  // repeats
  { text: '每周一、三 复盘', chips: ['重复 每周一、三 · 首次 12月21日'], title: '复盘' },
  { text: '每周一三', chips: ['重复 每周一 · 首次 12月21日'], title: '三' },
  { text: '明天 每天 每周', chips: ['安排 12月19日'], issues: ['有多个重复规则，请核对'], title: '每天 每周' },
  { text: '每周一、周三、五 跑步', chips: ['重复 每周一、周三、五 · 首次 12月18日'], title: '跑步' },
  { text: '每两周的周三 例会', chips: ['重复 每两周的周三 · 首次 12月30日'], title: '例会' },
  { text: '每2周 例会', chips: ['重复 每2周 · 首次 12月18日'], title: '例会' },
  { text: '每月15号 还信用卡', chips: ['重复 每月15号 · 首次 1月15日'], title: '还信用卡' },
  { text: '重复：每周五 周报', chips: ['重复 每周五 · 首次 12月18日'], title: '周报' },
  { text: '每周一 9点 例会', chips: ['安排 12月21日 09:00', '重复 每周一'], title: '例会' },
  { text: '明天 每周一 例会', chips: ['安排 12月19日'], issues: ['安排日期与重复规则不一致，请核对'], title: '每周一 例会' },
  { text: '每隔3天 浇花', chips: [], issues: ['此重复规则请在待办详情中设置'], title: '每隔3天 浇花' },
  { text: '每月32号 还款', chips: [], issues: ['此重复规则请在待办详情中设置'], title: '每月32号 还款' },
  { text: '每53周 例会', chips: [], issues: ['此重复规则请在待办详情中设置'], title: '每53周 例会' },
  { text: '每天 背单词', chips: ['重复 每天'], title: '背单词' },
  { text: '背单词每天', chips: ['重复 每天 ?'], title: '背单词每天' },
  { text: '跑步，每天', chips: ['重复 每天'], title: '跑步' },
  { text: '重复：每天 跑步', chips: ['重复 每天'], title: '跑步' },
  { text: '每个工作日 站会', chips: ['重复 每个工作日'], title: '站会' },
  { text: '法定工作日 打卡', chips: ['重复 法定工作日'], title: '打卡' },
  { text: '每周 复盘 !低', chips: ['低优先级', '重复 每周'], title: '复盘' },

  // date words
  { text: '明年3月5日 体检', chips: ['安排 3月5日'], title: '体检' },
  { text: '12月1日交报告', chips: ['安排 12月1日 ?'], title: '12月1日交报告' },
  { text: '2026-12-25 圣诞', chips: ['安排 12月25日'], title: '圣诞' },
  { text: '2027/1/3 返程', chips: ['安排 1月3日'], title: '返程' },
  { text: '１２月２５日 圣诞', chips: ['安排 12月25日'], title: '圣诞' },
  { text: '3月32日 考试', chips: [], title: '3月32日 考试' },
  { text: '2月29日 考试', chips: [], title: '2月29日 考试' },
  { text: '2025-13-01 考试', chips: [], title: '2025-13-01 考试' },
  { text: '下个月底 交房租', chips: ['安排 1月31日'], title: '交房租' },
  { text: '月底 对账', chips: ['安排 12月31日'], title: '对账' },
  { text: '下月5号 体检', chips: ['安排 1月5日'], title: '体检' },
  { text: '15天后 复查', chips: ['安排 1月2日'], title: '复查' },
  { text: '2周后 复查', chips: ['安排 1月1日'], title: '复查' },
  { text: '下周末 爬山', chips: ['安排 12月27日'], title: '爬山' },
  { text: '周末 大扫除', chips: ['安排 12月20日'], title: '大扫除' },
  { text: '上周五 补录', chips: ['安排 12月11日'], title: '补录' },
  { text: '周三下午3点 面试', chips: ['安排 12月23日 15:00'], title: '面试' },
  { text: '本周三 复盘', chips: ['安排 12月16日'], title: '复盘' },
  { text: '星期天 休息', chips: ['安排 12月20日'], title: '休息' },
  { text: '前天 补录', chips: ['安排 12月16日'], title: '补录' },
  { text: '大后天 出发', chips: ['安排 12月21日'], title: '出发' },
  { text: '今晚8点吃饭', chips: ['安排 12月18日 20:00'], title: '吃饭' },
  { text: '明晚 7点 看电影', chips: ['安排 12月19日 19:00'], title: '看电影' },

  // clock times
  { text: '12:30 午饭', chips: ['安排 12月18日 12:30'], title: '午饭' },
  { text: '3点半 开会', chips: ['安排 12月18日 03:30'], title: '开会' },
  { text: '十点一刻 开会', chips: ['安排 12月18日 10:15'], title: '开会' },
  { text: '上午十一点三刻 开会', chips: ['安排 12月18日 11:45'], title: '开会' },
  { text: '中午1点 吃饭', chips: ['安排 12月18日 13:00'], title: '吃饭' },
  { text: '凌晨12点 上线', chips: ['安排 12月18日 00:00'], title: '上线' },
  { text: '傍晚6点 遛狗', chips: ['安排 12月18日 18:00'], title: '遛狗' },
  { text: '下午3点整 开会', chips: ['安排 12月18日 15:00'], title: '开会' },
  { text: '下午3点整理文件', chips: ['安排 12月18日 15:00'], title: '整理文件' },
  { text: '明天下午３点 开会', chips: ['安排 12月19日 15:00'], title: '开会' },

  // lead-ins, place words, ranges
  { text: '日期：12月20日 开会', chips: ['安排 12月20日'], title: '开会' },
  { text: '安排在下周二 复盘', chips: ['安排 12月22日'], title: '复盘' },
  { text: '安排时间：下周一 9:30', chips: ['安排 12月21日 09:30'], title: '' },
  { text: '日期：明天\n时间：下午3点 开会', chips: ['安排 12月19日 15:00'], title: '开会' },
  { text: '在明天下午3点开会', chips: ['安排 12月19日 15:00'], title: '开会' },
  { text: '时间为明天下午3点 面试', chips: ['安排 12月19日 15:00'], title: '面试' },
  { text: '明天22:00-1:00', chips: ['安排 12月19日 22:00–12月20日 01:00 ?'], title: '明天22:00-1:00' },
  { text: '今晚10点到次日2点 值班', chips: ['安排 12月18日 22:00–12月19日 02:00'], title: '值班' },
  { text: '下午3点到5点开会', chips: ['安排 12月18日 15:00–17:00'], title: '开会' },
  { text: '明天上午9点到11点 开会', chips: ['安排 12月19日 09:00–11:00'], title: '开会' },
  { text: '9:00～10:30 培训', chips: ['安排 12月18日 09:00–10:30'], title: '培训' },
  { text: '明天到后天 出差', chips: ['安排 12月19日–12月20日'], title: '出差' },
  { text: '后天到明天', chips: [], issues: ['安排日期或时段无法确定，请核对'], title: '后天到明天' },
  { text: '明天3点到后天', chips: [], issues: ['安排日期或时段无法确定，请核对'], title: '明天3点到后天' },
  { text: '明天25点 开会', chips: [], issues: ['安排日期或时段无法确定，请核对'], title: '明天25点 开会' },

  // a date and a clock written apart
  { text: '明天 下午3点 开会', chips: ['安排 12月19日 15:00'], title: '开会' },
  { text: '明天，9点', chips: ['安排 12月19日 09:00'], title: '' },
  { text: '明天，9点开会', chips: [], issues: ['有多个日期或时段，请核对安排时间'], title: '明天，9点开会' },

  // whether a schedule is meant
  { text: '和老王明天吃饭', chips: ['安排 12月19日 ?'], title: '和老王明天吃饭' },
  { text: '关于明天的安排', chips: ['安排 12月19日 ?'], title: '关于明天的安排' },
  { text: '确认明天开会时间', chips: ['安排 12月19日 ?'], title: '确认明天开会时间' },
  { text: '开会，明天下午3点，准备材料', chips: ['安排 12月19日 15:00 ?'], title: '开会，明天下午3点，准备材料' },
  { text: '周会 9:00-10:00', chips: ['安排 12月18日 09:00–10:00 ?'], title: '周会 9:00-10:00' },
  { text: '快一点完成', chips: ['安排 12月18日 01:00 ?'], title: '快一点完成' },
  { text: '准备明天会议的材料，周五提交', chips: ['安排 12月18日'], title: '准备明天会议的材料，提交' },
  { text: '明天的会议，后天提交报告', chips: ['安排 12月20日'], title: '明天的会议，提交报告' },
  { text: '9点开会 10点培训', chips: [], issues: ['有多个日期或时段，请核对安排时间'], title: '9点开会 10点培训' },
  { text: '明天开会 后天汇报', chips: [], issues: ['有多个日期或时段，请核对安排时间'], title: '明天开会 后天汇报' },

  // reminders
  { text: '提前10分钟提醒', chips: [], issues: ['提前提醒需要先确定安排时刻'], title: '提前10分钟提醒' },
  { text: '明天交报告 提前2小时提醒', chips: ['安排 12月19日'], issues: ['提前提醒需要先确定安排时刻'], title: '交报告 提前2小时提醒' },
  { text: '明天下午3点开会，提前10分钟提醒', chips: ['安排 12月19日 15:00', '提醒 12月19日 14:50'], title: '开会' },
  { text: '下周一开会，提前1天提醒', chips: ['安排 12月21日', '提醒 12月20日 08:30'], title: '开会' },
  { text: '明天9点开会 提前1天提醒', chips: ['安排 12月19日 09:00', '提醒 12月18日 09:00'], issues: ['提醒时间已过，请核对'], title: '开会' },
  { text: '30分钟后提醒我喝水', chips: ['提醒 12月18日 10:30'], title: '喝水' },
  { text: '3天后提醒我交作业', chips: ['提醒 12月21日 10:00'], title: '交作业' },
  { text: '提醒我明天9点打电话', chips: ['提醒 12月19日 09:00'], title: '打电话' },
  { text: '打电话 明天9点提醒', chips: ['提醒 12月19日 09:00 ?'], title: '打电话 明天9点提醒' },
  { text: '打电话，明天9点提醒', chips: ['提醒 12月19日 09:00'], title: '打电话' },
  { text: '明天下午3点开会，提醒我2点半', chips: ['安排 12月19日 15:00', '提醒 12月19日 02:30'], title: '开会' },
  { text: '提醒我25点', chips: [], issues: ['提醒时间无法确定，请核对'], title: '提醒我25点' },
  { text: '第3点提醒', chips: [], title: '第3点提醒' },
  {
    text: '9点提醒我 10点提醒我',
    chips: [],
    issues: ['有多个提醒时间，请核对'],
    title: '9点提醒我 10点提醒我',
  },

  // without a default day (the unplanned scope)
  { text: '下午3点开会', chips: [], issues: ['已识别 15:00，请补充安排日期'], title: '下午3点开会', defaultDay: null },
  { text: '每天 跑步', chips: ['重复 每天'], issues: ['重复待办需要先安排日期'], title: '每天 跑步', defaultDay: null },
  { text: '每天 跑步 明天', chips: ['安排 12月19日 ?', '重复 每天'], title: '每天 跑步 明天', defaultDay: null },
  { text: '每周二 跑步', chips: ['重复 每周二 · 首次 12月22日'], title: '跑步', defaultDay: null },
  { text: '每周二 7点 跑步', chips: ['安排 12月22日 07:00', '重复 每周二'], title: '跑步', defaultDay: null },
]
